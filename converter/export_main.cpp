// vornaxel-export: the converter's export for scripts. Writes the same file as the window,
// through the same export code.
//   vornaxel-export TABLE --date FIELD --text FIELD [--text FIELD] [--yearly] [--ansi]
//                   [--format dif|ics] -o FILE
//   vornaxel-export TABLE --date FIELD --text FIELD ... --caldav URL [--user NAME] [--prune]
#include "CaldavCommand.h"
#include "CodePage.h"
#include "Export.h"
#include "StringList.h"
#include "SysUtils.h"
#include "Table.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Scripts can tell the two apart: 1 means that the work failed, 2 that the command line was wrong
// and nothing was started.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Printed to stdout for --help and to stderr after a usage error. parse holds the matching rules,
// so a new option has to be added in both places.
const char kUsageText[] =
    "Usage: vornaxel-export TABLE --date FIELD --text FIELD [--text FIELD] [--yearly] [--ansi]\n"
    "                       [--format dif|ics] -o FILE\n"
    "Writes every record of the dBASE (.dbf) or Paradox (.db) table TABLE as one line\n"
    "  \"date\",\"flag\",\"text\" CR LF\n"
    "into FILE, given the extension \".dif\" as the converter window does.\n"
    "  --format ics   write an iCalendar file (extension \".ics\") instead: one all-day event\n"
    "                 per record, texts in UTF-8; records without a readable date are skipped\n"
    "  --date FIELD   the date column\n"
    "  --text FIELD   the text column; a second --text adds its text after one blank\n"
    "  --yearly       mark every date as yearly (flag \"J\")\n"
    "  --ansi         write the texts in the Windows code page (1252) instead of DOS (850)\n"
    "  -o FILE        the export file\n"
    "\n"
    "       vornaxel-export TABLE --date FIELD --text FIELD [--text FIELD] [--yearly]\n"
    "                       --caldav URL [--user NAME] [--prune] [--insecure] [--timeout S]\n"
    "Puts the iCalendar events into the calendar collection at URL (CalDAV), each as a\n"
    "resource named after its UID: a second run updates them instead of doubling.\n"
    "  --user NAME    the server's user; the password comes from the environment variable\n"
    "                 VORNAXEL_CALDAV_PASSWORD or is asked on the terminal\n"
    "  --prune        remove the events of this table that it no longer holds\n"
    "  --insecure     allow plain http:// to another machine (only https:// otherwise)\n"
    "  --timeout S    give up when the server does not answer for S seconds (30)\n"
    "Exit code 0 only when every event arrived.\n";

// What parse hands to main. Exactly one destination is set in a result that parse accepts: either
// Output or Caldav.
struct Arguments {
    FilePath Table;
    FilePath Output;
    TExportOptions Options;
    // Set: deliver to a calendar server instead of writing a file.
    std::optional<TCaldavArguments> Caldav;
};

// Texts reach the terminal as UTF-8; file names as they are, invalid bytes shown as U+FFFD.
std::string shown(const std::string& ansi) {
    return AnsiToUtf8(ansi);
}

std::string shown(const FilePath& path) {
    return ShowPathUtf8(path);
}

// Prints the whole usage text after the message and returns the exit code, so that a caller can
// report and leave in one statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "vornaxel-export: %s\n%s", message.c_str(), kUsageText);
    return kUsage;
}

// For errors that come after a valid command line, where the usage text would not help.
int failure(const std::string& message) {
    std::fprintf(stderr, "vornaxel-export: %s\n", message.c_str());
    return kFailed;
}

// The parsed arguments, or the exit code of a usage error (or of --help).
std::optional<Arguments> parse(int argc, char** argv, int& exitCode) {
    // date is an optional so that a repeated --date can be noticed. The texts are only collected
    // here and counted after the loop, when the order of the options no longer matters.
    Arguments args;
    std::optional<std::string> date;
    std::vector<std::string> texts;
    bool haveOutput = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the value and moves i past it, even when it begins with "-".
        // The value is converted to the ANSI code page in which the table's field names are
        // compared. On false the exit code is already set, and the caller just returns.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                exitCode = usageError(arg + " needs a value.");
                return false;
            }
            into = Utf8ToAnsi(argv[++i]);
            return true;
        };
        // Ends parsing at once with exit code 0, so arguments after it are not looked at. An error
        // in an argument before it is still reported first.
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsageText, stdout);
            exitCode = 0;
            return std::nullopt;
        } else if (arg == "--date") {
            std::string field;
            if (!value(field))
                return std::nullopt;
            if (date) {
                exitCode = usageError("--date given twice.");
                return std::nullopt;
            }
            date = field;
        } else if (arg == "--text") {
            std::string field;
            if (!value(field))
                return std::nullopt;
            texts.push_back(field);
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= argc) {
                exitCode = usageError(arg + " needs a value.");
                return std::nullopt;
            }
            // File names stay the bytes the system gave.
            args.Output = FilePath(argv[++i]);
            // Kept apart from Output so that the check against --caldav also notices an -o with an
            // empty name.
            haveOutput = true;
        } else if (arg == "--format") {
            std::string format;
            if (!value(format))
                return std::nullopt;
            if (format == "dif") {
                args.Options.Format = TExportFormat::Dif;
            } else if (format == "ics") {
                args.Options.Format = TExportFormat::Ics;
            } else {
                exitCode = usageError("unknown format " + format + " (dif or ics).");
                return std::nullopt;
            }
        } else if (arg == "--caldav" || arg == "--user") {
            // These values stay the bytes of the command line and do not go through the ANSI
            // conversion that value makes for field names.
            std::string text;
            if (i + 1 >= argc) {
                exitCode = usageError(arg + " needs a value.");
                return std::nullopt;
            }
            text = argv[++i];
            // Any of the server options creates the structure, in whatever order they come.
            // Whether a URL was among them is checked after the loop.
            if (!args.Caldav)
                args.Caldav.emplace();
            (arg == "--caldav" ? args.Caldav->Url : args.Caldav->User) = text;
        } else if (arg == "--prune" || arg == "--insecure") {
            if (!args.Caldav)
                args.Caldav.emplace();
            (arg == "--prune" ? args.Caldav->Prune : args.Caldav->Insecure) = true;
        } else if (arg == "--timeout") {
            std::string seconds;
            if (!value(seconds))
                return std::nullopt;
            if (!args.Caldav)
                args.Caldav.emplace();
            // Anything but 1 to 86400 seconds is refused below (as 0).
            char* end = nullptr;
            // end must reach the terminating NUL, so "30" gives 30 while "30s" gives 0. An empty
            // value gives 0 as well, and a number too large for long comes back as LONG_MAX, which
            // the upper bound turns into 0.
            const long parsed = std::strtol(seconds.c_str(), &end, 10);
            args.Caldav->TimeoutSeconds =
                end && *end == '\0' && parsed > 0 && parsed <= 86400 ? static_cast<int>(parsed) : 0;
        } else if (arg == "--yearly") {
            args.Options.Yearly = true;
        } else if (arg == "--ansi") {
            args.Options.Ansi = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this branch and is taken as the table name. A table
            // whose name begins with "-" has to be given with a path, such as "./-name.dbf".
            exitCode = usageError("unknown option " + arg + ".");
            return std::nullopt;
        } else if (args.Table.empty()) {
            args.Table = FilePath(arg);
        } else {
            exitCode = usageError("more than one table given (" + arg + ").");
            return std::nullopt;
        }
    }
    // Holds the first problem found, so one run reports one mistake. The order counts: the server
    // options are tested for a URL before CaldavArgumentsProblem sees them, and an export file is
    // demanded only when there is no server.
    std::string missing;
    if (args.Table.empty())
        missing = "no table given.";
    else if (!date)
        missing = "no date column given (--date FIELD).";
    else if (texts.empty())
        missing = "no text column given (--text FIELD).";
    else if (texts.size() > 2)
        missing = "at most two text columns (--text) can be exported.";
    else if (args.Caldav && args.Caldav->Url.empty())
        missing = "--user, --prune, --insecure and --timeout need --caldav URL.";
    else if (args.Caldav && haveOutput)
        missing = "-o and --caldav cannot be combined (a file or a calendar server).";
    else if (args.Caldav)
        missing = CaldavArgumentsProblem(*args.Caldav);
    else if (!haveOutput || args.Output.empty())
        missing = "no export file given (-o FILE).";
    if (!missing.empty()) {
        exitCode = usageError(missing);
        return std::nullopt;
    }
    // The position tells the columns apart: the date first, then one or two text columns in the
    // order of the command line.
    args.Options.Columns.push_back(*date);
    args.Options.Columns.insert(args.Options.Columns.end(), texts.begin(), texts.end());
    return args;
}

std::string fieldList(const TTable& table) {
    TStringList names;
    table.GetFieldNames(names);
    std::string list;
    // Joins the names as "A, B, C" for the message about an unknown field; a table without fields
    // gives an empty string.
    for (int i = 0; i < names.Count(); ++i)
        list += (i ? ", " : "") + names[i];
    return list;
}

} // namespace

int main(int argc, char** argv) {
    // parse replaces this value whenever it returns no arguments: 0 for --help, 2 for a usage
    // error.
    int exitCode = 0;
    const std::optional<Arguments> args = parse(argc, argv, exitCode);
    if (!args)
        return exitCode;

    // A relative name is taken from the current folder, once.
    const FilePath tablePath = AbsolutePath(args->Table);
    TTable table;
    // Folder and file both come from the absolute path. The messages below still show the name as
    // the user typed it.
    table.DatabaseName = ExtractFilePath(tablePath);
    table.TableName = tablePath;
    // Set before Open, since the export only reads the table.
    table.ReadOnly = true;
    try {
        // Tested ahead of Open so that a mistyped name gets its own plain message instead of the
        // text of an exception.
        if (!FileExists(tablePath))
            return failure("the table " + shown(args->Table) + " does not exist.");
        table.Open();
    } catch (const std::exception& e) {
        return failure("cannot open the table " + shown(args->Table) + ": " + shown(e.what()));
    }
    // Checked before the export file is created, so that a mistyped name leaves no file.
    for (const std::string& column : args->Options.Columns)
        if (!table.FindField(column))
            return failure("the table " + shown(args->Table) + " has no field \"" + shown(column) +
                           "\" (its fields: " + shown(fieldList(table)) + ").");

    // The server delivery reports its own result and supplies the exit code. Being placed after
    // the field check, it does not start with a column the table lacks.
    if (args->Caldav)
        return RunCaldavExport(table, args->Options, *args->Caldav);

    // The name actually written may differ from the one given with -o, because the extension
    // follows the format. The messages below therefore show output, not args->Output.
    const FilePath output = ExportFileName(args->Output, ExportExtension(args->Options.Format));
    try {
        const TExportCounts counts = ExportTable(table, args->Options, output);
        std::printf("%lld records exported to %s, %lld deleted records skipped", counts.Exported,
                    shown(output).c_str(), counts.DeletedSkipped);
        // Undated records are mentioned for iCalendar only, the format that leaves them out.
        if (args->Options.Format == TExportFormat::Ics)
            std::printf(", %lld records without a readable date skipped", counts.UndatedSkipped);
        std::printf("\n");
    } catch (const EInOutError& e) {
        return failure("export to " + shown(output) + " failed: " + shown(e.what()));
    } catch (const std::exception& e) {
        return failure("export to " + shown(output) + " failed: " + shown(e.what()));
    }
    return 0;
}
