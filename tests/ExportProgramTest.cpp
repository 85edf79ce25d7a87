// vornaxel-export, the command-line export: the sample tables give the lines of the format
// (checked against literal files), its options map onto the export, and every wrong call ends
// with a message and a non-zero exit code without leaving an export file behind.
#include "ChildProcess.h"
#include "Export.h"
#include "ExportFormats.h"
#include "SysUtils.h"
#include "Table.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

const std::string kSamples = CONVERTER_SAMPLES_DIR;

struct RunResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs vornaxel-export with these arguments in folder dir.
RunResult runExport(const TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {CONVERTER_EXPORT_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const TestPath out = dir.File(".stdout");
    const TestPath err = dir.File(".stderr");
    RunResult run;
    run.ExitCode = RunChild(argv, {out.c_str(), err.c_str(), dir.Path(), false});
    run.Out = ReadFileBytes(out);
    run.Err = ReadFileBytes(err);
    std::filesystem::remove(out.c_str());
    std::filesystem::remove(err.c_str());
    return run;
}

const std::string kTermineYearlyOem =
    "\"24.12.1999\",\"J\",\"Weihnachtsfeier K\x94ln\"\r\n"
    "\"01.01.2000\",\"J\",\"Neujahrsempfang Rathaus M\x81nchen\"\r\n"
    "\"14.02.2000\",\"J\",\"Valentinstag \"\r\n"
    "\"07.03.2000\",\"J\",\"Zahnarzt Dr. B\x84r, Stra\xE1"
    "e 5\"\r\n"
    "\"23.04.2000\",\"J\",\"Ostern bei den Gro\xE1"
    "eltern D\x81sseldorf\"\r\n"
    "\"01.05.2000\",\"J\",\"Maifeier Gie\xE1"
    "en\"\r\n"
    "\"18.06.2000\",\"J\",\"Sommerfest Gartenverein \x8Epfelwiese\"\r\n"
    "\"16.08.2000\",\"J\",\"Geburtstag Oma L\x81"
    "beck\"\r\n"
    "\"03.10.2000\",\"J\",\"Tag der Einheit Berlin\"\r\n"
    "\"11.11.2000\",\"J\",\"Karnevalsbeginn Mainz\"\r\n"
    "\"31.12.2000\",\"J\",\"Silvester Br\x81"
    "cke am Fluss\"\r\n";

const std::string kBirthdaysAnsi = "\"16.08.1931\",\"\",\"Erna M\xFCller\"\r\n"
                                   "\"28.02.1958\",\"\",\"J\xFCrgen Wei\xDF\"\r\n"
                                   "\"29.02.1964\",\"\",\"Schaltjahrkind \xD6zdemir\"\r\n"
                                   "\"30.11.1987\",\"\",\"Bj\xF6rn \xC5str\xF6m\"\r\n"
                                   "\"04.07.2001\",\"\",\"Zo\xEB \xC9lise\"\r\n";

TEST(ExportProgram, SampleTablesGiveTheFormatsLines) {
    TempDir dir;
    for (const char* table : {"termine.dbf", "termine.db"}) {
        const RunResult run =
            runExport(dir, {kSamples + "/" + table, "--date", "DATUM", "--text", "BETREFF",
                            "--text", "ORT", "--yearly", "-o", "out.txt"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, "11 records exported to out.dif, 0 deleted records skipped\n");
        EXPECT_EQ(dir.Read("out.dif"), kTermineYearlyOem) << table;
        EXPECT_FALSE(FileExists(dir.File("out.txt")));
    }
    const RunResult run = runExport(dir, {kSamples + "/geburtstage.db", "--ansi", "-o", "geb",
                                          "--text", "Name", "--date", "Geburtstag"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(dir.Read("geb.dif"), kBirthdaysAnsi);
}

// Every combination of the options writes what the export writes for the same table.
struct OptionCase {
    const char* name;
    const char* table;
    std::vector<std::string> args;
    TExportOptions options;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportProgramOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(ExportProgramOptions, WriteWhatTheExportWrites) {
    const OptionCase& c = GetParam();
    TempDir dir;
    const TestPath table = TestPath(kSamples + "/" + c.table);
    std::vector<std::string> args = {table, "-o", dir.File("cli")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = runExport(dir, args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    TTable t;
    t.DatabaseName = ExtractFilePath(table);
    t.TableName = table;
    t.Open();
    ExportTable(t, c.options, dir.File("direct.dif"));
    const std::string expected = dir.Read("direct.dif");
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(dir.Read("cli.dif"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportProgramOptions,
    testing::Values(OptionCase{"DbfTwoColumns",
                               "termine.dbf",
                               {"--date", "DATUM", "--text", "ORT"},
                               {{"DATUM", "ORT"}, false, false}},
                    OptionCase{"DbfSwappedTexts",
                               "termine.dbf",
                               {"--text", "ORT", "--date", "DATUM", "--text", "BETREFF"},
                               {{"DATUM", "ORT", "BETREFF"}, false, false}},
                    OptionCase{"DbfTextAsDate",
                               "termine.dbf",
                               {"--date", "BETREFF", "--text", "DATUM"},
                               {{"BETREFF", "DATUM"}, false, false}},
                    OptionCase{"DosMemoYearlyAnsi",
                               "termine_dos.dbf",
                               {"--date", "datum", "--text", "NOTIZ", "--text", "Ort", "--yearly",
                                "--ansi"},
                               {{"DATUM", "NOTIZ", "ORT"}, true, true}},
                    OptionCase{"ParadoxLowerCaseNames",
                               "termine.db",
                               {"--date", "datum", "--text", "betreff", "--ansi"},
                               {{"Datum", "Betreff"}, false, true}},
                    OptionCase{"ParadoxDos",
                               "geburtstage.db",
                               {"--date", "Geburtstag", "--text", "Ort"},
                               {{"Geburtstag", "Ort"}, false, false}},
                    OptionCase{"FormatDifIsTheDefault",
                               "termine.dbf",
                               {"--format", "dif", "--date", "DATUM", "--text", "ORT"},
                               {{"DATUM", "ORT"}, false, false}}),
    [](const auto& row) { return std::string(row.param.name); });

struct ErrorCase {
    const char* name;
    std::vector<std::string> args; // "@" stands for the samples folder
    int exitCode;
    std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportProgramErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ExportProgramErrors, EndWithAMessageAndNoFile) {
    const ErrorCase& c = GetParam();
    TempDir dir;
    dir.Write("kaputt.dbf", std::string(200, 'x'));
    ASSERT_EQ(::mkfifo(dir.File("pipe.dbf").c_str(), 0600), 0);
    // Marked as saved with a password, but its header holds no checksum to take the key from.
    std::string scrambled = ReadFileBytes(kSamples + "/termine.db");
    scrambled.replace(0x5C, 4, std::string("\x34\x12\x00\x00", 4));
    dir.Write("geheim.db", scrambled);
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(a[0] == '@' ? kSamples + a.substr(1) : a);
    const RunResult run = runExport(dir, args);
    EXPECT_EQ(run.ExitCode, c.exitCode);
    EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_FALSE(FileExists(dir.File("x.dif")));
    EXPECT_FALSE(FileExists(dir.File("x.ics")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportProgramErrors,
    testing::Values(
        ErrorCase{"MissingTable",
                  {"nix.dbf", "--date", "D", "--text", "T", "-o", "x"},
                  1,
                  "the table nix.dbf does not exist"},
        ErrorCase{"NotATable",
                  {"kaputt.dbf", "--date", "D", "--text", "T", "-o", "x"},
                  1,
                  "cannot open the table kaputt.dbf"},
        ErrorCase{"UnknownDateField",
                  {"@/termine.dbf", "--date", "DATE", "--text", "ORT", "-o", "x"},
                  1,
                  "has no field \"DATE\" (its fields: DATUM, BETREFF, ORT)"},
        ErrorCase{
            "UnknownSecondText",
            {"@/termine.db", "--date", "Datum", "--text", "Ort", "--text", "Notiz", "-o", "x"},
            1,
            "has no field \"Notiz\""},
        ErrorCase{"UnwritableOutput",
                  {"@/termine.dbf", "--date", "DATUM", "--text", "ORT", "-o", "no/such/x"},
                  1,
                  "export to no/such/x.dif failed: no/such/x.dif\nNo such file or directory"},
        ErrorCase{"NoArguments", {}, 2, "no table given"},
        ErrorCase{"NoDate", {"@/termine.dbf", "--text", "ORT", "-o", "x"}, 2, "no date column"},
        ErrorCase{"NoText", {"@/termine.dbf", "--date", "DATUM", "-o", "x"}, 2, "no text column"},
        ErrorCase{"ThreeTexts",
                  {"@/termine.dbf", "--date", "DATUM", "--text", "A", "--text", "B", "--text", "C",
                   "-o", "x"},
                  2,
                  "at most two text columns"},
        ErrorCase{"NoOutput", {"@/termine.dbf", "--date", "DATUM", "--text", "ORT"}, 2, "-o FILE"},
        ErrorCase{"OptionWithoutValue",
                  {"@/termine.dbf", "--text", "ORT", "--date"},
                  2,
                  "--date needs a value"},
        ErrorCase{"UnknownOption",
                  {"@/termine.dbf", "--date", "DATUM", "--text", "ORT", "--oem", "-o", "x"},
                  2,
                  "unknown option --oem"},
        ErrorCase{
            "UnknownFormat",
            {"@/termine.dbf", "--date", "DATUM", "--text", "ORT", "--format", "xls", "-o", "x"},
            2,
            "unknown format xls (dif, ics or csv)"},
        ErrorCase{"FormatWithoutValue",
                  {"@/termine.dbf", "--date", "DATUM", "--text", "ORT", "--format"},
                  2,
                  "--format needs a value"},
        ErrorCase{
            "IcsUnknownField",
            {"@/termine.dbf", "--date", "DATE", "--text", "ORT", "--format", "ics", "-o", "x"},
            1,
            "has no field \"DATE\""},
        ErrorCase{"FolderAsTable",
                  {"@", "--date", "D", "--text", "T", "-o", "x"},
                  1,
                  "is a folder, not a table file"},
        ErrorCase{"ScrambledTableWithoutKey",
                  {"geheim.db", "--date", "Datum", "--text", "Ort", "-o", "x"},
                  1,
                  "set the environment variable VORNAXEL_PARADOX_PASSWORD"},
        ErrorCase{"FifoAsTable",
                  {"pipe.dbf", "--date", "D", "--text", "T", "-o", "x"},
                  1,
                  "is not a regular file (a FIFO or device), not a table file"},
        ErrorCase{
            "CyrillicNameOfNoField",
            {"@/../tests/data/scripts/kyrill866.dbf", "--date", "ДАТ", "--text", "ИМЯ", "-o", "x"},
            1,
            "has no field \"ДАТ\" (its fields: ДАТА, ИМЯ, ГОРОД)"},
        ErrorCase{
            "UnknownCodePage",
            {"@/termine.dbf", "--date", "DATUM", "--text", "ORT", "--codepage", "99999", "-o", "x"},
            2,
            "unknown code page 99999"},
        ErrorCase{"TwoTables",
                  {"@/termine.dbf", "@/termine.db", "--date", "DATUM", "--text", "ORT", "-o", "x"},
                  2,
                  "more than one table"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ExportProgram, IcsGetsItsExtensionAndReportsTheCounts) {
    TempDir dir;
    const RunResult run =
        runExport(dir, {kSamples + "/termine_dos.dbf", "--date", "DATUM", "--text", "BETREFF",
                        "--format", "ics", "-o", "kalender.txt"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "11 records exported to kalender.ics, 1 deleted records skipped, 0 records "
                       "without a readable date skipped\n");
    EXPECT_EQ(dir.Read("kalender.ics").rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
    EXPECT_FALSE(FileExists(dir.File("kalender.txt")));
    EXPECT_FALSE(FileExists(dir.File("kalender.dif")));
}

TEST(ExportProgram, HelpGoesToStandardOutput) {
    TempDir dir;
    const RunResult run = runExport(dir, {"--help"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Out.find("Usage: vornaxel-export TABLE --date FIELD"), std::string::npos);
    EXPECT_EQ(run.Err, "");
}

// The help of --format is made from the format table: every row's paragraph, as its row says.
TEST(ExportProgram, HelpDescribesEveryFormatOfTheTable) {
    TempDir dir;
    const RunResult run = runExport(dir, {"--help"});
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Out.find(ExportFormatsHelp()), std::string::npos) << run.Out;
    for (const TExportFormatInfo& f : ExportFormats())
        EXPECT_NE(run.Out.find(std::string("  --format ") + f.Word + "   "), std::string::npos)
            << f.Word;
    EXPECT_NE(run.Out.find("[--format " + ExportFormatChoice() + "]"), std::string::npos);
}

} // namespace

namespace {

// Table and export names as Linux has them, given absolute and relative to the current folder
// (also with a folder part, as in the README's own command): exactly the named files are read
// and written.
class ExportProgramNames : public testing::TestWithParam<const char*> {};

TEST_P(ExportProgramNames, ReadAndWriteExactlyTheNamedFiles) {
    TempDir dir;
    const std::string name = GetParam();
    std::filesystem::create_directory(dir.File(name));
    std::filesystem::copy_file(kSamples + "/termine.dbf", dir.File(name + "/" + name + ".dbf"));
    const std::vector<std::string> columns = {"--date", "DATUM", "--text",  "BETREFF",
                                              "--text", "ORT",   "--yearly"};
    std::vector<std::string> relative = {name + "/" + name + ".dbf", "-o", name + "/" + name};
    relative.insert(relative.end(), columns.begin(), columns.end());
    RunResult run = runExport(dir, relative);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(dir.Read(name + "/" + name + ".dif"), kTermineYearlyOem);

    std::vector<std::string> absolute = {dir.File(name + "/" + name + ".dbf"), "-o",
                                         dir.File("abs " + name + ".txt")};
    absolute.insert(absolute.end(), columns.begin(), columns.end());
    run = runExport(dir, absolute);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(dir.Read("abs " + name + ".dif"), kTermineYearlyOem);
}

INSTANTIATE_TEST_SUITE_P(Names, ExportProgramNames,
                         testing::Values("plain", "\xC5\x81\xC3\xB3\x64\xC5\xBA",
                                         "\xD0\x94\xD0\xBE\xD0\xBC", "\xE6\x97\xA5\xE6\x9C\xAC",
                                         "M\xFCller", "a b, \"c\" 'd'"));

} // namespace

namespace {

TEST(ExportProgram, DashWritesToStandardOutputAndTheCountsToStandardError) {
    TempDir dir;
    const RunResult run =
        runExport(dir, {kSamples + "/../tests/data/scripts/kyrill866.dbf", "--date", "ДАТА",
                        "--text", "ИМЯ", "--format", "csv", "-o", "-"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "ДАТА,ИМЯ\r\n12.04.1961,Юрий Гагарин\r\n28.02.1975,Наталья Ёлкина\r\n");
    EXPECT_EQ(run.Err, "2 records exported to standard output, 0 deleted records skipped\n");
    EXPECT_FALSE(FileExists(dir.File("-.csv")));
    EXPECT_FALSE(FileExists(dir.File("-")));
}

TEST(ExportProgram, ListFieldsGivesNameTypeAndLength) {
    TempDir dir;
    const RunResult run =
        runExport(dir, {kSamples + "/../tests/data/scripts/kyrill866.dbf", "--list-fields"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "ДАТА\tdate\t8\nИМЯ\ttext\t24\nГОРОД\ttext\t16\n");
}

TEST(ExportProgram, CodePageOptionReadsAnUnmarkedTable) {
    TempDir dir;
    const std::string table = kSamples + "/../tests/data/scripts/unmarked850.dbf";
    RunResult run = runExport(dir, {table, "--date", "DATUM", "--text", "NAME", "--format", "csv",
                                    "--codepage", "850", "-o", "-"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "DATUM,NAME\r\n16.08.1931,Erna Müller\r\n28.02.1958,Jürgen Weiß\r\n");
    // A .cpg file beside the table does the same.
    std::filesystem::copy_file(table, dir.File("t.dbf"));
    dir.Write("t.cpg", "850");
    run = runExport(dir,
                    {"t.dbf", "--date", "DATUM", "--text", "NAME", "--format", "csv", "-o", "-"});
    EXPECT_EQ(run.Out, "DATUM,NAME\r\n16.08.1931,Erna Müller\r\n28.02.1958,Jürgen Weiß\r\n");
}

TEST(ExportProgram, WriteProtectedExportFileIsRefused) {
    TempDir dir;
    dir.Write("alt.dif", "vorher");
    ::chmod(dir.File("alt.dif").c_str(), 0444);
    const RunResult run = runExport(
        dir, {kSamples + "/termine.dbf", "--date", "DATUM", "--text", "ORT", "-o", "alt"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("export to alt.dif refused: the file is write-protected"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(dir.Read("alt.dif"), "vorher");
}

TEST(ExportProgram, SalvageExportsTheIntactRecordsAndSaysWhatWasLost) {
    TempDir dir;
    std::filesystem::copy_file(kSamples + "/../tests/data/scripts/familie.dbf", dir.File("t.dbf"));
    std::filesystem::resize_file(dir.File("t.dbf"), 129 + 57 + 10);
    const std::vector<std::string> args = {"t.dbf", "--date", "GEBURT", "--text",
                                           "NAME",  "-o",     "x"};
    RunResult run = runExport(dir, args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_FALSE(FileExists(dir.File("x.dif")));
    std::vector<std::string> salvage = args;
    salvage.push_back("--salvage");
    run = runExport(dir, salvage);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "1 records exported to x.dif, 0 deleted records skipped, 2 records of the "
                       "damaged table lost (from record 2 on)\n");
    EXPECT_EQ(dir.Read("x.dif"), "\"29.02.1964\",\"\",\"Anna Schmidt\"\r\n");
}

} // namespace

namespace {

// The UIDs of a calendar file, in order.
std::vector<std::string> uidsOf(const std::string& calendar) {
    std::vector<std::string> uids;
    for (size_t at = calendar.find("\r\nUID:"); at != std::string::npos;
         at = calendar.find("\r\nUID:", at + 1)) {
        const size_t start = at + 6;
        uids.push_back(calendar.substr(start, calendar.find("\r\n", start) - start));
    }
    return uids;
}

// Two tables named familie.dbf in two folders go into one calendar with all their events: no
// UID of one is a UID of the other. A pinned calendar id gives the same events wherever the
// table lies.
TEST(ExportProgram, SameNameTablesInOneCalendarKeepAllTheirEvents) {
    TempDir dir;
    for (const char* folder : {"home", "office", "moved"}) {
        ASSERT_EQ(::mkdir(dir.File(folder).c_str(), 0700), 0);
        std::filesystem::copy_file(kSamples + "/termine.dbf",
                                   dir.File(std::string(folder) + "/familie.dbf").c_str());
    }
    const auto exportOf = [&](const std::string& folder, std::vector<std::string> extra) {
        std::vector<std::string> args = {folder + "/familie.dbf",
                                         "--date",
                                         "DATUM",
                                         "--text",
                                         "BETREFF",
                                         "--format",
                                         "ics",
                                         "-o",
                                         folder + "/out"};
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult run = runExport(dir, args);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        return dir.Read(folder + "/out.ics");
    };
    const std::string home = exportOf("home", {});
    const std::string office = exportOf("office", {});
    // One calendar of both files' events.
    const std::string begin = home.substr(0, home.find("BEGIN:VEVENT"));
    const auto events = [](const std::string& c) {
        return c.substr(c.find("BEGIN:VEVENT"), c.rfind("END:VCALENDAR") - c.find("BEGIN:VEVENT"));
    };
    const std::string both = begin + events(home) + events(office) + "END:VCALENDAR\r\n";
    std::vector<std::string> uids = uidsOf(both);
    ASSERT_EQ(uids.size(), 22u);
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(std::unique(uids.begin(), uids.end()), uids.end()) << both;
    // Each event names its source, the key its UIDs end with.
    const std::string homeKey = uidsOf(home).front().substr(2, 16);
    EXPECT_NE(home.find("\r\nX-VORNAXEL-SOURCE:" + homeKey + "\r\n"), std::string::npos);
    EXPECT_EQ(office.find(homeKey), std::string::npos);

    const std::vector<std::string> pinned = uidsOf(exportOf("home", {"--calendar-id", "fam"}));
    EXPECT_EQ(uidsOf(exportOf("moved", {"--calendar-id", "fam"})), pinned);
    EXPECT_NE(pinned, uidsOf(home));
    EXPECT_EQ(runExport(dir, {"home/familie.dbf", "--date", "DATUM", "--text", "BETREFF",
                              "--calendar-id", "", "-o", "x"})
                  .ExitCode,
              2);
}

} // namespace

namespace {

// The code page a table is read in is said, never guessed silently: an unmarked table with
// bytes code page 1252 leaves undefined gets a hint naming --codepage 850, an unknown .cpg text
// or language-driver byte a warning; --codepage takes what a .cpg file may say.
struct CodePageCase {
    const char* name;
    const char* cpg;      // nullptr: none
    unsigned char driver; // the language-driver byte written into the copy
    std::vector<std::string> args;
    const char* message;   // in standard error; nullptr: nothing there
    const char* firstName; // the first record's NAME in the CSV
};

void PrintTo(const CodePageCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportProgramCodePages : public testing::TestWithParam<CodePageCase> {};

TEST_P(ExportProgramCodePages, SaidNeverGuessedSilently) {
    const CodePageCase& c = GetParam();
    TempDir dir;
    std::string bytes = ReadFileBytes(kSamples + "/../tests/data/scripts/unmarked850.dbf");
    bytes[29] = static_cast<char>(c.driver);
    dir.Write("t.dbf", bytes);
    if (c.cpg)
        dir.Write("t.cpg", c.cpg);
    std::vector<std::string> args = {"t.dbf",    "--date", "DATUM", "--text", "NAME",
                                     "--format", "csv",    "-o",    "-"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = runExport(dir, args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string report = "2 records exported to standard output, 0 deleted records skipped\n";
    if (c.message)
        EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
    else
        EXPECT_EQ(run.Err, report);
    EXPECT_NE(run.Out.find(std::string(",") + c.firstName + "\r\n"), std::string::npos) << run.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportProgramCodePages,
    testing::Values(
        CodePageCase{"UnmarkedDosTableGetsAHint",
                     nullptr,
                     0x00,
                     {},
                     "try --codepage 850",
                     "Erna M\xC2\x81ller"},
        CodePageCase{"ChosenCodePageNeedsNoHint",
                     nullptr,
                     0x00,
                     {"--codepage", "850"},
                     nullptr,
                     "Erna Müller"},
        CodePageCase{
            "CodePageByItsName", nullptr, 0x00, {"--codepage", "cp850"}, nullptr, "Erna Müller"},
        CodePageCase{"Koi8RByNumber",
                     nullptr,
                     0x00,
                     {"--codepage", "20866"},
                     nullptr,
                     "Erna M\xE2\x94\x82ller"},
        CodePageCase{"Koi8RByName",
                     nullptr,
                     0x00,
                     {"--codepage", "KOI8-R"},
                     nullptr,
                     "Erna M\xE2\x94\x82ller"},
        CodePageCase{
            "CpgNonsenseIsNamed", "nonsense", 0x00, {}, "\"nonsense\"", "Erna M\xC2\x81ller"},
        CodePageCase{"CpgNonsenseThenTheByte", "nonsense", 0x02, {}, "\"nonsense\"", "Erna Müller"},
        CodePageCase{"MazoviaByteIsNamed",
                     nullptr,
                     0x69,
                     {},
                     "language-driver byte 0x69",
                     "Erna M\xC2\x81ller"},
        CodePageCase{"MacGreekByteIsNamed",
                     nullptr,
                     0x98,
                     {},
                     "language-driver byte 0x98",
                     "Erna M\xC2\x81ller"},
        CodePageCase{"MarkedTableSaysNothing", nullptr, 0x02, {}, nullptr, "Erna Müller"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
