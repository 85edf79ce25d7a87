/*
 * Matches an argument list against a program's option table in one pass and prints the answers to
 * usage errors, --version and --help. The parser gathers values under each option's key and stops
 * at the first error, which replaces what was gathered so far. A caller looks at Action first,
 * then reads the options through Has, Value and All, and the rest from Positional. The report
 * functions return the exit code for the program to pass on.
 */
#include "CommandLine.h"

#include "Version.h"

#include <cstdio>

namespace {

// The result points into the caller's table. Skipping empty long names keeps "--=x", whose name is
// empty, from matching an option that has just a short letter.
const TOptionSpec* findLong(const std::vector<TOptionSpec>& options, const std::string& name) {
    for (const auto& o : options)
        if (!o.Long.empty() && o.Long == name)
            return &o;
    return nullptr;
}

const TOptionSpec* findShort(const std::vector<TOptionSpec>& options, char letter) {
    for (const auto& o : options)
        if (o.Short != 0 && o.Short == letter)
            return &o;
    return nullptr;
}

// An option with both forms is stored under its long name, so "-d" and "--date" meet in one entry
// and count together when repeats are checked.
std::string keyOf(const TOptionSpec& o) {
    return o.Long.empty() ? std::string(1, o.Short) : o.Long;
}

// Starts from an empty result, so options and arguments read before the error do not reach the
// caller.
TCommandLine usageError(std::string message) {
    TCommandLine line;
    line.Action = TCommandLineAction::UsageError;
    line.Error = std::move(message);
    return line;
}

} // namespace

std::string OptionName(const TOptionSpec& option) {
    return option.Long.empty() ? "-" + std::string(1, option.Short) : "--" + option.Long;
}

bool TCommandLine::Has(const std::string& name) const {
    return Values.count(name) != 0;
}

// An absent option and a flag both give an empty string; Has tells them apart.
std::string TCommandLine::Value(const std::string& name) const {
    const auto it = Values.find(name);
    return it == Values.end() || it->second.empty() ? std::string() : it->second.front();
}

const std::vector<std::string>& TCommandLine::All(const std::string& name) const {
    // Gives absent options something to refer to that outlives the call.
    static const std::vector<std::string> none;
    const auto it = Values.find(name);
    return it == Values.end() ? none : it->second;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              const std::vector<TOptionSpec>& options) {
    TCommandLine line;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The length test catches "" and "-", so a[1] can be read below.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            line.Positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        const TOptionSpec* spec = nullptr;
        std::string inlineValue;
        bool hasInlineValue = false;
        std::string given; // as the message names it
        if (a[1] == '-') {
            std::string name = a.substr(2);
            // The first "=" splits name and value, so "--date=a=b" gives the value "a=b".
            const auto equals = name.find('=');
            if (equals != std::string::npos) {
                inlineValue = name.substr(equals + 1);
                hasInlineValue = true;
                name.erase(equals);
            }
            given = "--" + name;
            spec = findLong(options, name);
            // The table is searched first, so a program can declare its own "help". With a value,
            // as in "--help=x", it ends as an unknown option.
            if (!spec && name == "help" && !hasInlineValue) {
                help = true;
                continue;
            }
            if (!spec && name == "version" && !hasInlineValue) {
                version = true;
                continue;
            }
        } else {
            given = a.substr(0, 2);
            spec = findShort(options, a[1]);
            if (!spec && a == "-h") {
                help = true;
                continue;
            }
            // The rest of a short option is its value: "-ofile" gives "file". Flags cannot be
            // bundled, so "-ab" is refused when "a" is a flag.
            if (spec && a.size() > 2) {
                if (!spec->TakesValue)
                    return usageError("unknown option " + a);
                inlineValue = a.substr(2);
                hasInlineValue = true;
            }
        }
        if (!spec)
            return usageError("unknown option " + (a[1] == '-' ? given : a));
        // This creates the entry if it is new. The paths below either add a value or return an
        // error, so an entry in a returned result holds at least one value, which Has relies on.
        std::vector<std::string>& values = line.Values[keyOf(*spec)];
        if (!values.empty() && !spec->Repeatable)
            return usageError(OptionName(*spec) + " given twice");
        if (!spec->TakesValue) {
            if (hasInlineValue)
                return usageError(OptionName(*spec) + " takes no value");
            values.emplace_back();
            continue;
        }
        if (hasInlineValue) {
            values.push_back(inlineValue);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, even "--" or "--help", and the
            // increment keeps it from being parsed again.
            values.push_back(args[++i]);
        } else {
            return usageError(given + " needs a value");
        }
    }
    // A wrong call stays wrong with --help beside it; else help, then version, win over the run.
    if (help)
        line.Action = TCommandLineAction::Help;
    else if (version)
        line.Action = TCommandLineAction::Version;
    return line;
}

int ReportUsageError(const std::string& program, const std::string& message,
                     const std::string& usage) {
    // No line end is added after the usage, so its text must bring its own; the same holds for
    // ReportHelp.
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), message.c_str(), usage.c_str());
    return kExitUsage;
}

int ReportVersion(const std::string& program) {
    std::printf("%s %s\n", program.c_str(), PackageVersion);
    return 0;
}

int ReportHelp(const std::string& usage) {
    std::fputs(usage.c_str(), stdout);
    return 0;
}
