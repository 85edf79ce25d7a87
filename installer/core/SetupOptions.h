#pragma once
// The command line of setup: no arguments opens the window; the others run without it.
//   setup --unattended --target DIR [--language NNN] [--no-group] [--system] [--log FILE]
//   setup --uninstall [TARGET] [--remove-data] [--confirm] [--system] [--log FILE]
#include "FilePath.h"

#include <optional>
#include <string>
#include <vector>

enum class TSetupMode { Window, Unattended, Uninstall, Help, Version };

struct TSetupOptions {
    TSetupMode Mode = TSetupMode::Window;
    FilePath Target;      // may be empty for an uninstall: the program's own folder
    std::string Language; // the country number, e.g. "049"; empty keeps the setting
    bool NoGroup = false;
    bool System = false; // the group for every user (root only)
    bool RemoveData = false;
    bool Confirm = false; // uninstall: ask and answer in boxes (started from the menu)
    FilePath Log;
};

// The options of argv (bytes as given), or the reason why they are wrong (UTF-8).
struct TParsedOptions {
    std::optional<TSetupOptions> Options;
    std::string Error;
};
TParsedOptions ParseSetupOptions(const std::vector<std::string>& arguments);

// The usage text.
std::string SetupUsage();

// The default target folder: systemFolder (/opt) where this user may write into it, else
// "<home>/.local/opt" (home must be absolute; else systemFolder stays).
FilePath DefaultProgramFolder(const FilePath& systemFolder, const FilePath& home);
