/*
 * Turns the arguments of setup into a TSetupOptions or a one-line reason for refusing them, and
 * picks a default target folder. The generic splitting is left to ParseCommandLine; the checks
 * here decide which options may stand together. The first fault found ends the parse, so a result
 * holds either options or an error text, never both. Nothing is kept between calls.
 */
#include "SetupOptions.h"

#include "CommandLine.h"

#include <unistd.h>

namespace {

// Exactly three ASCII digits: "049" passes, "49" and "04a" do not. The text is stored as given, so
// its leading zero survives.
bool isCountryNumber(const std::string& text) {
    return text.size() == 3 && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::string SetupUsage() {
    return "usage: setup\n"
           "       setup --unattended --target DIR [--language NNN] [--no-group] [--system]"
           " [--log FILE]\n"
           "       setup --uninstall [TARGET] [--remove-data] [--confirm] [--system] [--log FILE]\n"
           "       setup --help | --version\n";
}

TParsedOptions ParseSetupOptions(const std::vector<std::string>& arguments) {
    const TCommandLine line = ParseCommandLine(arguments, {{"unattended"},
                                                           {"uninstall"},
                                                           {"target", 0, true},
                                                           {"language", 0, true},
                                                           {"log", 0, true},
                                                           {"no-group"},
                                                           {"system"},
                                                           {"remove-data"},
                                                           {"confirm"}});
    TSetupOptions options;
    switch (line.Action) {
    case TCommandLineAction::UsageError:
        return {std::nullopt, line.Error};
    case TCommandLineAction::Help:
        // Help and version return before the checks below, so neither needs a target or a mode
        // option.
        options.Mode = TSetupMode::Help;
        return {options, {}};
    case TCommandLineAction::Version:
        options.Mode = TSetupMode::Version;
        return {options, {}};
    case TCommandLineAction::Run:
        break;
    }
    const bool unattended = line.Has("unattended");
    const bool uninstall = line.Has("uninstall");
    // Only an uninstall takes a folder without an option before it.
    if (!line.Positional.empty() && (!uninstall || line.Positional.size() > 1))
        return {std::nullopt, "unknown argument: " + line.Positional.back()};
    // Refused here because an empty Target later means that none was given.
    if (line.Has("target") && line.Value("target").empty())
        return {std::nullopt, "--target needs a folder"};
    if (line.Has("target"))
        options.Target = FilePath(line.Value("target"));
    if (!line.Positional.empty()) {
        // Without this check the positional folder would silently replace the one from --target.
        if (line.Has("target"))
            return {std::nullopt, "the folder is given twice (" + line.Positional.front() + ")"};
        options.Target = FilePath(line.Positional.front());
    }
    if (line.Has("language")) {
        if (!isCountryNumber(line.Value("language")))
            return {std::nullopt, "--language needs a country number such as 049"};
        options.Language = line.Value("language");
    }
    if (line.Has("log")) {
        if (line.Value("log").empty())
            return {std::nullopt, "--log needs a file name"};
        options.Log = FilePath(line.Value("log"));
    }
    options.NoGroup = line.Has("no-group");
    options.System = line.Has("system");
    options.RemoveData = line.Has("remove-data");
    options.Confirm = line.Has("confirm");
    if (unattended && uninstall)
        return {std::nullopt, "--unattended and --uninstall exclude each other"};
    if (unattended) {
        // A folder without --target was already refused above, so Target can only come from that
        // option here.
        if (options.Target.empty())
            return {std::nullopt, "--unattended needs --target DIR"};
        options.Mode = TSetupMode::Unattended;
    } else if (uninstall) {
        options.Mode = TSetupMode::Uninstall;
    } else if (!arguments.empty()) {
        // Window mode is left for an empty command line; "setup --system" alone ends here.
        return {std::nullopt, "options need --unattended or --uninstall"};
    }
    return {options, {}};
}

FilePath DefaultProgramFolder(const FilePath& systemFolder, const FilePath& home) {
    // access also fails when systemFolder does not exist, which leads to the home folder too. The
    // empty test must come before front(), which needs at least one character. With an unwritable
    // /opt, "/home/u" gives "/home/u/.local/opt".
    if (::access(systemFolder.c_str(), W_OK) == 0 || home.empty() || home.Bytes().front() != '/')
        return systemFolder;
    return home + "/.local/opt";
}
