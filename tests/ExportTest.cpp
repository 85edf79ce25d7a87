// The export file: the date rule (with the two-digit-year window), the text field and its code
// page, the line bytes, the ".dif" name rule, and whole exports of dBASE and Paradox tables with
// their failures.
#include "Export.h"
#include "CodePage.h"
#include "DbfFixture.h"
#include "ExportFormats.h"
#include "FileSizeLimit.h"
#include "ParadoxFixture.h"
#include "SysUtils.h"
#include "Table.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One row of the date test: the column text as the table gives it and the date the export must
// write for it. The expected texts pin down odd inputs too, so a change to the rule shows here
// first.
struct DateCase {
    // Becomes part of the test's name through the lambda at the instantiation, so it must be
    // unique within the suite and hold only letters, digits and underscores, as GoogleTest
    // demands.
    const char* name;
    std::string text;
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportDates : public testing::TestWithParam<DateCase> {};

// ExportDate is called directly, without a table or a file, so a failure here lies in the date
// rule itself.
TEST_P(ExportDates, FollowTheRule) {
    EXPECT_EQ(ExportDate(GetParam().text), GetParam().expected);
}

// The rule picks characters by position and puts its own dots between them: 1-2, 4-5, then the
// year. "24/12-1999" gives "24", "12" and "1999". With ten characters the year is 7-10, so
// "1999-12-24" gives "19", "9-" and "2-24". In the fallback the year is "19" plus characters 7-8:
// "1.2.2003" gives "1.", ".2" and "1903". Positions past the end add nothing, which is why an
// empty text still leaves "..19".
INSTANTIATE_TEST_SUITE_P(Cases, ExportDates,
                         testing::Values(
                             // Ten characters keep their four-digit year.
                             DateCase{"FourDigitYear", "24.12.1999", "24.12.1999"},
                             DateCase{"FourDigitYear2000", "05.01.2000", "05.01.2000"},
                             DateCase{"OtherSeparators", "24/12-1999", "24.12.1999"},
                             DateCase{"TenCharactersByPosition", "1999-12-24", "19.9-.2-24"},
                             // Two-digit years by the window 1930-2029.
                             DateCase{"TwoDigit98", "07.03.98", "07.03.1998"},
                             DateCase{"TwoDigit03", "05.01.03", "05.01.2003"},
                             DateCase{"TwoDigit00", "01.01.00", "01.01.2000"},
                             DateCase{"TwoDigit29", "31.12.29", "31.12.2029"},
                             DateCase{"TwoDigit30", "01.01.30", "01.01.1930"},
                             DateCase{"TwoDigitSlashes", "05/01/03", "05.01.2003"},
                             // Everything else: "19" and characters 7 and 8.
                             DateCase{"Empty", "", "..19"},
                             DateCase{"NoLeadingZeros", "1.2.1999", "1...1.1999"},
                             DateCase{"NoLeadingZerosNewYear", "1.2.2003", "1...2.1903"},
                             DateCase{"SixCharacters", "1.2.99", "1...9.19"},
                             DateCase{"NineCharacters", "5.01.2003", "5..1..1900"},
                             DateCase{"LettersInTheYear", "05.01.ab", "05.01.19ab"},
                             DateCase{"OneCharacter", "7", "7..19"},
                             // A full date with a time keeps its date.
                             DateCase{"Timestamp", "05.01.2003 10:30:00", "05.01.2003"},
                             DateCase{"TimestampText", "07.03.1998 10:00:00", "07.03.1998"},
                             DateCase{"FoxProTimestamp", "02.01.2000 03:04:05", "02.01.2000"},
                             DateCase{"TimestampNoSeconds", "24.12.1999 18:00", "24.12.1999"},
                             // Not a full date and a time: the rule above.
                             DateCase{"TimeWithoutBlank", "07.03.1998T10:00:00", "07.03.1919"},
                             DateCase{"ShortYearAndTime", "07.03.98 10:00:00", "07.03.1998"},
                             DateCase{"DateAndWord", "07.03.1998 abends", "07.03.1919"},
                             DateCase{"LettersInTheDate", "0a.03.1998 10:00:00", "0a.03.1919"}),
                         [](const auto& row) { return std::string(row.param.name); });

// A line through the writer, in a buffer of exactly the room it asks for (the sanitizer catches
// a line that takes more).
std::string exportLine(std::string_view date, bool yearly, std::string_view text,
                       const std::string_view* second = nullptr, bool ansi = true) {
    // The room is worked out from the texts alone, not from the date, so it has to cover the
    // longest form a date can take. A second text must be passed here as well as to the writer, or
    // its bytes and the joining blank would lack room.
    std::vector<char> buffer(ExportLineRoom(text, second));
    char* end = WriteExportLine(buffer.data(), date, yearly, text, second, ansi);
    // The line may be shorter than the buffer, for example with the date "..19" or a CR LF that
    // became one blank, so the returned end marks the line and not the buffer's size.
    return std::string(buffer.data(), end);
}

// The line of an empty date with this text field.
std::string lineWithText(const std::string& field) {
    // Matches exportLine called with an empty date and yearly false: the date field is "..19" and
    // the middle field is empty. The field is inserted as it stands, so callers pass the bytes
    // expected after conversion.
    return "\"..19\",\"\",\"" + field + "\"\r\n";
}

// A text through the writer in a buffer of exactly its size.
std::string oemText(std::string_view text) {
    // The text's own size is enough because each character becomes one byte and a CR LF pair
    // shrinks to one; a conversion to longer replacements would break this.
    std::vector<char> buffer(text.size());
    char* end = WriteExportText(buffer.data(), text, false);
    return std::string(buffer.data(), end);
}

// The same text goes through WriteExportText alone and through a whole line, so a conversion that
// works in one path but is not passed on in the other is noticed.
TEST(ExportText, ConvertsToCodePage850UnlessAnsi) {
    // ü ä ö ß Ä Ö Ü in CP1252 and in code page 850.
    const std::string ansi = "\xFC\xE4\xF6\xDF\xC4\xD6\xDC";
    // Byte for byte the counterpart of the string above: 0xFC becomes 0x81, 0xE4 becomes 0x84, and
    // so on in the same order.
    const std::string oem = "\x81\x84\x94\xE1\x8E\x99\x9A";
    EXPECT_EQ(oemText(ansi), oem);
    EXPECT_EQ(exportLine("", false, ansi, nullptr, false), lineWithText(oem));
    EXPECT_EQ(exportLine("", false, ansi, nullptr, true), lineWithText(ansi));
    const std::string second = "M\xFC"
                               "nchen";
    const std::string_view secondView = second;
    // Both texts have to be converted, not only the first; the blank between them comes from the
    // writer and is in neither input.
    EXPECT_EQ(exportLine("", false, ansi, &secondView, false), lineWithText(oem + " M\x81nchen"));
    EXPECT_EQ(exportLine("", false, ansi, &secondView, true), lineWithText(ansi + " " + second));
}

TEST(ExportText, ConvertsTheWholeOfALongText) {
    // Every byte needs converting and the length is far beyond one eight-byte step, so a
    // conversion that stops early or works through a limited buffer would leave 0xFC bytes behind.
    const std::string longText(1000, '\xFC');
    EXPECT_EQ(oemText(longText), std::string(1000, '\x81'));
}

// What the .dif file writes otherwise than the table has it is counted: the look-alikes code
// page 850 has for typographic characters, "?" for what it lacks; a line break is a blank (one
// record, one line) and is not counted; quotes a conversion makes are written as the table's are.
struct ChangedCase {
    // Used as the test's name, like the name in DateCase.
    const char* name;
    std::string text; // CP1252
    bool ansi;
    std::string written;
    // The count expected for this text alone. It counts characters replaced by something else, not
    // umlauts that merely have another byte in code page 850.
    long long changed;
};

class ExportChanged : public testing::TestWithParam<ChangedCase> {};

TEST_P(ExportChanged, CountedAndOneLine) {
    const ChangedCase& c = GetParam();
    // Sized by the input, since no replacement is longer than what it replaces: the ellipsis
    // becomes a single dot, not three.
    std::vector<char> buffer(c.text.size());
    // The counter is an optional last argument; the helpers above leave it out and must get the
    // same bytes.
    long long changed = 0;
    char* end = WriteExportText(buffer.data(), c.text, c.ansi, &changed);
    EXPECT_EQ(std::string(buffer.data(), end), c.written);
    EXPECT_EQ(changed, c.changed);
}

// In EuroCaronEllipsis three characters turn into "E", "S" and ".", so 3 is counted; in
// GermanQuotes the opening and closing quotes both become a plain quote, so 2. Line breaks become
// blanks with ansi set too, and "\r\n\r\n" is two breaks and hence two blanks. The literal "a\x81"
// "b" is split because a hex escape takes in every hex digit that follows, and b is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportChanged,
    testing::Values(ChangedCase{"Umlauts", "M\xFCller \xC4pfel", false, "M\x81ller \x8Epfel", 0},
                    ChangedCase{"EuroCaronEllipsis", "\x80 \x8A \x85", false, "E S .", 3},
                    ChangedCase{"GermanQuotes", "\x84Hallo\x93", false, "\"Hallo\"", 2},
                    ChangedCase{"UndefinedIn1252",
                                "a\x81"
                                "b",
                                false, "a?b", 1},
                    ChangedCase{"AnsiKeepsThem", "\x80 \x84x\x93", true, "\x80 \x84x\x93", 0},
                    ChangedCase{"MemoLines", "Zeile 1\r\nZeile 2\nZeile 3\rEnde", false,
                                "Zeile 1 Zeile 2 Zeile 3 Ende", 0},
                    ChangedCase{"MemoLinesAnsi", "a\r\n\r\nb", true, "a  b", 0},
                    ChangedCase{"EmptyLines", "\n", false, " ", 0}),
    [](const auto& row) { return std::string(row.param.name); });

// The expected text is built one character at a time with AnsiToOem, so the fast path is held
// against a slow one that knows nothing of words.
TEST(ExportText, EveryLengthAndByteAsTheCodePageSaysAndNothingBeyond) {
    // The conversion goes eight bytes at a time: every length around the word size, every
    // alignment, all 256 byte values, and guard bytes behind the text that must stay.
    std::mt19937 random(850);
    // Lengths 0 to 40 cover the empty text, texts below one word, and up to five whole words with
    // each possible remainder. The offset moves the start of the output, not of the input.
    for (size_t length = 0; length <= 40; ++length)
        for (size_t align = 0; align < 8; ++align) {
            std::string text(length, '\0');
            // Three draws in four are plain ASCII and the fourth is any byte, so words without a
            // byte to convert occur as well as mixed ones. The generator's seed is fixed, so a
            // failing text comes back on the next run.
            for (char& c : text)
                c = static_cast<char>(random() % 4 ? random() % 128 : random() % 256);
            // A line break (CR LF, CR or LF) is one blank.
            std::string expected;
            for (size_t i = 0; i < text.size(); ++i) {
                // The bound is checked before the next character is read: a CR at the very end is
                // a break of its own.
                const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
                expected += text[i] == '\r' || text[i] == '\n' ? std::string(" ")
                                                               : AnsiToOem(std::string(1, text[i]));
                // Steps over the LF of a pair, so that "a\r\nb" is expected as "a b", three bytes
                // from four.
                i += crlf ? 1 : 0;
            }
            // Laid out as the offset, the text's full length and eight guard bytes, all filled
            // with "#" so that a stray write is visible.
            std::string out(align + length + 8, '#');
            char* end = WriteExportText(out.data() + align, text, false);
            // When CR LF pairs shrink the text, the returned end has to move back with them;
            // callers go on writing from it.
            ASSERT_EQ(end, out.data() + align + expected.size());
            ASSERT_EQ(out.substr(align, expected.size()), expected) << "length " << length;
            // Everything outside the result must still be "#", including the bytes freed by
            // shrinking. With offset 3 and "a\r\nb" the buffer has 15 bytes, the result takes 3,
            // and 3 + 4 - 3 + 8 = 12 marks remain. A word-wide store that spills past the returned
            // end therefore fails.
            ASSERT_EQ(out.substr(0, align) + out.substr(align + expected.size()),
                      std::string(align + length - expected.size() + 8, '#'));
        }
}

// The blank depends on whether a second text is passed at all, not on what it holds: a null
// pointer gives none, a pointer to an empty view gives one.
TEST(ExportText, JoinsTwoTextsWithOneBlankAlsoWhenOneIsEmpty) {
    const std::string empty;
    const std::string text = "Zahnarzt";
    const std::string_view emptyView = empty;
    const std::string_view textView = text;
    EXPECT_EQ(exportLine("", false, text, &emptyView, false), lineWithText("Zahnarzt "));
    EXPECT_EQ(exportLine("", false, empty, &textView, false), lineWithText(" Zahnarzt"));
    // Two empty texts still leave the joining blank, so the field is one blank and not empty.
    EXPECT_EQ(exportLine("", false, empty, &emptyView, true), lineWithText(" "));
}

// One whole line: what goes in and the exact bytes expected, closing CR LF included.
struct LineCase {
    const char* name;
    std::string date;
    // Chooses the middle field: "J" when true, an empty pair of quotes when false.
    bool yearly;
    std::string text;
    std::string expected;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportLines : public testing::TestWithParam<LineCase> {};

TEST_P(ExportLines, AreByteForByte) {
    const LineCase& c = GetParam();
    // exportLine's defaults apply here, so there is no second text and no code page conversion.
    EXPECT_EQ(exportLine(c.date, c.yearly, c.text), c.expected);
}

// Quotes and commas inside a text are neither doubled nor escaped. Doubling them would change the
// format and break QuotesAndCommasStay.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportLines,
    testing::Values(LineCase{"Yearly", "24.12.1999", true, "Weihnachtsfeier",
                             "\"24.12.1999\",\"J\",\"Weihnachtsfeier\"\r\n"},
                    LineCase{"NotYearly", "07.03.98", false, "Zahnarzt Dr. Berg",
                             "\"07.03.1998\",\"\",\"Zahnarzt Dr. Berg\"\r\n"},
                    LineCase{"QuotesAndCommasStay", "01.02.2000", false,
                             "Er sagt \"ja\", sie \"nein\"",
                             "\"01.02.2000\",\"\",\"Er sagt \"ja\", sie \"nein\"\"\r\n"},
                    // One record, one line: a line break in a text is a blank.
                    LineCase{"LineBreakIsABlank", "01.02.2000", false, "a\r\nb",
                             "\"01.02.2000\",\"\",\"a b\"\r\n"},
                    LineCase{"EmptyDateAndText", "", false, "", "\"..19\",\"\",\"\"\r\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// A file name as chosen by the user and the name the export is to be written under.
struct NameCase {
    const char* name;
    std::string chosen;
    std::string expected;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class DifNames : public testing::TestWithParam<NameCase> {};

TEST_P(DifNames, FollowTheRule) {
    EXPECT_EQ(DifFileName(FilePath(GetParam().chosen)), GetParam().expected);
}

// The name is cut at the first dot after the last slash and ".dif" is added: "Termine 12.03.2000"
// keeps only "Termine 12". Dots in folders do not count, so "/home/Daten.alt/Export" is not cut at
// all, and a name without a dot simply gets the extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, DifNames,
    testing::Values(
        NameCase{"Txt", "/home/u/Export.txt", "/home/u/Export.dif"},
        NameCase{"Dif", "/home/u/Export.dif", "/home/u/Export.dif"},
        NameCase{"NoExtension", "/home/u/Export", "/home/u/Export.dif"},
        NameCase{"TrailingDot", "/home/u/Export.", "/home/u/Export.dif"},
        NameCase{"FirstDotOfTheName", "/home/u/Termine 12.03.2000", "/home/u/Termine 12.dif"},
        NameCase{"DotInAFolder", "/home/Daten.alt/Export", "/home/Daten.alt/Export.dif"},
        NameCase{"DotsInFolderAndName", "/a.b/c.d.e", "/a.b/c.dif"},
        NameCase{"NoFolder", "Export.txt", "Export.dif"},
        NameCase{"NoFolderNoDot", "Export", "Export.dif"}),
    [](const auto& row) { return std::string(row.param.name); });

// A dBASE table with a text column holding date texts, so that every date form can be tried.
std::string writeDbf(const TempDir& dir, const std::vector<std::vector<std::string>>& rows) {
    DbfFixture dbf;
    // Has to agree with the tests' literals, whose umlauts are CP1252 bytes; another driver would
    // have the table read them differently.
    dbf.languageDriver = 0x57; // CP1252
    // Rows give their four values in this order. DATUM is a text column ten wide, just enough for
    // a date with a four-digit year, while TAG is a true date field for the tests that need one.
    dbf.fields = {{"DATUM", 'C', 10}, {"BETREFF", 'C', 40}, {"ORT", 'C', 30}, {"TAG", 'D', 8}};
    for (const auto& row : rows)
        dbf.AddRecord(row);
    // The name is fixed, so a second call in the same folder writes over the first table; close a
    // table opened on it beforehand.
    const TestPath path = dir.File("termine.dbf");
    dbf.Write(path);
    return path;
}

// Opens a table by its full path, taking the folder as the database. Read-only is set before Open,
// as the export only needs to read.
void open(TTable& table, const std::string& path) {
    table.DatabaseName = ExtractFilePath(FilePath(path));
    table.TableName = FilePath(path);
    table.ReadOnly = true;
    table.Open();
}

TEST(ExportTable, WritesTheExamplesOfTheFormat) {
    TempDir dir;
    TTable table;
    open(table, writeDbf(dir, {{"24.12.1999", "Weihnachtsfeier", "", DbfDate(1999, 12, 24)},
                               {"07.03.98", "Zahnarzt", "Dr. Berg", DbfDate(1998, 3, 7)}}));
    const TestPath out = dir.File("out.dif");
    // The options are the columns (date first, then one or two texts), then yearly, then ansi. The
    // result's Exported is the number of records written.
    EXPECT_EQ(ExportTable(table, {{"DATUM", "BETREFF"}, true, false}, out).Exported, 2);
    EXPECT_EQ(ReadFileBytes(out), "\"24.12.1999\",\"J\",\"Weihnachtsfeier\"\r\n"
                                  "\"07.03.1998\",\"J\",\"Zahnarzt\"\r\n");
    // The same table and the same output file again without reopening: the export has to start at
    // the first record by itself and replace the earlier file. With a third column an empty ORT
    // still leaves the joining blank, hence "Weihnachtsfeier " in the first line.
    EXPECT_EQ(ExportTable(table, {{"DATUM", "BETREFF", "ORT"}, false, false}, out).Exported, 2);
    EXPECT_EQ(ReadFileBytes(out), "\"24.12.1999\",\"\",\"Weihnachtsfeier \"\r\n"
                                  "\"07.03.1998\",\"\",\"Zahnarzt Dr. Berg\"\r\n");
    // A date field gives its four-digit year; an empty one "..19".
    table.Close();
    open(table, writeDbf(dir, {{"", "a", "", DbfDate(2003, 1, 5)}, {"", "b", "", ""}}));
    EXPECT_EQ(ExportTable(table, {{"TAG", "BETREFF"}, false, true}, out).Exported, 2);
    EXPECT_EQ(ReadFileBytes(out), "\"05.01.2003\",\"\",\"a\"\r\n\"..19\",\"\",\"b\"\r\n");
}

TEST(ExportTable, VisualFoxProTimestampKeepsItsDate) {
    TempDir dir;
    DbfFixture dbf;
    // Marks the file as Visual FoxPro, the dBASE variant that has the eight-byte date and time
    // field of type T used below.
    dbf.version = 0x30;
    dbf.fields = {{"ZEIT", 'T', 8}, {"BETREFF", 'C', 10}};
    dbf.AddRecord({VfpDateTime(2000, 1, 2, 3, 4, 5), "Termin"});
    dbf.AddRecord({VfpDateTime(1998, 3, 7, 10, 0, 0), "Arzt"});
    dbf.Write(dir.File("vfp.dbf"));
    TTable table;
    open(table, dir.File("vfp.dbf"));
    const TestPath out = dir.File("out.dif");
    // The field's text carries a time after the date, so this goes through the date rule's
    // timestamp case and only the first ten characters reach the file.
    EXPECT_EQ(ExportTable(table, {{"ZEIT", "BETREFF"}, false, true}, out).Exported, 2);
    EXPECT_EQ(ReadFileBytes(out), "\"02.01.2000\",\"\",\"Termin\"\r\n"
                                  "\"07.03.1998\",\"\",\"Arzt\"\r\n");
}

TEST(ExportTable, ConvertsTextsOfBothColumnsButNeverTheDate) {
    TempDir dir;
    TTable table;
    // Ten characters with dots at 3 and 6, so the date rule hands them back unchanged. Every other
    // byte would differ in code page 850, which shows at once if the date were converted too.
    const std::string date = "\xFC\xFC.\xE4\xE4.\xF6\xDF\xF6\xDF";
    // "Gr\xFC\xDF" and "e" are separate literals because e is a hex digit and would otherwise
    // become part of the escape.
    open(table, writeDbf(dir, {{date,
                                "Gr\xFC\xDF"
                                "e",
                                "K\xF6ln", ""}}));
    const TestPath out = dir.File("out");
    ExportTable(table, {{"DATUM", "BETREFF", "ORT"}, false, false}, out);
    EXPECT_EQ(ReadFileBytes(out), "\"" + date +
                                      "\",\"\",\"Gr\x81\xE1"
                                      "e K\x94ln\"\r\n");
    // With ansi set the same record keeps its CP1252 bytes, the joining blank included.
    ExportTable(table, {{"DATUM", "BETREFF", "ORT"}, false, true}, out);
    EXPECT_EQ(ReadFileBytes(out), "\"" + date +
                                      "\",\"\",\"Gr\xFC\xDF"
                                      "e K\xF6ln\"\r\n");
}

TEST(ExportTable, ParadoxTableAndLongMemoTexts) {
    TempDir dir;
    ParadoxMbFixture mb;
    ParadoxFixture px;
    // A four-byte date and a memo field with 20 bytes in the record itself; the whole memo lies in
    // the .mb file.
    px.fields = {{"Datum", 0x02, 4}, {"Notiz", 0x0C, 20}};
    // 602 characters, far more than the field's 20 bytes, so the text must come from the .mb file.
    // The quote and comma in the middle show that a long text is not cut or escaped there either.
    const std::string memo = std::string(300, '\xFC') + "\"," + std::string(300, '\xDF');
    // AddSingle puts the memo into the .mb fixture and its result goes into the record's field, so
    // both files have to be written from these same two fixtures.
    px.AddRecord({PxDate(2000, 2, 29), PxBlobField(memo, 20, mb.AddSingle(memo))});
    px.AddRecord({PxEmpty(4), PxBlobField("", 20, 0)});
    px.Write(dir.File("t.db"));
    // Shares its base name with t.db and lies beside it.
    mb.Write(dir.File("t.mb"));
    TTable table;
    open(table, dir.File("t.db"));
    const TestPath out = dir.File("t.dif");
    // The columns are asked for in another case than the table's "Datum" and "Notiz", so names
    // must be found regardless of case.
    EXPECT_EQ(ExportTable(table, {{"datum", "NOTIZ"}, true, false}, out).Exported, 2);
    EXPECT_EQ(ReadFileBytes(out), "\"29.02.2000\",\"J\",\"" + std::string(300, '\x81') + "\"," +
                                      std::string(300, '\xE1') + "\"\r\n\"..19\",\"J\",\"\"\r\n");
}

TEST(ExportTable, EmptyTableGivesAnEmptyFile) {
    TempDir dir;
    TTable table;
    open(table, writeDbf(dir, {}));
    const TestPath out = dir.File("out.dif");
    // An earlier file is there so that the test tells an emptied file from one that was never
    // touched: an export of no records still succeeds and replaces it.
    dir.Write("out.dif", "old contents");
    EXPECT_EQ(ExportTable(table, {{"DATUM", "BETREFF"}, false, false}, out).Exported, 0);
    EXPECT_EQ(ReadFileBytes(out), "");
}

TEST(ExportTable, MissingColumnIsFoundBeforeAnythingIsWritten) {
    TempDir dir;
    TTable table;
    open(table, writeDbf(dir, {{"24.12.1999", "a", "b", ""}}));
    const TestPath out = dir.File("out.dif");
    dir.Write("out.dif", "old contents");
    // Columns are looked up before the output is opened, so a wrong name costs the user nothing.
    EXPECT_THROW(ExportTable(table, {{"DATUM", "NOPE"}, false, false}, out), EDatabaseError);
    EXPECT_EQ(ReadFileBytes(out), "old contents");
    // The optional third column is checked just as early; were it looked up only at the first
    // record, new.dif would already exist.
    EXPECT_THROW(
        ExportTable(table, {{"DATUM", "BETREFF", "NOPE"}, false, false}, dir.File("new.dif")),
        EDatabaseError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.dif")));
}

TEST(ExportTable, ClosedTableFailsWithoutAFile) {
    TempDir dir;
    TTable table;
    // The table was never opened, and the failure is the table's EDatabaseError, not a file error.
    EXPECT_THROW(ExportTable(table, {{"DATUM", "BETREFF"}, false, false}, dir.File("x.dif")),
                 EDatabaseError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.dif")));
}

// A full disk (a file-size limit stands in, which binds root too) and a pipe under the export's
// name: the earlier export stays byte for byte, the message names the file and the reason.
TEST(ExportTable, FailedWriteKeepsAnEarlierExport) {
    TempDir dir;
    std::vector<std::vector<std::string>> rows;
    // Each line takes about 31 bytes, so 5000 of them come to roughly 150,000, well past the limit
    // of 8192 set below. The table itself is written before the limit applies.
    for (int i = 0; i < 5000; ++i)
        rows.push_back({"01.01.2000", "Termin " + std::to_string(i), "", ""});
    TTable table;
    open(table, writeDbf(dir, rows));
    dir.Write("out.dif", "earlier export\r\n");
    // The outcome travels back as a number: 3 for the expected message, 4 for an EInOutError with
    // another text, 0 if the export did not fail at all.
    const int status = RunWithFileSizeLimit(8192, [&] {
        try {
            ExportTable(table, {{"DATUM", "BETREFF"}, false, false}, dir.File("out.dif"));
        } catch (const EInOutError& e) {
            return std::string(e.what()).find("out.dif\nFile too large") != std::string::npos ? 3
                                                                                              : 4;
        }
        return 0;
    });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(dir.Read("out.dif"), "earlier export\r\n");
    // A pipe has no reader here, so the export has to refuse it rather than wait on it.
    ASSERT_EQ(::mkfifo(dir.File("pipe.dif").c_str(), 0644), 0);
    EXPECT_THROW(ExportTable(table, {{"DATUM", "BETREFF"}, false, false}, dir.File("pipe.dif")),
                 EInOutError);
    // The pipe must still be a pipe: putting a finished file in its place would destroy it.
    EXPECT_TRUE(std::filesystem::is_fifo(dir.File("pipe.dif")));
}

TEST(ExportTable, UnwritableFileFailsWithoutWriting) {
    TempDir dir;
    TTable table;
    open(table, writeDbf(dir, {{"24.12.1999", "a", "b", ""}}));
    // The folder "no" does not exist, so the file cannot be created.
    EXPECT_THROW(ExportTable(table, {{"DATUM", "BETREFF"}, false, false}, dir.File("no/x.dif")),
                 EInOutError);
    // A full medium: the failure shows when the lines reach it.
    if (std::filesystem::exists("/dev/full")) {
        // Linux offers this device, on which every write fails for lack of space, so the error
        // arises on writing. Systems without it skip the check.
        EXPECT_THROW(
            ExportTable(table, {{"DATUM", "BETREFF"}, false, false}, FilePath("/dev/full")),
            EInOutError);
    }
}

TEST(ExportTable, FailureWhileReadingKeepsTheLinesWritten) {
    TempDir dir;
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 20000; ++i)
        rows.push_back({"01.01.2000", "Termin " + std::to_string(i), "", ""});
    // Kept because the file is cut by its path later, behind the open table's back.
    const std::string path = writeDbf(dir, rows);
    TTable table;
    open(table, path);
    // The table loses its second half while it is open.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(std::filesystem::file_size(path) / 2)),
              0);
    const TestPath out = dir.File("out.dif");
    dir.Write("earlier.dif", "earlier");
    // With an earlier file under the name, a failed read leaves that file as it was and the
    // partial lines are not put in its place.
    EXPECT_THROW(ExportTable(table, {{"DATUM", "BETREFF"}, false, false}, dir.File("earlier.dif")),
                 EDatabaseError);
    EXPECT_EQ(dir.Read("earlier.dif"), "earlier");
    open(table, path);
    EXPECT_THROW(ExportTable(table, {{"DATUM", "BETREFF"}, false, false}, out), EDatabaseError);
    // Where no file was, the lines written so far stay.
    const std::string written = ReadFileBytes(out);
    ASSERT_FALSE(written.empty());
    // Whole lines only, each the line of its record.
    size_t lines = 0;
    // Counts lines while walking the file, and the count is also the record number, so a missing,
    // repeated or swapped line fails.
    for (size_t at = 0; at < written.size(); ++lines) {
        const std::string expected =
            exportLine("01.01.2000", false, "Termin " + std::to_string(lines));
        // If the last line were torn, compare would see fewer characters than expected and fail,
        // so the position never runs past the end.
        ASSERT_EQ(written.compare(at, expected.size(), expected), 0) << "line " << lines;
        at += expected.size();
    }
    // The upper bound follows from the cut: half the file holds the header plus a little under
    // half of the 20000 records, so fewer than 10000 can be read. The lower bound makes sure that
    // a good part of the readable records was written before the failure.
    EXPECT_GT(lines, 1000u);
    EXPECT_LT(lines, 10000u);
}

TEST(ExportTable, NeedsTwoOrThreeColumns) {
    TempDir dir;
    TTable table;
    open(table, writeDbf(dir, {{"24.12.1999", "a", "b", ""}}));
    // One column lacks the text and four are one too many. The test asks only for the base class
    // Exception, so the exact type is left open.
    EXPECT_THROW(ExportTable(table, {{"DATUM"}, false, false}, dir.File("x.dif")), Exception);
    EXPECT_THROW(
        ExportTable(table, {{"DATUM", "BETREFF", "ORT", "TAG"}, false, false}, dir.File("x.dif")),
        Exception);
    EXPECT_FALSE(FileExists(dir.File("x.dif")));
}

} // namespace

namespace {

struct ProgressCase {
    const char* name;
    TExportFormat format;
    // Counted from 1: with 2, the second call answers false.
    int cancelAtCall; // 0: never
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportProgress : public testing::TestWithParam<ProgressCase> {};

// The callback hears of the records done out of the header's count, deleted ones included; a
// false answer fails the export with EExportCancelled and keeps an earlier file as it was.
TEST_P(ExportProgress, ReportsAndCancels) {
    const ProgressCase& c = GetParam();
    TempDir dir;
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 10000; ++i)
        rows.push_back({"01.01.2000", "Termin " + std::to_string(i), "", ""});
    TTable table;
    open(table, writeDbf(dir, rows));
    dir.Write("out.dif", "earlier");
    std::vector<std::pair<long long, long long>> calls;
    const auto progress = [&](long long done, long long total) {
        calls.emplace_back(done, total);
        // The call is recorded before the comparison, so the size is at least 1 and a cancelAtCall
        // of 0 can never match.
        return static_cast<int>(calls.size()) != c.cancelAtCall;
    };
    // The format is the fourth option; the tests above leave it out and get the .dif lines.
    TExportOptions options{{"DATUM", "BETREFF"}, false, false, c.format};
    if (c.cancelAtCall) {
        EXPECT_THROW(ExportTable(table, options, dir.File("out.dif"), progress), EExportCancelled);
        EXPECT_EQ(dir.Read("out.dif"), "earlier");
        // After a false answer the callback must not be called again.
        EXPECT_EQ(static_cast<int>(calls.size()), c.cancelAtCall);
    } else {
        EXPECT_EQ(ExportTable(table, options, dir.File("out.dif"), progress).Exported, 10000);
        EXPECT_NE(dir.Read("out.dif"), "earlier");
        // Every kProgressRecords records, from the first.
        ASSERT_EQ(calls.size(), size_t(3));
        // Call i reports i times kProgressRecords as done, the first one 0, and the total stays
        // 10000 throughout.
        for (size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(calls[i],
                      std::make_pair(static_cast<long long>(i) * kProgressRecords, 10000LL));
    }
}

// Cancelling at call 1 stops the export with no record done, the later ones after some have been
// processed. Both formats run through the same checks, so each must report at the same steps and
// keep the earlier file.
INSTANTIATE_TEST_SUITE_P(Cases, ExportProgress,
                         testing::Values(ProgressCase{"DifToTheEnd", TExportFormat::Dif, 0},
                                         ProgressCase{"DifCancelledAtOnce", TExportFormat::Dif, 1},
                                         ProgressCase{"DifCancelledLater", TExportFormat::Dif, 2},
                                         ProgressCase{"IcsToTheEnd", TExportFormat::Ics, 0},
                                         ProgressCase{"IcsCancelledLater", TExportFormat::Ics, 3}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
