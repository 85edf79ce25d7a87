// Tables in other scripts and code pages (tests/data/scripts, written by make_script_tables.py):
// field names and texts come out as the table wrote them in every format, names are matched
// exactly, the .dif export narrows to code page 1252 and counts what it could not keep; calendar
// UIDs per table, date column and record; salvage of damaged tables; a short last Paradox block.
#include "CsvExport.h"
#include "DbfFixture.h"
#include "Export.h"
#include "ExportFormats.h"
#include "IcsExport.h"
#include "ParadoxFixture.h"
#include "StringList.h"
#include "SysUtils.h"
#include "Table.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

const std::string kScripts = std::string(TESTS_DATA_DIR) + "/scripts";

// One table with what its exports must give. The names are spelled as in the table, while date and
// text may differ from them in case, as "день" does for "ДЕНЬ".
struct ScriptCase {
    const char* name;
    const char* table;
    const char* codePage;           // TTable::CodePage, "" for the table's own mark
    std::vector<std::string> names; // the field names, UTF-8
    std::string date, text;         // the columns exported (as a user types them)
    std::string firstText;          // the first record's text, UTF-8
    std::string difLine;            // the first .dif line (--ansi)
    // Counted over the whole export, not just the line above: the first line of kyrill866.dbf has
    // 11 replaced characters ("Юрий" 4, "Гагарин" 7), the whole export 24.
    long long replaced;             // characters the .dif export wrote as "?"
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by its name;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

class ScriptTables : public testing::TestWithParam<ScriptCase> {
protected:
    // The code page is set before Open, so that names and texts are decoded with it from the
    // start. An empty one leaves the choice to the table.
    void open(TTable& table) {
        const ScriptCase& c = GetParam();
        table.TableName = FilePath(kScripts + "/" + c.table);
        table.CodePage = c.codePage;
        table.Open();
    }
    TExportOptions options(TExportFormat format) {
        TExportOptions o;
        o.Columns = {GetParam().date, GetParam().text};
        // Set for every format, yet the .ics and .csv tests still expect UTF-8: narrowing is a
        // matter of the .dif export alone.
        o.Ansi = true;
        o.Format = format;
        o.Stamp = "20261216T000000Z";
        return o;
    }
};

TEST_P(ScriptTables, NamesAreTheTablesOwnAndMatchedExactly) {
    const ScriptCase& c = GetParam();
    TTable table;
    open(table);
    TStringList names;
    table.GetFieldNames(names);
    EXPECT_EQ(names.Lines(), c.names);
    for (int i = 0; i < table.FieldCount(); ++i)
        EXPECT_EQ(table.FindField(c.names[static_cast<size_t>(i)]), &table.Fields(i));
    EXPECT_EQ(table.FieldByName(c.text).AsString(), c.firstText);
    // A name of no field is refused with the list of the fields.
    try {
        table.FieldByName("????");
        FAIL() << "found";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find(table.FieldList()), std::string::npos) << e.Message();
    }
}

TEST_P(ScriptTables, DifIsCodePage1252WithTheLostCharactersCounted) {
    const ScriptCase& c = GetParam();
    TempDir dir;
    TTable table;
    open(table);
    const TExportCounts counts = ExportTable(table, options(TExportFormat::Dif), dir.File("x.dif"));
    const std::string dif = dir.Read("x.dif");
    // Takes the first line with its line break. Without any "\n", find gives npos, npos + 1 wraps
    // to 0 and the empty string fails the comparison.
    EXPECT_EQ(dif.substr(0, dif.find('\n') + 1), c.difLine);
    EXPECT_EQ(counts.Replaced, c.replaced);
}

TEST_P(ScriptTables, IcsAndCsvGetTheTextsInUnicode) {
    const ScriptCase& c = GetParam();
    TempDir dir;
    TTable table;
    open(table);
    ExportTable(table, options(TExportFormat::Ics), dir.File("x.ics"));
    // The line breaks on both sides make this a match of the whole SUMMARY line. The texts here
    // stay below the 75 octets at which iCalendar lines are folded, so they can be searched for in
    // one piece.
    EXPECT_NE(dir.Read("x.ics").find("\r\nSUMMARY:" + c.firstText + "\r\n"), std::string::npos)
        << dir.Read("x.ics");
    ExportTable(table, options(TExportFormat::Csv), dir.File("x.csv"));
    const std::string csv = dir.Read("x.csv");
    // Built from the fields' own names, not from the names asked for: a user who types "день"
    // still gets "ДЕНЬ" in the header.
    const std::string header = CsvField(table.FieldByName(c.date).FieldName()) + "," +
                               CsvField(table.FieldByName(c.text).FieldName()) + "\r\n";
    EXPECT_EQ(csv.substr(0, header.size()), header);
    // The text is the last of the two columns, so the comma before and the line break after it
    // enclose the whole field.
    EXPECT_NE(csv.find("," + CsvField(c.firstText) + "\r\n"), std::string::npos) << csv;
}

// unmarked850.dbf comes twice to show what the code page decides. As CP850, byte 0x81 is "ü" and
// leaves as 0xFC in the .dif. Read as 1252, where that byte is undefined, it becomes U+0081 (C2 81
// in UTF-8) and leaves as the same byte 0x81, so nothing counts as replaced.
INSTANTIATE_TEST_SUITE_P(
    Tables, ScriptTables,
    testing::Values(ScriptCase{"Cyrillic866",
                               "kyrill866.dbf",
                               "",
                               {"ДАТА", "ИМЯ", "ГОРОД"},
                               "ДАТА",
                               "ИМЯ",
                               "Юрий Гагарин",
                               "\"12.04.1961\",\"\",\"???? ???????\"\r\n",
                               24},
                    ScriptCase{"Cyrillic1251LowerCaseName",
                               "kyrill1251.dbf",
                               "",
                               {"ДЕНЬ", "СОБЫТИЕ"},
                               "день",
                               "событие",
                               "Встреча с друзьями",
                               "\"24.12.1999\",\"\",\"??????? ? ????????\"\r\n",
                               25},
                    ScriptCase{"Polish1250",
                               "polski1250.dbf",
                               "",
                               {"DATA", "TREŚĆ"},
                               "DATA",
                               "TREŚĆ",
                               "Zażółć gęślą jaźń",
                               "\"03.05.2001\",\"\",\"Za?\xF3?? g??l? ja??\"\r\n",
                               11},
                    ScriptCase{"Chinese936",
                               "zhongwen936.dbf",
                               "",
                               {"日期", "事件"},
                               "日期",
                               "事件",
                               "春节",
                               "\"10.02.2024\",\"\",\"??\"\r\n",
                               7},
                    ScriptCase{"Unmarked850GivenItsCodePage",
                               "unmarked850.dbf",
                               "CP850",
                               {"DATUM", "NAME"},
                               "DATUM",
                               "NAME",
                               "Erna Müller",
                               "\"16.08.1931\",\"\",\"Erna M\xFCller\"\r\n",
                               0},
                    ScriptCase{"Unmarked850ReadAs1252",
                               "unmarked850.dbf",
                               "",
                               {"DATUM", "NAME"},
                               "DATUM",
                               "NAME",
                               "Erna M\xC2\x81ller", // byte 0x81, undefined in 1252, kept as it was
                               "\"16.08.1931\",\"\",\"Erna M\x81ller\"\r\n",
                               0}),
    [](const auto& row) { return std::string(row.param.name); });

// Two fields whose names differ only in case: each is found by its own spelling, another
// spelling is ambiguous and refused with the list of the fields.
TEST(ScriptTablesNames, AmbiguousNameIsRefusedWithTheFieldList) {
    TempDir dir;
    DbfFixture dbf;
    dbf.languageDriver = 0x57;
    dbf.fields = {{"Datum", 'D', 8}, {"DATUM", 'D', 8}, {"Text", 'C', 10}};
    // The two dates differ, so the exported value tells which of the two fields was read:
    // 04.03.2001 can only come from "DATUM".
    dbf.AddRecord({DbfDate(2000, 1, 2), DbfDate(2001, 3, 4), "x"});
    dbf.Write(dir.File("t.dbf"));
    TTable table;
    table.TableName = FilePath(dir.File("t.dbf"));
    table.Open();
    EXPECT_EQ(table.FindField("Datum"), &table.Fields(0));
    EXPECT_EQ(table.FindField("DATUM"), &table.Fields(1));
    // nullptr alone does not tell an ambiguous name from an unknown one; MatchingFields does, with
    // 2 against 0. A single match that differs in case, as "text" for "Text", is not ambiguous.
    EXPECT_EQ(table.FindField("datum"), nullptr);
    EXPECT_EQ(table.MatchingFields("datum"), 2);
    EXPECT_EQ(table.MatchingFields("text"), 1);
    EXPECT_EQ(table.MatchingFields("Ort"), 0);
    try {
        table.FieldByName("datum");
        FAIL() << "found";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'datum' is ambiguous (fields: Datum, DATUM, Text)");
    }
    TExportOptions options{{"DATUM", "Text"}, false, false, TExportFormat::Csv};
    ExportTable(table, options, dir.File("x.csv"));
    EXPECT_EQ(dir.Read("x.csv"), "DATUM,Text\r\n04.03.2001,x\r\n");
}

// The UIDs of the events of one export.
std::vector<std::string> uids(const std::string& ics) {
    std::vector<std::string> found;
    // The leading line break ties the match to the start of a line, so "UID:" inside a text is not
    // taken. The iterator keeps a pointer to the regex, which therefore has to be a named object
    // that lives through the loop.
    const std::regex uid("\r\nUID:([^\r]*)\r\n");
    for (auto it = std::sregex_iterator(ics.begin(), ics.end(), uid); it != std::sregex_iterator();
         ++it)
        found.push_back((*it)[1]);
    return found;
}

// Exports familie.dbf or a copy of it with NAME as the text and returns the calendar. Each call
// has a folder of its own, so the .ics path differs between calls and two results can agree only
// if the events do not depend on it. With an empty calendarId the UIDs follow the table's
// location.
std::string exportIcs(const std::string& path, const std::string& date,
                      const std::string& calendarId = {}) {
    TempDir dir;
    TTable table;
    table.TableName = FilePath(path);
    table.Open();
    TExportOptions options{{date, "NAME"}, true, false, TExportFormat::Ics};
    options.CalendarId = calendarId;
    ExportTable(table, options, dir.File("x.ics"));
    return dir.Read("x.ics");
}

// Two date columns give two events of each record. A copy elsewhere is another table with
// events of its own; a pinned calendar id gives the same events wherever the table lies.
TEST(ScriptTablesUid, TwoDateColumnsGiveTwoEventsOfEachRecordAndAPinnedIdTheSameAnywhere) {
    const std::string table = kScripts + "/familie.dbf";
    const std::vector<std::string> births = uids(exportIcs(table, "GEBURT"));
    const std::vector<std::string> weddings = uids(exportIcs(table, "HOCHZEIT"));
    // The counts are asserted first: with an empty list the loops below would compare nothing and
    // pass.
    ASSERT_EQ(births.size(), 3u);
    ASSERT_EQ(weddings.size(), 2u); // the third record has no wedding day
    for (const std::string& b : births)
        for (const std::string& w : weddings)
            EXPECT_NE(b, w);
    TempDir moved;
    // Creates both levels, since copy_file does not make missing folders.
    std::filesystem::create_directories(moved.File("anderswo/tief"));
    const std::string copy = moved.File("anderswo/tief/familie.dbf");
    std::filesystem::copy_file(table, copy);
    const std::vector<std::string> copied = uids(exportIcs(copy, "GEBURT"));
    ASSERT_EQ(copied.size(), births.size());
    // Both exports list the events in record order, so equal positions stand for the same record.
    // With the same bytes in both files, the location is what sets the UIDs apart.
    for (size_t i = 0; i < copied.size(); ++i)
        EXPECT_NE(copied[i], births[i]);
    // With the id pinned, the whole lists must agree, order included, for either date column.
    EXPECT_EQ(uids(exportIcs(copy, "GEBURT", "familie")),
              uids(exportIcs(table, "GEBURT", "familie")));
    EXPECT_EQ(uids(exportIcs(copy, "HOCHZEIT", "familie")),
              uids(exportIcs(table, "HOCHZEIT", "familie")));
    // The pinned id has to take part in the UID: the same weddings exported without it, from the
    // original place, have other ones.
    EXPECT_NE(uids(exportIcs(copy, "HOCHZEIT", "familie")), weddings);
}

TEST(ScriptTablesIcs, MultiLineTextAndTheTwentyNinthOfFebruary) {
    const std::string ics = exportIcs(kScripts + "/familie.dbf", "GEBURT");
    // In a recurrence rule BYMONTHDAY=-1 means the last day of the month, so a birthday on 29
    // February falls on the 28th in common years. A rule with day 29 would give an event in leap
    // years alone.
    EXPECT_NE(
        ics.find("DTSTART;VALUE=DATE:19640229\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"
                 "SUMMARY:Anna Schmidt\r\n"),
        std::string::npos)
        << ics;
    // A text of several lines gives its first line as the summary and the whole as the
    // description, where the line break is written as a backslash and "n". A raw break there would
    // end the property.
    EXPECT_NE(ics.find("SUMMARY:Bernd Schmidt\r\nDESCRIPTION:Bernd Schmidt\\nGeschenk: Buch\r\n"),
              std::string::npos)
        << ics;
}

struct CsvCase {
    const char* name;
    std::string value;
    std::string field;
};

class CsvFields : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvFields, AreQuotedWhereRfc4180AsksForIt) {
    EXPECT_EQ(CsvField(GetParam().value), GetParam().field);
}

// A comma, a quote or a line break, even a lone "\n", calls for quotes, and quotes inside are
// doubled: der "Alte" becomes "der ""Alte""". Blanks at the ends neither call for quotes nor get
// trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, CsvFields,
                         testing::Values(CsvCase{"Plain", "Köln", "Köln"}, CsvCase{"Empty", "", ""},
                                         CsvCase{"Comma", "Berg, Dr.", "\"Berg, Dr.\""},
                                         CsvCase{"Quote", "der \"Alte\"", "\"der \"\"Alte\"\"\""},
                                         CsvCase{"LineBreak", "a\r\nb", "\"a\r\nb\""},
                                         CsvCase{"Lf", "a\nb", "\"a\nb\""},
                                         CsvCase{"Blanks", " a ", " a "}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ScriptTablesCsv, HeaderLineAndAllChosenColumns) {
    TempDir dir;
    TTable table;
    table.TableName = FilePath(kScripts + "/familie.dbf");
    table.Open();
    // The columns come out in the order chosen here. Clara Weiß has no wedding day, yet her record
    // is exported with an empty first field and counted, whereas the calendar export of HOCHZEIT
    // has no event for her.
    TExportOptions options{{"HOCHZEIT", "NAME", "GEBURT"}, false, false, TExportFormat::Csv};
    const TExportCounts counts = ExportTable(table, options, dir.File("x.csv"));
    EXPECT_EQ(counts.Exported, 3);
    EXPECT_EQ(dir.Read("x.csv"), "HOCHZEIT,NAME,GEBURT\r\n"
                                 "02.06.1990,Anna Schmidt,29.02.1964\r\n"
                                 "02.06.1990,\"Bernd Schmidt\r\nGeschenk: Buch\",03.10.1962\r\n"
                                 ",Clara Weiß,01.03.1992\r\n");
}

// A table the file holds only part of: refused, or with Salvage its whole records and the count
// of the lost ones.
struct SalvageCase {
    const char* name;
    long long cutTo; // bytes of familie.dbf kept (header 129, records of 57 bytes)
    long long records;
    long long lost;
    // Record numbers start at 1, so this is records + 1 in the cases below.
    long long firstLost;
};

void PrintTo(const SalvageCase& c, std::ostream* os) {
    *os << c.name;
}

// The export of a table as the converter makes it, with or without salvage.
TExportCounts exportCsv(const std::string& path, const std::vector<std::string>& columns,
                        bool salvage, const TempDir& dir) {
    // Opening and exporting are done in one call, so a refusal is caught by the caller's
    // EXPECT_THROW whichever of the two steps raises it. Salvage is set before Open, so it already
    // holds while the table is opened. The caller owns the folder and can read x.csv after the
    // return.
    TTable table;
    table.TableName = FilePath(path);
    table.Salvage = salvage;
    table.Open();
    TExportOptions options;
    options.Columns = columns;
    options.Format = TExportFormat::Csv;
    return ExportTable(table, options, dir.File("x.csv"));
}

class Salvage : public testing::TestWithParam<SalvageCase> {};

TEST_P(Salvage, ExportsTheIntactRecordsAndSaysWhatWasLost) {
    const SalvageCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("t.dbf");
    // The cut is made in place, so it is done on a copy and the shared table stays intact for the
    // other tests.
    std::filesystem::copy_file(kScripts + "/familie.dbf", path);
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(c.cutTo));
    // The same damaged file is first refused and then salvaged, so the Salvage flag is the one
    // thing that differs between the two calls.
    EXPECT_THROW(exportCsv(path, {"GEBURT", "NAME"}, false, dir), EDatabaseError);
    const TExportCounts counts = exportCsv(path, {"GEBURT", "NAME"}, true, dir);
    EXPECT_EQ(counts.Exported, c.records);
    EXPECT_EQ(counts.Lost, c.lost);
    EXPECT_EQ(counts.FirstLost, c.firstLost);
    // 13 is the length of "GEBURT,NAME" (11) and its line break (2). The header line is expected
    // even when no record is left, as in OnlyTheHeader.
    EXPECT_EQ(dir.Read("x.csv").substr(0, 13), "GEBURT,NAME\r\n");
}

// CutInHalf keeps 129 + 114 + 20 = 263 bytes: two whole records and 20 of the third's 57 bytes,
// which do not count as a record. The number lost comes from the three records the header still
// announces, so OnlyTheHeader loses all 3, beginning with number 1.
INSTANTIATE_TEST_SUITE_P(Cases, Salvage,
                         testing::Values(SalvageCase{"CutInHalf", 129 + 57 * 2 + 20, 2, 1, 3},
                                         SalvageCase{"CutAfterTheFirst", 129 + 57, 1, 2, 2},
                                         SalvageCase{"OnlyTheHeader", 129, 0, 3, 1}),
                         [](const auto& row) { return std::string(row.param.name); });

// 43 records of 44 bytes in blocks of 1 KiB (23 to a block): 23 in the first, 20 in the second.
ParadoxFixture paradoxTable(const std::string& path) {
    // A block begins with 6 bytes of its own, so (1024 - 6) / 44 gives the 23 whole records. The
    // fixture is returned because the callers need HeaderSize() to work out where to cut.
    ParadoxFixture px;
    px.blockKiB = 1;
    px.fields = {{"Datum", 0x02, 4}, {"Text", 0x01, 40}};
    // Months of 28 days keep every date valid. The last record, i = 42, gets month 1 + 42 / 28 = 2
    // and day 1 + 42 % 28 = 15, with the text "Termin 43".
    for (int i = 0; i < 43; ++i)
        px.AddRecord(
            {PxDate(2000, 1 + i / 28, 1 + i % 28), PxAlpha("Termin " + std::to_string(i + 1), 40)});
    px.Write(path);
    return px;
}

TEST(ParadoxShortLastBlock, IsReadWhole) {
    TempDir dir;
    const std::string path = dir.File("t.db");
    const ParadoxFixture px = paradoxTable(path);
    // Makes sure that the fixture wrote two full blocks. The shortened file ends 6 + 20 * 44 = 886
    // bytes into the second, so the resize really takes away 138 bytes of filling and no record.
    ASSERT_EQ(std::filesystem::file_size(path),
              static_cast<std::uintmax_t>(px.HeaderSize() + 2048));
    // The second block ends after its last record, as some programs leave it.
    std::filesystem::resize_file(path,
                                 static_cast<std::uintmax_t>(px.HeaderSize() + 1024 + 6 + 20 * 44));
    // Salvage is off: a short last block that holds all its records is not damage and must be read
    // without asking for it.
    const TExportCounts counts = exportCsv(path, {"Datum", "Text"}, false, dir);
    EXPECT_EQ(counts.Exported, 43);
    EXPECT_EQ(counts.Lost, 0);
    const std::string csv = dir.Read("x.csv");
    // The very last record, which ends exactly where the file now does.
    EXPECT_NE(csv.find("15.02.2000,Termin 43\r\n"), std::string::npos) << csv;
}

TEST(ParadoxCut, SalvageGivesTheWholeBlocks) {
    TempDir dir;
    const std::string path = dir.File("t.db");
    const ParadoxFixture px = paradoxTable(path);
    // Cut inside the second block's first record.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(px.HeaderSize() + 1024 + 20));
    EXPECT_THROW(exportCsv(path, {"Datum", "Text"}, false, dir), EDatabaseError);
    const TExportCounts counts = exportCsv(path, {"Datum", "Text"}, true, dir);
    // The first block gives its 23 records; the 20 of the second are lost, beginning with number
    // 24.
    EXPECT_EQ(counts.Exported, 23);
    EXPECT_EQ(counts.Lost, 20);
    EXPECT_EQ(counts.FirstLost, 24);
}

} // namespace
