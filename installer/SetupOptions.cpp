/*
 * Turns the command line into an options record or an error text, and picks the default program
 * folder. Arguments are read from left to right, and an option that needs a value also consumes
 * the argument after it. The two mode switches are only noted in the loop and judged after it, so
 * options may come in any order. The first error ends the parsing with no options at all.
 */
#include "SetupOptions.h"

#include <unistd.h>

namespace {

bool isCountryNumber(const std::string& text) {
    // Exactly three digits: "049" passes, "49" and "+49" do not.
    return text.size() == 3 && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::string SetupUsage() {
    return "usage: setup\n"
           "       setup --unattended --target DIR [--language NNN] [--no-group] [--system]"
           " [--log FILE]\n"
           "       setup --uninstall [TARGET] [--remove-data] [--log FILE]\n";
}

TParsedOptions ParseSetupOptions(const std::vector<std::string>& arguments) {
    TSetupOptions options;
    bool unattended = false;
    bool uninstall = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Moves i on to the value, so the loop does not read it again as an option. At the end of
        // the list it returns false and leaves out as it was.
        const auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size())
                return false;
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (a == "--unattended") {
            unattended = true;
        } else if (a == "--uninstall") {
            uninstall = true;
            // The folder is optional: "--uninstall /opt/x" takes it, while in "--uninstall
            // --remove-data" the next argument stays an option and Target is not set.
            if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0)
                options.Target = FilePath(arguments[++i]);
        } else if (a == "--target") {
            if (!value(text) || text.empty())
                return {std::nullopt, "--target needs a folder"};
            options.Target = FilePath(text);
        } else if (a == "--language") {
            if (!value(text) || !isCountryNumber(text))
                return {std::nullopt, "--language needs a country number such as 049"};
            options.Language = text;
        } else if (a == "--log") {
            if (!value(text) || text.empty())
                return {std::nullopt, "--log needs a file name"};
            options.Log = FilePath(text);
        } else if (a == "--no-group") {
            options.NoGroup = true;
        } else if (a == "--system") {
            options.System = true;
        } else if (a == "--remove-data") {
            options.RemoveData = true;
        } else if (a == "--confirm") {
            options.Confirm = true;
        } else if (a == "--help" || a == "-h") {
            // Returns at once, so later arguments and the mode checks below no longer matter; an
            // error before it has already been returned.
            options.Mode = TSetupMode::Help;
            return {options, {}};
        } else {
            return {std::nullopt, "unknown argument: " + a};
        }
    }
    if (unattended && uninstall)
        return {std::nullopt, "--unattended and --uninstall exclude each other"};
    if (unattended) {
        if (options.Target.empty())
            return {std::nullopt, "--unattended needs --target DIR"};
        options.Mode = TSetupMode::Unattended;
    } else if (uninstall) {
        options.Mode = TSetupMode::Uninstall;
    } else if (!arguments.empty()) {
        // Options such as "--system" alone are refused. An empty command line passes and keeps the
        // initial Mode.
        return {std::nullopt, "options need --unattended or --uninstall"};
    }
    return {options, {}};
}

FilePath DefaultProgramFolder(const FilePath& systemFolder, const FilePath& home) {
    // A home that is empty or not absolute cannot be used, so the system folder is returned even
    // when it is not writable. The empty test must come before front(). With a home of "/home/a"
    // the other result is "/home/a/.local/opt".
    if (::access(systemFolder.c_str(), W_OK) == 0 || home.empty() || home.Bytes().front() != '/')
        return systemFolder;
    return home + "/.local/opt";
}
