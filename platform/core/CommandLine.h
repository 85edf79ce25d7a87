#pragma once
// The one command-line convention of the programs. Arguments are bytes and come back as the very
// bytes given (file and field names in any encoding). Options: "--name", "--name VALUE",
// "--name=VALUE", "-x", "-x VALUE"; they may stand before or after other arguments; "--" ends
// them; "-" alone is an argument (standard input or output). An option is given once unless it
// is declared repeatable. "-h"/"--help" and "--version" are every program's. A usage error exits
// with 2, the message and the usage on standard error.
#include <map>
#include <string>
#include <vector>

struct TOptionSpec {
    std::string Long;        // "date" for --date; may be empty when Short is set
    char Short = 0;          // 'o' for -o, or 0
    bool TakesValue = false; // the next argument (or "=VALUE") is its value
    bool Repeatable = false; // may be given more than once (each value kept)
};

enum class TCommandLineAction { Run, Help, Version, UsageError };

struct TCommandLine {
    TCommandLineAction Action = TCommandLineAction::Run;
    std::string Error; // UsageError: what is wrong (UTF-8 apart from the bytes it quotes)
    std::vector<std::string> Positional;
    // By the option's name as declared (Long, else the Short letter); a flag holds one empty
    // value per use.
    std::map<std::string, std::vector<std::string>> Values;

    bool Has(const std::string& name) const;
    // The value of an option given once, or empty.
    std::string Value(const std::string& name) const;
    const std::vector<std::string>& All(const std::string& name) const;
};

// args without the program's name (argv + 1).
TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              const std::vector<TOptionSpec>& options);

// The name the messages give an option: "--date" or "-o".
std::string OptionName(const TOptionSpec& option);

inline constexpr int kExitUsage = 2;

// "PROGRAM: MESSAGE" and the usage on standard error; returns kExitUsage.
int ReportUsageError(const std::string& program, const std::string& message,
                     const std::string& usage);
// "PROGRAM VERSION" on standard output; returns 0.
int ReportVersion(const std::string& program);
// The usage on standard output; returns 0.
int ReportHelp(const std::string& usage);
