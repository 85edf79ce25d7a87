/*
 * Passes the programs' box calls to the installed backend, or to a console backend that answers
 * without asking. Two further hooks, for button captions and for platform texts, are functions the
 * program installs; until then the lookups give an empty caption or the fallback text. These
 * settings are shared by the whole process, and a later call replaces the earlier one. The file
 * also holds the check by which a save dialog refuses a path.
 */
#include "Dialogs.h"

#include "CodePage.h"
#include "SysUtils.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Used where no window system is set up (command-line tools): prints and takes the first answer.
class ConsoleDialogs final : public IDialogs {
public:
    // The order of the tests picks the answer: OK wins over Yes, and a set with neither gives
    // mrCancel. For mbYes, mbNo and mbCancel together the answer is mrYes. Printing to standard
    // error keeps the message out of the program's output.
    int MessageDlg(const std::string& text, TMsgDlgType, TMsgDlgButtons buttons, int) override {
        std::fprintf(stderr, "%s\n", AnsiToUtf8(text).c_str());
        if (buttons & mbOK)
            return mrOk;
        if (buttons & mbYes)
            return mrYes;
        return mrCancel;
    }
    std::string InputBox(const std::string&, const std::string&, const std::string& def) override {
        return def;
    }
    // Counts as cancelled and leaves the path argument as it was.
    bool SaveFileDialog(const TSaveDialogRequest&, FilePath&) override { return false; }
    bool InputPath(const std::string&, const std::string&, const FilePath&, FilePath&) override {
        return false;
    }
};

ConsoleDialogs consoleDialogs;
IDialogs* current = nullptr;

// Built at the first call, so a provider can be installed even while other static objects are
// still being set up.
TButtonCaptions& buttonCaptions() {
    static TButtonCaptions captions;
    return captions;
}

} // namespace

void SetButtonCaptions(TButtonCaptions captions) {
    buttonCaptions() = std::move(captions);
}

std::string ButtonCaption(TMsgDlgBtn button) {
    // Calling an empty std::function throws, hence the test before the call.
    return buttonCaptions() ? buttonCaptions()(button) : std::string();
}

namespace {
TPlatformTexts& platformTexts() {
    static TPlatformTexts texts;
    return texts;
}
} // namespace

void SetPlatformTexts(TPlatformTexts texts) {
    platformTexts() = std::move(texts);
}

std::string PlatformText(const std::string& key, const std::string& fallback) {
    if (!platformTexts())
        return fallback;
    const std::string text = platformTexts()(key);
    // An answer that starts with "~" is taken for an untranslated key, like the key itself. The
    // empty test stands first so that text[0] is a real character.
    return text.empty() || text == key || text[0] == '~' ? fallback : text;
}

IDialogs& Dialogs() {
    return current ? *current : consoleDialogs;
}

// Just the pointer is kept, so the backend must stay alive until another one, or nullptr, is set.
void SetDialogs(IDialogs* dialogs) {
    current = dialogs;
}

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    return Dialogs().MessageDlg(text, type, buttons, helpContext);
}

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& def) {
    return Dialogs().InputBox(caption, prompt, def);
}

bool InputPath(const std::string& caption, const std::string& prompt, const FilePath& def,
               FilePath& path) {
    return Dialogs().InputPath(caption, prompt, def, path);
}

std::string InputBoxUtf8(const std::string& caption, const std::string& prompt,
                         const std::string& def) {
    return Dialogs().InputBoxUtf8(caption, prompt, def);
}

std::string IDialogs::InputBoxUtf8(const std::string& caption, const std::string& prompt,
                                   const std::string& def) {
    // A default with characters outside CP1252 appears with "?" in their place; this shown form is
    // kept to tell an untouched answer from an edited one.
    const std::string shown = Utf8ToAnsi(def);
    const std::string answer = InputBox(caption, prompt, shown);
    // The default left as it stands keeps the characters CP1252 could not show.
    return answer == shown ? def : AnsiToUtf8(answer);
}

std::string SaveDialogRefusal(const TSaveDialogRequest& request, const FilePath& chosen) {
    if (request.PathMustExist) {
        const FilePath folder = ExtractFilePath(chosen);
        struct stat st {};
        // A bare file name has no folder part and passes. stat follows links, so a link to a
        // folder counts as a folder.
        if (!folder.empty() && (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
            std::string shown = folder.Bytes();
            // The closing slash is dropped for display, except when the folder is the root itself.
            if (shown.size() > 1 && shown.back() == '/')
                shown.pop_back();
            return PlatformText("~FOLDER_DOES_NOT_EXIST", "This folder does not exist:") + "\n" +
                   ShowPath(FilePath(shown));
        }
    }
    if (request.NoReadOnly) {
        struct stat st {};
        struct statvfs fs {};
        // Just an existing regular file can be refused; a new name passes. Mode 0444 has no write
        // bit and is refused, while 0644 goes on to the medium and access tests. ENOENT from
        // access means the file vanished after stat, which does not make it read-only.
        const bool readOnly = ::stat(chosen.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                              ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                               (::statvfs(chosen.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY)) ||
                               (::access(chosen.c_str(), W_OK) != 0 && errno != ENOENT));
        if (readOnly)
            return PlatformText("~FILE_IS_READ_ONLY", "This file is read-only:") + "\n" +
                   ShowPath(chosen);
    }
    return {};
}
