// vornaxel-export: the converter's export for scripts. Writes the same file as the window,
// through the same export code.
//   vornaxel-export TABLE --date FIELD --text FIELD [--text FIELD] [--yearly] [--ansi]
//                   [--format dif|ics|csv] [--codepage N] [--salvage] -o FILE|-
//   vornaxel-export TABLE --list-fields
//   vornaxel-export TABLE --date FIELD --text FIELD ... --caldav URL [--user NAME] [--prune]
#include "CaldavCommand.h"
#include "CommandLine.h"
#include "DbfCodePage.h"
#include "ExportFormats.h"
#include "ExportJob.h"
#include "SysUtils.h"
#include "Table.h"
#include "TextRecoder.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The exit code of a run that failed; usage errors take theirs from ReportUsageError.
constexpr int kFailed = 1;

// Put together at run time, because the format words and their paragraphs come from the format
// table. Both --help and usage errors print it, so an option added to parse needs its entry here
// as well. Neighbouring literals join by standing side by side; a "+" needs a std::string on one
// of its sides.
std::string usageText() {
    const std::string formats = ExportFormatChoice();
    return "Usage: vornaxel-export TABLE --date FIELD --text FIELD [--text FIELD] [--yearly] "
           "[--ansi]\n"
           "                       [--format " +
           formats +
           "] [--codepage N] [--salvage] [--calendar-id NAME] -o FILE\n"
           "       vornaxel-export TABLE [--codepage N] --list-fields\n"
           "Writes every record of the dBASE (.dbf) or Paradox (.db) table TABLE as one line\n"
           "  \"date\",\"flag\",\"text\" CR LF\n"
           "into FILE, given the extension \".dif\" as the converter window does.\n"
           // Each format's paragraph from its row of the format table.
           + ExportFormatsHelp() +
           "  --date FIELD   the date column\n"
           "  --text FIELD   the text column; a second --text adds its text after one blank\n"
           "                 (field names as the table spells them; case does not matter where\n"
           "                 it leaves one field; of two fields of one name NAME#1 and NAME#2\n"
           "                 name each, and @N the N-th field of the table)\n"
           "  --yearly       mark every date as yearly (flag \"J\"; in iCalendar a yearly event, "
           "on\n"
           "                 29 February the last day of February in other years)\n"
           "  --ansi         write the texts in the Windows code page (1252) instead of DOS "
           "(850);\n"
           "                 characters the file's code page lacks are written as look-alikes\n"
           "                 or \"?\" and counted, a line break in a text (a memo) as a blank\n"
           "  --codepage N   read the table's texts in code page N (866, 1251, 850, 65001 for "
           "UTF-8,\n"
           "                 20866 or KOI8-R, ... what a .cpg file may name) whatever the table\n"
           "                 says; without it a dBASE table's .cpg file\n"
           "                 or language-driver byte decides, a Paradox table's header\n"
           "  --list-fields  print each field's name, type and length, and export nothing\n"
           "  --calendar-id NAME  the table's identity in its events' UIDs (iCalendar, CalDAV):\n"
           "                 without it the table's full path, so that two tables of the same\n"
           "                 name never share events and a moved table gives new ones; with it\n"
           "                 the events stay the same wherever the table lies\n"
           "  --salvage      export the intact records of a damaged table (cut short, or\n"
           "                 counting more records than it holds) and say how many were lost\n"
           "                 and from which record on; without it such a table is refused\n"
           "  -o FILE        the export file; - writes to standard output\n"
           "  -h, --help     this text\n"
           "\n"
           "       vornaxel-export TABLE --date FIELD --text FIELD [--text FIELD] [--yearly]\n"
           "                       [--codepage N] [--salvage] [--calendar-id NAME]\n"
           "                       --caldav URL [--user NAME] [--prune] [--insecure] [--timeout "
           "S]\n"
           "                       [--ca-file FILE]\n"
           "       vornaxel-export --list-calendars ADDRESS [--user NAME] [--insecure] [--timeout "
           "S]\n"
           "                       [--ca-file FILE]\n"
           "Puts the iCalendar events into the calendar collection at URL (CalDAV), each as a\n"
           "resource named after its UID: a second run updates them instead of doubling.\n"
           "  --user NAME    the server's user; the password comes from the environment variable\n"
           "                 VORNAXEL_CALDAV_PASSWORD or is asked on the terminal\n"
           "  --prune        remove the events of this table and date column that it no longer\n"
           "                 holds: only events whose UID carries this table's identity (its path\n"
           "                 or --calendar-id) and date column; events of other tables, also of\n"
           "                 tables of the same name elsewhere, and of other programs are left "
           "alone\n"
           "  --insecure     allow plain http:// to another machine (only https:// otherwise)\n"
           "  --timeout S    the most one request may take, in seconds (30); the whole run may\n"
           "                 take ten times that plus one second per event\n"
           "  --ca-file FILE also trust the certificate authorities of this PEM file (else the\n"
           "                 file SSL_CERT_FILE names); certificates are always checked\n"
           "Exit code 0 only when every event arrived.\n"
           "--list-calendars prints the address and name of each calendar found from ADDRESS:\n"
           "the server's address, an account address (anna@example.org) or a calendar's.\n";
}

// What parse hands to main. The two flags select a listing instead of an export, and main looks at
// ListCalendars before it opens a table and at ListFields afterwards. With both false, the request
// has passed the checks for an export or a delivery.
struct Arguments {
    // The export job's request: the command line only builds it and reports its result.
    TExportRequest Request;
    // Needs a table but no columns and no output, so parse returns before asking for those.
    bool ListFields = false;
    // Set: list the calendars found from an address (no table).
    bool ListCalendars = false;
};

// File names reach the terminal as they are, invalid bytes shown as U+FFFD.
std::string shown(const FilePath& path) {
    return ShowPathUtf8(path);
}

// A message of the library: its texts are CP1252, the table's names in it UTF-8 already.
std::string SanitizeText(const std::string& message) {
    return ExportTextUtf8(message);
}

// Gives back the exit code, which parse stores in exitCode before it returns nothing.
int usageError(const std::string& message) {
    return ReportUsageError("vornaxel-export", message, usageText());
}

int failure(const std::string& message) {
    std::fprintf(stderr, "vornaxel-export: %s\n", message.c_str());
    return kFailed;
}

// The parsed arguments, or the exit code of a usage error (or of --help, --version).
std::optional<Arguments> parse(int argc, char** argv, int& exitCode) {
    // An entry holds the long name, the short letter (0 for none), whether the option takes a
    // value, and whether it may be repeated, as --text may. Values are looked up by the long name
    // below, so the file given with -o is read as "output".
    const TCommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                               {{"date", 0, true},
                                                {"text", 0, true, true},
                                                {"output", 'o', true},
                                                {"format", 0, true},
                                                {"codepage", 0, true},
                                                {"yearly"},
                                                {"ansi"},
                                                {"list-fields"},
                                                {"salvage"},
                                                {"caldav", 0, true},
                                                {"user", 0, true},
                                                {"prune"},
                                                {"insecure"},
                                                {"timeout", 0, true},
                                                {"calendar-id", 0, true},
                                                {"ca-file", 0, true},
                                                {"list-calendars", 0, true}});
    // Help and version end the program just as a usage error does, but with the exit code of their
    // own functions. main returns exitCode unchanged whenever there are no arguments, so it must
    // be set before each return of nullopt.
    switch (line.Action) {
    case TCommandLineAction::UsageError:
        exitCode = usageError(line.Error + ".");
        return std::nullopt;
    case TCommandLineAction::Help:
        exitCode = ReportHelp(usageText());
        return std::nullopt;
    case TCommandLineAction::Version:
        exitCode = ReportVersion("vornaxel-export");
        return std::nullopt;
    case TCommandLineAction::Run:
        break;
    }
    Arguments args;
    // This reference and the next point into args, so whatever is set through them is part of what
    // the function returns.
    TExportRequest& request = args.Request;
    TExportOptions& options = request.Options;
    const std::vector<std::string>& positional = line.Positional;
    // Names the second table, the first one too many.
    if (positional.size() > 1) {
        exitCode = usageError("more than one table given (" + positional[1] + ").");
        return std::nullopt;
    }
    // A missing table is no error yet: --list-calendars works without one, and the checks further
    // down report it for the other uses.
    if (!positional.empty())
        request.Table = FilePath(positional.front());
    if (line.Has("format")) {
        const std::string word = line.Value("format");
        // An unknown word gives null and is refused together with the list of valid words. Without
        // --format the request's default stands, unless a delivery sets iCalendar below.
        const TExportFormatInfo* info = FindExportFormat(word);
        if (!info) {
            exitCode = usageError("unknown format " + word + " (" + ExportFormatWords() + ").");
            return std::nullopt;
        }
        options.Format = info->Format;
    }
    if (line.Has("codepage")) {
        // What a .cpg file may say, the option says too: numbers, "CP866", "KOI8-R" ...
        const std::string value = line.Value("codepage");
        // An unsupported code page is refused here, before a table is opened. Without the option
        // request.CodePage keeps its default, and the table's own marks decide.
        request.CodePage = CpgCodePage(value);
        if (!TTextRecoder::Supports(request.CodePage)) {
            exitCode = usageError("unknown code page " + value + ".");
            return std::nullopt;
        }
    }
    if (line.Has("calendar-id")) {
        options.CalendarId = line.Value("calendar-id");
        // An empty identity is what a run without the option has, where the table's path is used
        // instead. Accepting an empty name would silently give that path-based identity to someone
        // who asked for a fixed one.
        if (options.CalendarId.empty()) {
            exitCode = usageError("--calendar-id needs a name.");
            return std::nullopt;
        }
    }
    options.Yearly = line.Has("yearly");
    options.Ansi = line.Has("ansi");
    args.ListFields = line.Has("list-fields");
    request.Salvage = line.Has("salvage");
    // Any calendar option means a delivery; the checks below ask for its address.
    TCalendarSettings& calendar = request.Calendar;
    // One of these options is enough. With --prune alone, for instance, delivery is true and Url
    // stays empty, which leads to the message asking for --caldav rather than to a file export
    // that ignores --prune.
    const bool delivery = line.Has("caldav") || line.Has("user") || line.Has("prune") ||
                          line.Has("insecure") || line.Has("timeout") || line.Has("ca-file");
    if (delivery) {
        request.Target = TExportTarget::Calendar;
        calendar.Url = line.Value("caldav");
        calendar.User = line.Value("user");
        calendar.Prune = line.Has("prune");
        calendar.Insecure = line.Has("insecure");
        calendar.CaFile = line.Value("ca-file");
        // An explicit format is left as it is. With --format csv and --caldav the request keeps
        // CSV, and validation then reports the contradiction instead of the option being
        // overridden here.
        if (!line.Has("format"))
            options.Format = TExportFormat::Ics;
        if (line.Has("timeout")) {
            // Anything but 1 to 86400 seconds is refused below (as 0).
            const std::string seconds = line.Value("timeout");
            char* end = nullptr;
            // end shows where the number stopped, and the whole value has to be used up: "30"
            // gives 30, while "30s" stops at the "s" and gives 0. A value too large for long comes
            // back as the largest long and fails the upper limit. That limit also keeps the later
            // conversion to milliseconds within an int.
            const long parsed = std::strtol(seconds.c_str(), &end, 10);
            calendar.TimeoutSeconds =
                !seconds.empty() && end && *end == '\0' && parsed > 0 && parsed <= 86400
                    ? static_cast<int>(parsed)
                    : 0;
        }
    }
    // Holds the text of a usage error; empty means that no problem was found.
    std::string missing;
    // Handled before the general checks, which would ask for a table and columns. The user,
    // --insecure, --timeout and --ca-file have already been read into calendar above.
    // CaldavListProblem changes calendar in place, so the arguments returned carry the address the
    // search starts at.
    if (line.Has("list-calendars")) {
        args.ListCalendars = true;
        if (line.Has("caldav") || line.Has("prune") || !request.Table.empty())
            missing = "--list-calendars takes no table, --caldav or --prune.";
        else
            missing = CaldavListProblem(calendar, line.Value("list-calendars"));
        if (!missing.empty()) {
            exitCode = usageError(missing);
            return std::nullopt;
        }
        return args;
    }
    // The columns as the job takes them: the date column, then the text columns.
    if (line.Has("date")) {
        // The position gives a column its role. --date D --text A --text B yields D, A, B. Text
        // columns are added only after a date column; otherwise --text A alone would put A in the
        // date's place and hide the missing --date.
        options.Columns.push_back(line.Value("date"));
        for (const std::string& t : line.All("text"))
            options.Columns.push_back(t);
    }
    // A delivery has its target already. For a file, a missing -o leaves the path empty, which is
    // reported as NoOutput below, and "-" selects standard output.
    if (!delivery) {
        request.Output = FilePath(line.Value("output"));
        request.Target =
            request.Output.Bytes() == "-" ? TExportTarget::StandardOutput : TExportTarget::File;
    }
    // Validation returns its issues together; which of them the user gets to read is decided by
    // the order of the tests below, not by their order in this list.
    const std::vector<TRequestIssue> issues = ValidateExportRequest(request);
    // Finds the first issue of one of the given kinds, or null. The pointer leads into issues and
    // is valid as long as that vector is. The cast on the null gives both returns of the lambda
    // the same type, without which its return type could not be deduced.
    const auto first = [&](std::initializer_list<TRequestProblem> problems) {
        for (const TRequestIssue& issue : issues)
            for (TRequestProblem p : problems)
                if (issue.Problem == p)
                    return &issue;
        return static_cast<const TRequestIssue*>(nullptr);
    };
    const TRequestIssue* columnIssue =
        first({TRequestProblem::NoDateColumn, TRequestProblem::NoTextColumn,
               TRequestProblem::TooManyTextColumns});
    const TRequestIssue* calendarIssue =
        first({TRequestProblem::CalendarNotIcs, TRequestProblem::PasswordInAddress,
               TRequestProblem::AddressRefused, TRequestProblem::BadTimeout});
    // The order matters, as one problem is reported at a time. The table comes first, since
    // everything from here on needs it. Listing fields leaves next, because columns, output and
    // calendar settings do not concern it. The empty address is tested before the calendar issues,
    // so that a forgotten --caldav is named as such and not as a refused address. For a delivery
    // -o is looked up in the command line itself, because request.Output is not filled then.
    if (first({TRequestProblem::NoTable}))
        missing = "no table given.";
    else if (args.ListFields)
        return args;
    else if (columnIssue && columnIssue->Problem == TRequestProblem::NoDateColumn)
        missing = "no date column given (--date FIELD).";
    else if (columnIssue && columnIssue->Problem == TRequestProblem::NoTextColumn)
        missing = "no text column given (--text FIELD).";
    else if (columnIssue)
        missing = "at most two text columns (--text) can be exported.";
    else if (delivery && calendar.Url.empty())
        missing = "--user, --prune, --insecure, --timeout and --ca-file need --caldav URL.";
    else if (delivery && line.Has("output"))
        missing = "-o and --caldav cannot be combined (a file or a calendar server).";
    else if (calendarIssue && calendarIssue->Problem == TRequestProblem::CalendarNotIcs)
        missing = "--caldav delivers iCalendar events; --format " + line.Value("format") +
                  " cannot be combined with it.";
    else if (calendarIssue)
        missing = CalendarIssueText(*calendarIssue, calendar.Url);
    else if (first({TRequestProblem::NoOutput}))
        missing = "no export file given (-o FILE).";
    if (!missing.empty()) {
        exitCode = usageError(missing);
        return std::nullopt;
    }
    return args;
}

// The words printed by --list-fields. Different field types of one kind share a word. A kind
// without a word of its own ends as "other"; with no default label, a compiler can warn when a new
// kind is missing from the switch.
const char* typeName(TFieldType type) {
    switch (FieldKindOf(type)) {
    case TFieldKind::Text:
        return "text";
    case TFieldKind::Memo:
        return "memo";
    case TFieldKind::Date:
        return "date";
    case TFieldKind::Time:
        return "time";
    case TFieldKind::Timestamp:
        return "timestamp";
    case TFieldKind::Integer:
        return "integer";
    case TFieldKind::Number:
        return "number";
    case TFieldKind::Logical:
        return "logical";
    case TFieldKind::Binary:
        return "binary";
    case TFieldKind::Other:
        break;
    }
    return "other";
}

// Prints one line per field in the table's order, its parts separated by tabs. The line number is
// the place that @N takes in --date and --text: index 0 is printed first and is @1. A table
// without fields prints nothing and still gives 0.
int listFields(TTable& table) {
    for (int i = 0; i < table.FieldCount(); ++i) {
        const TField& f = table.Fields(i);
        std::printf("%s\t%s\t%d\n", f.FieldName().c_str(), typeName(f.DataType()), f.Size());
    }
    return 0;
}

// A column the table lacks, or names twice.
int columnFailure(const FilePath& table, const TExportError& e) {
    // Expects one of two kinds: NoSuchField, or else a name that fits several fields. In the
    // second case the message also shows how to pick one, for example NAME#1 for the first field
    // called NAME, or @1 for the table's first field.
    const bool none = e.Kind == TExportFailure::NoSuchField;
    return failure("the table " + shown(table) +
                   (none ? " has no field \"" : " has more than one field \"") +
                   SanitizeText(e.Subject) + "\" (its fields: " + e.Fields +
                   (none ? ""
                         : "; name one as " + SanitizeText(e.Subject) +
                               "#1, #2 ... or by its place, @1, @2 ...") +
                   ").");
}

} // namespace

// Parses, then goes one of four ways: list calendars, list fields, deliver to a calendar server,
// or export to a file or standard output. The last three share a single opened table, which is a
// local of this function and so outlives their work.
int main(int argc, char** argv) {
    int exitCode = 0;
    const std::optional<Arguments> args = parse(argc, argv, exitCode);
    if (!args)
        return exitCode;
    const TExportRequest& request = args->Request;
    // Leaves before the table is opened, since parse accepts no table together with
    // --list-calendars.
    if (args->ListCalendars)
        return RunCaldavListCalendars(request.Calendar);

    TTable table;
    // The request goes along because its code page and its salvage setting affect how the table is
    // read.
    const TOpenedTable opened = OpenExportTable(request, table);
    if (opened.Failure) {
        // For this kind the failure's text continues the sentence after the table's name, so no
        // colon is put between them.
        if (opened.Failure->Kind == TExportFailure::NotATable)
            return failure("the table " + shown(request.Table) + " " + opened.Failure->Text);
        return failure("cannot open the table " + shown(request.Table) + ": " +
                       SanitizeText(opened.Failure->Text));
    }
    // What the code-page mark says that cannot be followed, and a table that looks like DOS
    // without saying so: named, never guessed silently.
    for (const TExportWarning warning : opened.Warnings) {
        // Warnings do not end the run. They go to standard error, so that with -o - standard
        // output carries the export alone.
        if (warning == TExportWarning::CodePageUnknown)
            std::fprintf(stderr, "vornaxel-export: warning: %s\n",
                         SanitizeText(opened.CodePageText).c_str());
        else if (warning == TExportWarning::MayBeDos)
            std::fprintf(stderr,
                         "vornaxel-export: hint: the table names no code page, and its texts "
                         "hold bytes code page 1252 leaves undefined, as tables of DOS programs "
                         "do; if its texts look wrong, try --codepage 850.\n");
    }
    // Comes after the warnings on purpose or not at all: a doubtful code page affects the field
    // names listed as well as the texts.
    if (args->ListFields)
        return listFields(table);

    // Shared by the delivery and the file export. RunCaldavCommand calls it for failures that have
    // no calendar wording, so a misspelt column gives the same message on both ways.
    const auto otherFailure = [&](const TExportError& e) {
        if (e.Kind == TExportFailure::NoSuchField || e.Kind == TExportFailure::AmbiguousField)
            return columnFailure(request.Table, e);
        return failure(SanitizeText(e.Text));
    };
    if (request.Target == TExportTarget::Calendar)
        return RunCaldavCommand(request, table, otherFailure);

    const bool toOutput = request.Target == TExportTarget::StandardOutput;
    const TExportResult result = RunExport(request, table);
    if (result.Failure) {
        // Messages about the file use result.Written and not the path given, because the export
        // may have added an extension. Kinds not listed here concern the table or its columns and
        // go to otherFailure.
        switch (result.Failure->Kind) {
        case TExportFailure::WriteProtected:
            return failure("export to " + shown(result.Written) +
                           " refused: the file is write-protected.");
        case TExportFailure::Cancelled:
        case TExportFailure::Damaged:
        case TExportFailure::WriteFailed:
            return failure("export to " + shown(result.Written) +
                           " failed: " + SanitizeText(result.Failure->Text));
        default:
            return otherFailure(*result.Failure);
        }
    }
    // With the export on standard output the counts go to standard error.
    const TExportCounts& counts = result.Counts;
    const TExportFormatInfo& format = ExportFormatInfo(request.Options.Format);
    // The pieces below form one line, which the last fprintf ends. They must all use this stream,
    // or the counts would mix with exported records.
    FILE* report = toOutput ? stderr : stdout;
    // The text from shown is a temporary that lasts until the end of this statement, so its
    // c_str() is valid during the call but must not be kept for later.
    std::fprintf(report, "%lld records exported to %s, %lld deleted records skipped",
                 counts.Exported, toOutput ? "standard output" : shown(result.Written).c_str(),
                 counts.DeletedSkipped);
    // For a format that skips undated records this count is printed even at 0; the losses below
    // are mentioned only when there are some.
    if (format.SkipsUndated)
        std::fprintf(report, ", %lld records without a readable date skipped",
                     counts.UndatedSkipped);
    // Gives the number lost and where the loss begins: with Lost 3 and FirstLost 98 it reads "3
    // records of the damaged table lost (from record 98 on)".
    if (counts.Lost > 0)
        std::fprintf(report, ", %lld records of the damaged table lost (from record %lld on)",
                     counts.Lost, counts.FirstLost);
    if (counts.LostMemos > 0)
        std::fprintf(report,
                     ", %lld memo texts of the missing or cut memo file lost (from record "
                     "%lld on)",
                     counts.LostMemos, counts.FirstLostMemo);
    // The code page named follows --ansi: 1252 with it, 850 without. A format that does not narrow
    // its texts gets no such remark.
    if (format.NarrowsTexts && counts.Replaced > 0)
        std::fprintf(report,
                     ", %lld characters written as look-alikes or \"?\" (the file is in code "
                     "page %d)",
                     counts.Replaced, request.Options.Ansi ? 1252 : 850);
    std::fprintf(report, "\n");
    // Skipped or lost records and replaced characters do not change the exit code; a script that
    // cares about them has to read the report.
    return 0;
}
