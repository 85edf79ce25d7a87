/*
 * Carries out an installation or an uninstall from command-line options, with console lines in
 * place of the setup window. TConsoleDialogs writes each box as a line to stderr and the log and
 * answers it at once; ConsoleScope puts it in place of the usual boxes for one run. Both runs open
 * the log first, then load the language, and only then touch the target. ConfigureGroupFolders
 * decides where links made later put menu and autostart files, so it belongs before either run.
 * The int a run returns is 0 for success, 1 for a failed or declined run and 2 when the log or the
 * language file stops it at the start.
 */
#include "Unattended.h"

#include "Application.h"
#include "CodePage.h"
#include "Halt.h"
#include "Installation.h"
#include "LTrans.h"
#include "QtText.h"
#include "SafeFile.h"
#include "SetupManifest.h"
#include "SetupMessages.h"
#include "SetupUninstall.h"
#include "Setupgl.h"
#include "Setupmai.h"
#include "SysUtils.h"
#include "XdgProgmanLink.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

// These words stay English whatever language the run uses; a kind without its own case counts as
// information.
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

// Puts the current folder before a relative path and drops trailing slashes: in /home/u, "pkg//"
// becomes "/home/u/pkg" and an empty path "/home/u". The size check keeps the root as "/". Parts
// such as ".." are not resolved.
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

// The result comes from asking whether the folder is there, because create_directories also
// returns false for one that already exists. The error number is taken out first, since the second
// call reuses ec.
bool makeFolders(const FilePath& folder, int& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder.Bytes(), ec);
    error = ec.value();
    return std::filesystem::is_directory(folder.Bytes(), ec);
}

// The translator in the language asked for, without changing the language setting: the run
// uses it, the source's setup.ini stays as it is. False (after an error line) when there is no
// such language file.
bool startTranslator(const TSetupOptions& options, TConsoleDialogs& dialogs) {
    CreateTranslator();
    if (!options.Language.empty()) {
        // The language replaces the extension of the default file: with "eng", a name ending in
        // ".ger" ends in ".eng" instead.
        const FilePath file = ChangeFileExt(Translator->LanguageFileName, "." + options.Language);
        if (!FileExists(file)) {
            dialogs.Line("Error: no language file " + ShowPathUtf8(file));
            dialogs.Fail();
            return false;
        }
        Translator->LanguageFileName = file;
    }
    try {
        Translator->LoadLanguage();
    } catch (const Exception& e) {
        // A file that is there but does not load costs a line, not the run: Fail is not called and
        // the result stays true.
        dialogs.Line(std::string("Error: ") + AnsiToUtf8(e.what()));
    }
    return true;
}

// A message entry's text in the translator's language.
std::string messageText(TSetupMessage message) {
    // The table begins with smSomeFilesMissingInTarget, so that message has index 0; one that
    // comes before it in the enumeration must not be passed here.
    const TSetupMessageKey& k = SetupMessageKeys[message - smSomeFilesMissingInTarget];
    if (k.German)
        return TranslateOr(k.Key, k.German);
    return Translator ? Translator->Translate(k.Key, false) : std::string(k.Key);
}

// Installs the console boxes (and, for an installation, the end of a failed copy) for one run;
// at its end the run's windows are destroyed and what was there is put back, so that nothing
// refers to the console boxes once the run is over.
class ConsoleScope {
public:
    // The boxes in use are remembered before they are replaced. With a null pointer they stay, and
    // the destructor just sets the same ones again.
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
    const FilePath note = LastTargetNote(*link);
    link->CloseLink();
    if (note.empty())
        return;
    const std::string folder = note.Bytes().substr(0, note.Bytes().find_last_of('/'));
    try {
        // A note naming another folder belongs to an installation that is still there, so it
        // stays.
        if (FileStateOf(note) != TFileState::Regular || FilePath(ReadWholeFile(note)) != target)
            return;
    } catch (const EInOutError&) {
        return;
    }
    // The note joins the removed files the caller lists. The rmdir after it succeeds on an empty
    // folder only, so a folder with other files in it survives.
    if (::unlink(note.c_str()) == 0)
        result.Removed.push_back(note);
    ::rmdir(folder.c_str());
}

} // namespace

TConsoleDialogs::TConsoleDialogs(const FilePath& log) : wantLog_(!log.empty()) {
    // Appending keeps the lines of earlier runs. wantLog_ tells a log that could not be opened
    // from one that was not asked for, as log_ is null in both cases.
    if (wantLog_)
        log_ = std::fopen(log.c_str(), "a");
}

TConsoleDialogs::~TConsoleDialogs() {
    if (log_)
        std::fclose(log_);
}

void TConsoleDialogs::Line(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    // Flushed line by line, so that what was said is not lost if the program ends abruptly.
    std::fflush(stderr);
    if (log_) {
        std::fprintf(log_, "%s\n", text.c_str());
        std::fflush(log_);
    }
}

int TConsoleDialogs::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                int) {
    // An error is remembered even though the box is answered: RunUnattended reports failure after
    // one, whatever the sequence itself returned.
    if (type == mtError)
        failed_ = true;
    // Box texts arrive in the ANSI code page, whereas Line takes UTF-8; callers of Line convert
    // for themselves.
    Line(std::string(kindOf(type)) + ": " + AnsiToUtf8(text));
    // The order decides the answer: OK with Cancel gives mrOk, Yes with No gives mrYes, and
    // buttons with neither OK nor Yes give mrCancel.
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
    // The system folders win over the sudo rule below, so root's use of sudo does not matter here.
    if (options.System) {
        SetProgmanLinkFactory([] {
            auto link = std::make_unique<TXdgProgmanLink>();
            link->SetFolders({"/usr/local/share", "/etc/xdg", -1, -1});
            return link;
        });
        return true;
    }
    const char* sudoUser = std::getenv("SUDO_USER");
    // Without root rights, or as root without another user behind sudo, the link factory stays as
    // it is.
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
    // getpwnam returns storage that a later call may overwrite, and the factory runs after this
    // function has ended; hence the copies, captured by value.
    const int uid = static_cast<int>(user->pw_uid);
    const int gid = static_cast<int>(user->pw_gid);
    SetProgmanLinkFactory([home, uid, gid] {
        auto link = std::make_unique<TXdgProgmanLink>();
        link->SetFolders({home + "/.local/share", home + "/.config", uid, gid});
        return link;
    });
    return true;
}

// Returns /opt and leaves StandardProgramDirs alone when that is the default or the preferred
// folder cannot be made; otherwise both entries are set to the folder, which exists by then.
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
    // Declared after dialogs and so destroyed before it: the previous boxes are back while the
    // console object still exists.
    ConsoleScope scope(&dialogs);
    TInstallRequest request;
    request.Target = absolute(options.Target);
    request.Source = absolute(ExtractFilePath(ProgramFileName()));
    request.Group = !options.NoGroup;
    dialogs.Line("setup: installing into " + ShowPathUtf8(request.Target));
    if (!startTranslator(options, dialogs))
        return 2;
    // The settings come from the source, writable or not; a fault stops the run before
    // anything is written.
    if (!ReadInstallSettings(SourceSettingsFile(), request.Settings)) {
        MessageDlg(Translator ? Translator->Translate("~INI_FILE_ERROR", false)
                              : std::string("~INI_FILE_ERROR"),
                   mtError, mbOK);
        dialogs.Line("setup: installation failed");
        return 1;
    }
    TInstallTalk talk;
    talk.Text = messageText;
    talk.Say = [](TMsgDlgType type, const std::string& text) { MessageDlg(text, type, mbOK); };
    // Without a group the link is null, and RunInstallation gets that null pointer.
    std::unique_ptr<IProgmanLink> link = request.Group ? CreateProgmanLink() : nullptr;
    const bool ok = RunInstallation(request, link.get(), talk) && !dialogs.Failed();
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
    if (!startTranslator(options, console))
        return 2;
    // Without a target, the folder this program lies in is uninstalled.
    FilePath target = options.Target.empty() ? ExtractFilePath(ProgramFileName()) : options.Target;
    target = absolute(target);
    if (options.Confirm && MessageDlg(messageText(smUninstallQuestion) + "\n" + ShowPath(target),
                                      mtConfirmation, mbYes | mbNo) != mrYes)
        return 1;
    TUninstallResult result = Uninstall(target, options.RemoveData);
    if (result.Busy) {
        MessageDlg(messageText(smAnotherSetupRuns) + " " + ShowPath(target), mtError, mbOK);
        return 1;
    }
    for (const auto& line : result.Ignored)
        MessageDlg(messageText(smRecordLineIgnored) + " " + Utf8ToAnsi(line), mtWarning, mbOK);
    if (result.NeedsRoot) {
        // Nothing was removed: the names, and the command that can remove them.
        std::string text = messageText(smUninstallFailed);
        for (const auto& error : result.Errors)
            text += "\n" + Utf8ToAnsi(error);
        // The target is spelled out and --system repeated, because under sudo a run without it
        // would use the group folders of the user who called sudo.
        text += "\n" + messageText(smUninstallNeedsRoot) + "\nsudo " +
                ShowPath(AbsolutePath(ProgramFileName())) + " --uninstall '" + ShowPath(target) +
                "'" + (options.System ? " --system" : "");
        MessageDlg(text, mtError, mbOK);
        return 1;
    }
    // Comes before the listing, so that a removed note is listed too, and after the returns above,
    // so that a refused uninstall keeps it.
    forgetLastTarget(target, result);
    for (const auto& removed : result.Removed)
        console.Line("removed: " + ShowPathUtf8(removed));
    for (const auto& kept : result.Kept)
        console.Line("kept: " + ShowPathUtf8(kept));
    for (const auto& changed : result.Changed)
        console.Line("kept (changed since the installation): " + ShowPathUtf8(changed));
    // Some files may be gone by now; the lines above have named them, and the box lists what
    // failed.
    if (!result.Errors.empty()) {
        std::string text = messageText(smUninstallFailed);
        for (const auto& error : result.Errors)
            text += "\n" + Utf8ToAnsi(error);
        MessageDlg(text, mtError, mbOK);
        return 1;
    }
    // Kept and changed files are named again here, since after a confirmed start the user sees
    // boxes and perhaps no console.
    std::string text = messageText(smUninstallDone);
    for (const auto& kept : result.Kept)
        text += "\n" + messageText(smDataFileKept) + " " + ShowPath(kept);
    for (const auto& changed : result.Changed)
        text += "\n" + messageText(smChangedFileKept) + " " + ShowPath(changed);
    MessageDlg(text, mtInformation, mbOK);
    return 0;
}
