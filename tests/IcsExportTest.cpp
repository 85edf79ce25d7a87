// The iCalendar export: escaping and folding of texts, the day of a date text, the events of a
// whole table (yearly rule, skipped records and their counts, identifiers) and the file name.
#include "IcsExport.h"
#include "DbfFixture.h"
#include "Export.h"
#include "ExportFormats.h"
#include "SysUtils.h"
#include "Table.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// One row for the escape tests and the date tests alike. The name becomes part of the test's name,
// so it has to be unique within its suite and made of letters and digits.
struct TextCase {
    const char* name;
    std::string in;
    std::string expected;
};

// GoogleTest finds this by the argument's type and prints the row's name instead of the raw bytes
// of the struct.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class IcsEscapes : public testing::TestWithParam<TextCase> {};

TEST_P(IcsEscapes, FollowTheTextRule) {
    EXPECT_EQ(IcsEscape(GetParam().in), GetParam().expected);
}

// A backslash, semicolon or comma gets a backslash of its own, so the three characters of
// AllTogether become six. CR LF counts as one break, not two. In ControlsDropped the length 4 is
// given explicitly, and the b is added separately because it is a hex digit and would be read as
// part of the escape \x7F.
INSTANTIATE_TEST_SUITE_P(
    Cases, IcsEscapes,
    testing::Values(TextCase{"Plain", "Zahnarzt M\xC3\xBCnchen", "Zahnarzt M\xC3\xBCnchen"},
                    TextCase{"Comma", "Berg, Dr.", "Berg\\, Dr."},
                    TextCase{"Semicolon", "a;b", "a\\;b"},
                    TextCase{"Backslash", "C:\\Daten", "C:\\\\Daten"},
                    TextCase{"AllTogether", "\\;,", "\\\\\\;\\,"},
                    TextCase{"CrLf", "a\r\nb", "a\\nb"}, TextCase{"Lf", "a\nb", "a\\nb"},
                    TextCase{"Cr", "a\rb", "a\\nb"},
                    TextCase{"TwoBreaks", "a\r\n\r\nb", "a\\n\\nb"},
                    TextCase{"ColonAndQuoteStay", "Er: \"ja\"", "Er: \"ja\""},
                    TextCase{"TabStays", "a\tb", "a\tb"},
                    TextCase{"ControlsDropped", std::string("a\x01\x1F\x7F", 4) + "b", "ab"}),
    [](const auto& row) { return std::string(row.param.name); });

// Every physical line has at most 75 octets and ends in CR LF; continuation lines begin with a
// blank followed by the start of a character; unfolding gives the line back.
void expectFoldedWell(const std::string& line, const std::string& folded) {
    std::string unfolded;
    size_t pos = 0;
    bool first = true;
    while (pos < folded.size()) {
        const size_t end = folded.find("\r\n", pos);
        // Has to stop the function: with npos, end + 2 would wrap round to 1 and the loop would
        // start over near the front.
        ASSERT_NE(end, std::string::npos);
        const std::string physical = folded.substr(pos, end - pos);
        EXPECT_LE(physical.size(), 75u);
        if (first) {
            unfolded += physical;
        } else {
            // The blank alone is not enough, as the octet after it is read below.
            ASSERT_GE(physical.size(), 2u);
            EXPECT_EQ(physical[0], ' ');
            // UTF-8 continuation octets have the form 10xxxxxx. For ü, the octets C3 BC, the mask
            // gives C0 for the first and 80 for the second, so a line beginning with BC would show
            // a split character.
            EXPECT_NE(static_cast<unsigned char>(physical[1]) & 0xC0, 0x80) << physical;
            unfolded += physical.substr(1);
        }
        first = false;
        pos = end + 2;
    }
    // Catches octets lost or doubled at a fold, which the checks of the single lines would not
    // notice.
    EXPECT_EQ(unfolded, line);
}

// The octet counts include the blank that begins a continuation line, so 76 letters give 75 and 2.
struct FoldCase {
    const char* name;
    std::string line;
    std::vector<size_t> lineOctets; // of each physical line, without CR LF
};

void PrintTo(const FoldCase& c, std::ostream* os) {
    *os << c.name;
}

class IcsFolds : public testing::TestWithParam<FoldCase> {};

// All 100 octets look like the inside of a character, so there is no character start to move the
// cut back to. The fold then falls at 75 octets, and the other 25 follow the blank.
// expectFoldedWell cannot be used here, because it would reject the 80 after that blank.
TEST(IcsFold, BytesThatAreNotUtf8StillEndTheLine) {
    const std::string line(100, '\x80');
    const std::string folded = IcsFold(line);
    EXPECT_EQ(folded, std::string(75, '\x80') + "\r\n " + std::string(25, '\x80') + "\r\n");
}

TEST_P(IcsFolds, AtMost75OctetsAndNeverInsideACharacter) {
    const FoldCase& c = GetParam();
    const std::string folded = IcsFold(c.line);
    expectFoldedWell(c.line, folded);
    std::vector<size_t> octets;
    // Walks from one line start to the next. The empty line folds to a bare CR LF and so gives a
    // single count of 0.
    for (size_t pos = 0; pos < folded.size(); pos = folded.find("\r\n", pos) + 2)
        octets.push_back(folded.find("\r\n", pos) - pos);
    EXPECT_EQ(octets, c.lineOctets);
}

const std::string kUe = "\xC3\xBC";       // ü, two octets
const std::string kEuro = "\xE2\x82\xAC"; // €, three octets

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A continuation line has room for 74 octets after its blank, so 200 letters split into 75, 74 and
// 51, counted as 75, 75 and 52. In TwoOctetCharacters 8 + 33 * 2 = 74 fit, and 7 * 2 + 1 = 15
// remain. MixedLong has 8 + 40 * 6 = 248 octets; its third line stops at 73 because the next €
// would make it 76.
INSTANTIATE_TEST_SUITE_P(
    Cases, IcsFolds,
    testing::Values(FoldCase{"Short", "SUMMARY:a", {9}}, FoldCase{"Empty", "", {0}},
                    FoldCase{"Exactly75", std::string(75, 'x'), {75}},
                    FoldCase{"Ascii76", std::string(76, 'x'), {75, 2}},
                    FoldCase{"Ascii200", std::string(200, 'x'), {75, 75, 52}},
                    // "SUMMARY:" and 40 times ü: octet 76 would split the 34th ü.
                    FoldCase{"TwoOctetCharacters", "SUMMARY:" + repeat(kUe, 40), {74, 15}},
                    // "SUMMARY:" and 30 times €: octets 75 and 76 would split the 23rd €.
                    FoldCase{"ThreeOctetCharacters", "SUMMARY:" + repeat(kEuro, 30), {74, 25}},
                    FoldCase{
                        "MixedLong", "SUMMARY:" + repeat("a" + kUe + kEuro, 40), {75, 75, 73, 28}}),
    [](const auto& row) { return std::string(row.param.name); });

class IcsDates : public testing::TestWithParam<TextCase> {};

TEST_P(IcsDates, AreRealDaysOrNothing) {
    EXPECT_EQ(IcsDate(GetParam().in), GetParam().expected);
}

// Two-digit years fall into a window: 98 gives 1998 and 03 gives 2003. 2000 is a leap year and
// 1900 is not, being divisible by 100 but not by 400. A time after the date is dropped, and a day
// or month without its leading zero is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, IcsDates,
    testing::Values(TextCase{"FourDigitYear", "24.12.1999", "19991224"},
                    TextCase{"TwoDigitYear", "07.03.98", "19980307"},
                    TextCase{"TwoDigitYearWindow", "05.01.03", "20030105"},
                    TextCase{"Timestamp", "02.01.2000 03:04:05", "20000102"},
                    TextCase{"LeapDay", "29.02.2000", "20000229"},
                    TextCase{"NoLeapDay1900", "29.02.1900", ""},
                    TextCase{"April31", "31.04.2000", ""}, TextCase{"Month13", "01.13.2000", ""},
                    TextCase{"DayZero", "00.01.2000", ""}, TextCase{"YearZero", "01.01.0000", ""},
                    TextCase{"Empty", "", ""}, TextCase{"NoLeadingZeros", "1.2.1999", ""},
                    TextCase{"Letters", "ab.cd.efgh", ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(IcsStamp, IsUtc) {
    EXPECT_EQ(IcsStamp(0), "19700101T000000Z");
    // 951782400 is midnight UTC on 29 February 2000, and 3723 seconds are 1 hour, 2 minutes and 3
    // seconds. A stamp made in local time would differ on machines outside UTC.
    EXPECT_EQ(IcsStamp(951782400 + 3723), "20000229T010203Z");
}

// A calendar program recognises an event by its UID, so a repeated export has to give the same
// one, and a change of table, column or record another one.
TEST(IcsUid, StablePerTableDateColumnAndRecord) {
    const FilePath a("/home/u/termine.dbf");
    EXPECT_EQ(IcsUid(a, "DATUM", 3), IcsUid(a, "DATUM", 3));
    EXPECT_NE(IcsUid(a, "DATUM", 3), IcsUid(a, "DATUM", 4));
    EXPECT_NE(IcsUid(a, "DATUM", 3), IcsUid(FilePath("/home/u/other.dbf"), "DATUM", 3));
    // Two date columns of one table: two events of each record.
    EXPECT_NE(IcsUid(a, "GEBURT", 3), IcsUid(a, "HOCHZEIT", 3));
    // Two tables of the same name in other folders: other events, never the same.
    EXPECT_NE(IcsUid(a, "DATUM", 3), IcsUid(FilePath("/media/alt/termine.dbf"), "DATUM", 3));
    EXPECT_NE(IcsUid(FilePath("/home/familie.dbf"), "GEBURT", 1),
              IcsUid(FilePath("/office/familie.dbf"), "GEBURT", 1));
    // The path is the one the system resolves: "." and ".." parts name the same table.
    EXPECT_EQ(IcsUid(a, "DATUM", 3), IcsUid(FilePath("/home/u/./x/../termine.dbf"), "DATUM", 3));
    // The two names do not run into each other.
    EXPECT_NE(IcsUid(FilePath("/x/ab"), "c", 1), IcsUid(FilePath("/x/a"), "bc", 1));
    // FNV-1a of path, NUL, column: the same on every machine and run.
    EXPECT_EQ(IcsUid(FilePath(""), "", 1), "1-af63bd4c8601b7df@vornaxel");
}

// A pinned calendar id stands for the path: the same events wherever the table lies, other ones
// for another id, and never those of a table whose path happens to read like the id.
TEST(IcsUid, CalendarIdPinsTheIdentity) {
    // The third argument is the calendar id. The two sources share id and column and differ only
    // in the path.
    const TIcsSource home(FilePath("/home/u/termine.dbf"), "DATUM", "familie");
    const TIcsSource moved(FilePath("/media/alt/termine.dbf"), "DATUM", "familie");
    EXPECT_EQ(home.Uid(7), moved.Uid(7));
    EXPECT_EQ(home.Key(), moved.Key());
    // Owns has to accept events that were written while the table lay elsewhere, provided the id
    // is the same.
    EXPECT_TRUE(moved.Owns(home.Uid(7)));
    EXPECT_NE(home.Uid(7), TIcsSource(FilePath("/home/u/termine.dbf"), "DATUM", "büro").Uid(7));
    // Here the path itself reads "familie" and no id is given, so ids and paths must enter the
    // hash in different ways.
    EXPECT_NE(home.Uid(7), TIcsSource(FilePath("familie"), "DATUM").Uid(7));
    EXPECT_NE(home.Uid(7), TIcsSource(FilePath("/home/u/termine.dbf"), "DATUM").Uid(7));
    // Once an id is pinned, the same table without it no longer counts as the owner of those
    // events.
    EXPECT_FALSE(TIcsSource(FilePath("/home/u/termine.dbf"), "DATUM").Owns(home.Uid(7)));
    EXPECT_EQ(home.Key().size(), 16u);
}

// A link to a table gives the events of the table it leads to.
TEST(IcsUid, LinkNamesTheTableItLeadsTo) {
    TempDir dir;
    // The content need not be a table, because the identifier is made from the resolved path and
    // not from the records.
    dir.Write("termine.dbf", "x");
    ASSERT_EQ(::symlink(dir.File("termine.dbf").c_str(), dir.File("link.dbf").c_str()), 0);
    EXPECT_EQ(IcsUid(FilePath(dir.File("link.dbf")), "DATUM", 1),
              IcsUid(FilePath(dir.File("termine.dbf")), "DATUM", 1));
}

// BYMONTHDAY=-1 counts from the end of the month and gives the 28th or the 29th, whichever is
// last. A plain yearly rule from 29 February would skip every year without that day. The 28th
// keeps the plain rule, as the last-day rule would move it to the 29th in leap years.
TEST(IcsYearlyRule, TwentyNinthOfFebruaryFallsOnTheLastDayOfFebruary) {
    EXPECT_EQ(IcsYearlyRule("19640229"), "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1");
    EXPECT_EQ(IcsYearlyRule("19640228"), "RRULE:FREQ=YEARLY");
    EXPECT_EQ(IcsYearlyRule("19640301"), "RRULE:FREQ=YEARLY");
}

// The expected values are written as they stand in the calendar, with commas and line breaks
// already escaped.
struct LinesCase {
    const char* name;
    std::string text;
    std::string summary;     // the SUMMARY value
    std::string description; // the DESCRIPTION value, empty for none
};

void PrintTo(const LinesCase& c, std::ostream* os) {
    *os << c.name;
}

class IcsLines : public testing::TestWithParam<LinesCase> {};

TEST_P(IcsLines, FirstLineIsTheSummaryTheWholeTextTheDescription) {
    const LinesCase& c = GetParam();
    const std::string e = IcsEvent("20000101", false, c.text, "u", "s");
    // The CR LF on both sides makes the value match the whole line, so a summary with more text
    // after it fails.
    EXPECT_NE(e.find("\r\nSUMMARY:" + c.summary + "\r\n"), std::string::npos) << e;
    // A text of one line is already complete in the summary and gets no description.
    if (c.description.empty())
        EXPECT_EQ(e.find("DESCRIPTION"), std::string::npos) << e;
    else
        EXPECT_NE(e.find("\r\nDESCRIPTION:" + c.description + "\r\n"), std::string::npos) << e;
}

// In BlankFirstLine the empty line and the one with two blanks are passed over for the summary,
// which becomes Geburtstag. The description still keeps both of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, IcsLines,
    testing::Values(LinesCase{"OneLine", "Zahnarzt", "Zahnarzt", ""},
                    LinesCase{"CrLf", "Zahnarzt\r\num 10 Uhr", "Zahnarzt", "Zahnarzt\\num 10 Uhr"},
                    LinesCase{"Lf", "Zahnarzt\num 10, Hof", "Zahnarzt", "Zahnarzt\\num 10\\, Hof"},
                    LinesCase{"BlankFirstLine", "\r\n  \r\nGeburtstag\r\nOma", "Geburtstag",
                              "\\n  \\nGeburtstag\\nOma"}),
    [](const auto& row) { return std::string(row.param.name); });

// The name is cut at its first dot, so "Termine 12.03.2000" loses ".03.2000" and not just ".2000".
// The dot in the folder a.b does not count.
TEST(IcsFileName, GetsTheExtensionByTheSameRule) {
    EXPECT_EQ(ExportFileName(FilePath("/a.b/Export.txt"), "ics").Bytes(), "/a.b/Export.ics");
    EXPECT_EQ(ExportFileName(FilePath("/a.b/Export"), "ics").Bytes(), "/a.b/Export.ics");
    EXPECT_EQ(ExportFileName(FilePath("/a/Termine 12.03.2000"), "ics").Bytes(),
              "/a/Termine 12.ics");
    EXPECT_STREQ(ExportExtension(TExportFormat::Ics), "ics");
    EXPECT_STREQ(ExportExtension(TExportFormat::Dif), "dif");
}

// A fixed stamp lets the whole output be compared octet by octet.
const std::string kStamp = "20261215T100000Z";

// Records of DATUM (text), BETREFF, ORT; the second is deleted, the fourth has no real date.
std::string writeTable(const TempDir& dir) {
    DbfFixture dbf;
    // Under this code page F6 is ö, DF is ß and 80 is €, which the export has to turn into UTF-8.
    dbf.languageDriver = 0x57; // CP1252
    dbf.fields = {{"DATUM", 'C', 19}, {"BETREFF", 'C', 40}, {"ORT", 'C', 30}};
    dbf.AddRecord({"24.12.1999", "Weihnachtsfeier", "K\xF6ln"});
    dbf.AddRecord({"01.01.2000", "gel\xF6scht", ""}, true);
    // The date carries a time that must be dropped, and the texts a comma and a semicolon that
    // must be escaped. The literal is split after DF because the following e is a hex digit and
    // would join the escape.
    dbf.AddRecord({"07.03.1998 10:00:00", "Zahnarzt, Dr. Berg",
                   "Stra\xDF"
                   "e 5; Hof"});
    dbf.AddRecord({"", "ohne Datum", ""});
    // A leap day for the special yearly rule, with an empty ORT to show what an empty column adds
    // to the text.
    dbf.AddRecord({"29.02.2000", "Schalttag \x80", ""});
    const TestPath path = dir.File("termine.dbf");
    dbf.Write(path);
    return path;
}

// Builds the expected event. The summary has to be passed already escaped and short enough to need
// no folding. UID and source key come from TIcsSource itself, so this checks the layout, while the
// IcsUid tests check the identifiers.
std::string event(int record, const std::string& path, const std::string& date, bool yearly,
                  const std::string& summary) {
    // Characters 4 to 7 are month and day: "20000229" gives "0229". The rule is used below only
    // for a yearly export.
    const std::string rule = date.substr(4) == "0229"
                                 ? "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"
                                 : "RRULE:FREQ=YEARLY\r\n";
    const TIcsSource source(FilePath(path), "DATUM");
    return "BEGIN:VEVENT\r\nUID:" + source.Uid(record) + "\r\nX-VORNAXEL-SOURCE:" + source.Key() +
           "\r\nDTSTAMP:" + kStamp + "\r\nDTSTART;VALUE=DATE:" + date + "\r\n" +
           (yearly ? rule : "") + "SUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
}

class IcsTables : public testing::TestWithParam<bool> {};

TEST_P(IcsTables, OneAllDayEventPerRecordWithARealDate) {
    const bool yearly = GetParam();
    TempDir dir;
    const std::string path = writeTable(dir);
    TTable table;
    table.TableName = FilePath(path);
    table.Open();
    // DATUM, the first column, gives the day, and the others are joined with a blank to form the
    // text. An empty column still adds its blank, which is why the expected summary of record 5
    // ends in one.
    TExportOptions options{{"DATUM", "BETREFF", "ORT"}, yearly, false, TExportFormat::Ics};
    options.Stamp = kStamp;
    const TestPath out = dir.File("out.ics");
    const TExportCounts counts = ExportTable(table, options, out);
    // The three counts add up to the five records of writeTable: 1, 3 and 5 are exported, 2 is
    // deleted and 4 has no date.
    EXPECT_EQ(counts.Exported, 3);
    EXPECT_EQ(counts.DeletedSkipped, 1);
    EXPECT_EQ(counts.UndatedSkipped, 1);
    // Texts in UTF-8 whatever the code page option; record numbers count the deleted record.
    EXPECT_EQ(ReadFileBytes(out),
              IcsBegin() + event(1, path, "19991224", yearly, "Weihnachtsfeier K\xC3\xB6ln") +
                  event(3, path, "19980307", yearly,
                        "Zahnarzt\\, Dr. Berg Stra\xC3\x9F"
                        "e 5\\; Hof") +
                  event(5, path, "20000229", yearly, "Schalttag \xE2\x82\xAC ") + IcsEnd());
}

INSTANTIATE_TEST_SUITE_P(Yearly, IcsTables, testing::Bool(),
                         [](const auto& row) { return row.param ? "Yearly" : "Once"; });

TEST(IcsTables, ExportTableWritesTheCalendarWithAStampOfNow) {
    TempDir dir;
    TTable table;
    table.TableName = FilePath(writeTable(dir));
    table.Open();
    // No stamp is set here, so the export has to take the current time.
    TExportOptions options{{"DATUM", "BETREFF"}, false, false, TExportFormat::Ics};
    const TExportCounts counts = ExportTable(table, options, dir.File("x.ics"));
    EXPECT_EQ(counts.Exported, 3);
    const std::string bytes = ReadFileBytes(dir.File("x.ics"));
    // rfind with position 0 can match only at the very start, so this asks whether the file begins
    // with the text.
    EXPECT_EQ(bytes.rfind("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:", 0), 0u);
    // Compares only the eight digits of the day, as the seconds may move on between the export and
    // this line.
    EXPECT_NE(bytes.find("DTSTAMP:" + IcsStamp(std::time(nullptr)).substr(0, 8)),
              std::string::npos);
    // The closing line is 13 letters and signs plus CR LF, which makes 15 octets.
    EXPECT_EQ(bytes.substr(bytes.size() - 15), "END:VCALENDAR\r\n");
}

TEST(IcsTables, MissingColumnWritesNothing) {
    TempDir dir;
    TTable table;
    table.TableName = FilePath(writeTable(dir));
    table.Open();
    TExportOptions options{{"DATUM", "NOPE"}, false, false, TExportFormat::Ics};
    // The unknown column NOPE has to fail the whole export, and no empty or half-written calendar
    // may be left behind.
    EXPECT_THROW(ExportTable(table, options, dir.File("x.ics")), EDatabaseError);
    EXPECT_FALSE(FileExists(dir.File("x.ics")));
}

} // namespace
