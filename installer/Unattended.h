#pragma once
// setup without its window: an installation for scripts, and the uninstall. Every text the
// window would show in a box goes to standard error and to the log.
#include "Dialogs.h"
#include "SetupOptions.h"

#include <cstdio>
#include <string>

// Boxes as lines "Error: text" on standard error and in the log; each is answered as a person
// who agrees would (OK, Yes). Error boxes mark the run as failed.
class TConsoleDialogs final : public IDialogs {
public:
    explicit TConsoleDialogs(const FilePath& log);
    ~TConsoleDialogs() override;
    TConsoleDialogs(const TConsoleDialogs&) = delete;
    TConsoleDialogs& operator=(const TConsoleDialogs&) = delete;

    bool LogOpen() const { return log_ != nullptr || !wantLog_; }
    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }
    // A line (UTF-8) on standard error and in the log.
    void Line(const std::string& text);

    int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   int helpContext) override;
    std::string InputBox(const std::string& caption, const std::string& prompt,
                         const std::string& def) override;
    bool SaveFileDialog(const TSaveDialogRequest& request, FilePath& fileName) override;
    bool InputPath(const std::string& caption, const std::string& prompt, const FilePath& def,
                   FilePath& path) override;

private:
    std::FILE* log_ = nullptr;
    bool wantLog_ = false;
    bool failed_ = false;
};

// Where program groups go: under sudo the invoking user's home, with System the folders for
// every user (/usr/local/share, /etc/xdg). Installs the link factory; false with a reason when
// the user cannot be found.
bool ConfigureGroupFolders(const TSetupOptions& options, std::string& reason);

// The default target: /opt where it can be written, else ~/.local/opt (made when missing).
// Returns the folder chosen.
FilePath ChooseStandardProgramDirs();

// The installation without a window; the exit code (0 only when every step succeeded).
int RunUnattended(const TSetupOptions& options);
// The uninstall of options.Target (or the program's own folder); the exit code.
int RunUninstall(const TSetupOptions& options);
