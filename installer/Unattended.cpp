#include "Unattended.h"

#include "Application.h"
#include "CodePage.h"
#include "DirectoryListBox.h"
#include "Halt.h"
#include "Info.h"
#include "LTrans.h"
#include "QtText.h"
#include "SafeFile.h"
#include "SetupManifest.h"
#include "Setupgl.h"
#include "Setupmai.h"
#include "SysUtils.h"
#include "XdgProgmanLink.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

const char* kindOf(TMsgDlgType type) {
    switch (type) {
    case mtError:
        return "Error";
    case mtWarning:
        return "Warning";
    case mtConfirmation:
        return "Confirmation";
    default:
        return "Information";
    }
}

FilePath absolute(const FilePath& path) {
    std::string bytes = path.Bytes();
    if (bytes.empty() || bytes.front() != '/') {
        std::error_code ec;
        bytes = std::filesystem::current_path(ec).string() + "/" + bytes;
    }
    while (bytes.size() > 1 && bytes.back() == '/')
        bytes.pop_back();
    return FilePath(bytes);
}

bool makeFolders(const FilePath& folder, int& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder.Bytes(), ec);
    error = ec.value();
    return std::filesystem::is_directory(folder.Bytes(), ec);
}

// The window, built but never shown, in the language asked for.
TSetupForm* makeForm(const TSetupOptions& options, TConsoleDialogs& dialogs) {
    TSetupForm* form = Application().CreateForm<TSetupForm>();
    Application().CreateForm<TSetupInfoForm>();
    if (!options.Language.empty() && Translator) {
        const FilePath file = ChangeFileExt(Translator->LanguageFileName, "." + options.Language);
        if (!FileExists(file)) {
            dialogs.Line("Error: no language file " + ShowPathUtf8(file));
            dialogs.Fail();
            return nullptr;
        }
        Translator->LanguageFileName = file;
        form->TranslateForm();
    }
    return form;
}

// Installs the console boxes (and, for an installation, the end of a failed copy) for one run;
// at its end the run's windows are destroyed and what was there is put back, so that nothing
// refers to the console boxes once the run is over.
class ConsoleScope {
public:
    explicit ConsoleScope(TConsoleDialogs* dialogs) : previous_(Dialogs()) {
        if (dialogs)
            SetDialogs(dialogs);
    }
    ~ConsoleScope() {
        // The windows go while their boxes still reach the console.
        Application().DestroyComponents();
        SetHaltHandler({});
        SetDialogs(&previous_);
    }
    ConsoleScope(const ConsoleScope&) = delete;
    ConsoleScope& operator=(const ConsoleScope&) = delete;

private:
    IDialogs& previous_;
};

// The note of the product's last installation goes with it.
void forgetLastTarget(const FilePath& target, TUninstallResult& result) {
    const auto link = CreateProgmanLink();
    if (!link->OpenLink())
        return;
    const std::string folder = link->DataFolder() + "/vornaxel";
    link->CloseLink();
    const FilePath note(folder + "/setup-" + ProgName + ".target");
    try {
        if (FileStateOf(note) != TFileState::Regular || FilePath(ReadWholeFile(note)) != target)
            return;
    } catch (const EInOutError&) {
        return;
    }
    if (::unlink(note.c_str()) == 0)
        result.Removed.push_back(note);
    ::rmdir(folder.c_str());
}

} // namespace

TConsoleDialogs::TConsoleDialogs(const FilePath& log) : wantLog_(!log.empty()) {
    if (wantLog_)
        log_ = std::fopen(log.c_str(), "a");
}

TConsoleDialogs::~TConsoleDialogs() {
    if (log_)
        std::fclose(log_);
}

void TConsoleDialogs::Line(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (log_) {
        std::fprintf(log_, "%s\n", text.c_str());
        std::fflush(log_);
    }
}

int TConsoleDialogs::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                int) {
    if (type == mtError)
        failed_ = true;
    Line(std::string(kindOf(type)) + ": " + AnsiToUtf8(text));
    if (buttons & mbOK)
        return mrOk;
    if (buttons & mbYes)
        return mrYes;
    return mrCancel;
}

std::string TConsoleDialogs::InputBox(const std::string&, const std::string&,
                                      const std::string& def) {
    return def;
}

bool TConsoleDialogs::SaveFileDialog(const TSaveDialogRequest&, FilePath&) {
    return false;
}

bool TConsoleDialogs::InputPath(const std::string&, const std::string&, const FilePath&,
                                FilePath&) {
    return false;
}

bool ConfigureGroupFolders(const TSetupOptions& options, std::string& reason) {
    if (options.System) {
        SetProgmanLinkFactory([] {
            auto link = std::make_unique<TXdgProgmanLink>();
            link->SetFolders({"/usr/local/share", "/etc/xdg", -1, -1});
            return link;
        });
        return true;
    }
    const char* sudoUser = std::getenv("SUDO_USER");
    if (::geteuid() != 0 || !sudoUser || !*sudoUser || std::strcmp(sudoUser, "root") == 0)
        return true;
    const passwd* user = ::getpwnam(sudoUser);
    std::error_code ec;
    if (!user || !user->pw_dir || user->pw_dir[0] != '/' ||
        !std::filesystem::is_directory(user->pw_dir, ec)) {
        reason = std::string("the user ") + sudoUser + " who ran sudo has no home folder";
        return false;
    }
    // The group belongs to the person who ran sudo, not to root's own home.
    const std::string home = user->pw_dir;
    const int uid = static_cast<int>(user->pw_uid);
    const int gid = static_cast<int>(user->pw_gid);
    SetProgmanLinkFactory([home, uid, gid] {
        auto link = std::make_unique<TXdgProgmanLink>();
        link->SetFolders({home + "/.local/share", home + "/.config", uid, gid});
        return link;
    });
    return true;
}

FilePath ChooseStandardProgramDirs() {
    const char* home = std::getenv("HOME");
    const FilePath folder = DefaultProgramFolder(FilePath("/opt"), FilePath(home ? home : ""));
    int error = 0;
    if (folder == FilePath("/opt") || !makeFolders(folder, error))
        return FilePath("/opt");
    StandardProgramDirs.EndingIn1 = folder;
    StandardProgramDirs.Others = folder;
    return folder;
}

int RunUnattended(const TSetupOptions& options) {
    TConsoleDialogs dialogs(options.Log);
    if (!dialogs.LogOpen()) {
        std::fprintf(stderr, "setup: the log %s cannot be written: %s\n",
                     ShowPathUtf8(options.Log).c_str(), std::strerror(errno));
        return 2;
    }
    ConsoleScope scope(&dialogs);
    // A copy error ends the program at once, after its box: then the run has failed.
    SetHaltHandler([&dialogs](int code) {
        dialogs.Line("setup: installation failed");
        std::fflush(nullptr);
        std::_Exit(code != 0 || dialogs.Failed() ? 1 : 0);
    });
    const FilePath target = absolute(options.Target);
    dialogs.Line("setup: installing into " + ShowPathUtf8(target));
    TSetupForm* form = makeForm(options, dialogs);
    if (!form)
        return 2;
    form->Unattended = true;
    form->SkipGroup = options.NoGroup;
    form->Timer()->setInterval(0);
    form->CopyCheckBox()->setChecked(true);

    // An existing folder is used as it is; a new one is made below its (made) parent.
    const std::string bytes = target.Bytes();
    const auto slash = bytes.find_last_of('/');
    const FilePath parent(slash == 0 ? std::string("/") : bytes.substr(0, slash));
    if (DirectoryExists(target)) {
        form->TargetDirectory()->SetDirectory(target);
        form->NewDirCheckBox()->setChecked(false);
    } else {
        int error = 0;
        if (!makeFolders(parent, error)) {
            MessageDlg(ShowPath(parent) + " " + form->Messages[smCannotBeCreated] + ": " +
                           SysErrorMessage(error),
                       mtError, mbOK);
            return 1;
        }
        form->TargetDirectory()->SetDirectory(parent);
        form->NewDirCheckBox()->setChecked(true);
        form->NewDirEd()->setText(QPath(FilePath(bytes.substr(slash + 1))));
    }

    form->StartBtn()->click();
    while (form->Timer()->isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const bool ok = form->Succeeded() && !dialogs.Failed();
    dialogs.Line(ok ? "setup: installation finished" : "setup: installation failed");
    return ok ? 0 : 1;
}

int RunUninstall(const TSetupOptions& options) {
    TConsoleDialogs console(options.Log);
    if (!console.LogOpen()) {
        std::fprintf(stderr, "setup: the log %s cannot be written: %s\n",
                     ShowPathUtf8(options.Log).c_str(), std::strerror(errno));
        return 2;
    }
    // From the menu the boxes are shown; from a terminal they are lines.
    ConsoleScope scope(options.Confirm ? nullptr : &console);
    TSetupForm* form = makeForm(options, console);
    if (!form)
        return 2;
    FilePath target = options.Target.empty() ? ExtractFilePath(ProgramFileName()) : options.Target;
    target = absolute(target);
    if (options.Confirm && MessageDlg(form->Messages[smUninstallQuestion] + "\n" + ShowPath(target),
                                      mtConfirmation, mbYes | mbNo) != mrYes)
        return 1;
    TUninstallResult result = Uninstall(target, options.RemoveData);
    forgetLastTarget(target, result);
    for (const auto& removed : result.Removed)
        console.Line("removed: " + ShowPathUtf8(removed));
    for (const auto& kept : result.Kept)
        console.Line("kept: " + ShowPathUtf8(kept));
    for (const auto& changed : result.Changed)
        console.Line("kept (changed since the installation): " + ShowPathUtf8(changed));
    if (!result.Errors.empty()) {
        std::string text = form->Messages[smUninstallFailed];
        for (const auto& error : result.Errors)
            text += "\n" + Utf8ToAnsi(error);
        MessageDlg(text, mtError, mbOK);
        return 1;
    }
    std::string text = form->Messages[smUninstallDone];
    for (const auto& kept : result.Kept)
        text += "\n" + form->Messages[smDataFileKept] + " " + ShowPath(kept);
    for (const auto& changed : result.Changed)
        text += "\n" + form->Messages[smChangedFileKept] + " " + ShowPath(changed);
    MessageDlg(text, mtInformation, mbOK);
    return 0;
}
