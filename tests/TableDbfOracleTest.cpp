// The dBASE reader against independent readers and writers: shapelib writes and reads plain
// tables in several code pages; python3-dbf writes dBASE III, FoxPro 2 and Visual FoxPro tables
// with memo files and reads them back.
#include "DbfFixture.h"
#include "Table.h"
#include "TableTestUtil.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

// Names one code page for each side: codePageArg is what shapelib declares for the table,
// iconvName is what the test converts its texts with. Both must mean the same code page, because
// shapelib stores the bytes as it gets them.
struct ShapelibCase {
    const char* name;
    const char* codePageArg; // as DBFCreateEx takes it: "LDID/n" in the header, else a .cpg file
    const char* iconvName;   // the code page the texts are stored in
};

// gtest calls this to show the parameter of a failed case; without it the struct would be printed
// as raw bytes.
void PrintTo(const ShapelibCase& c, std::ostream* os) {
    *os << c.name;
}

class DbfShapelibOracle : public testing::TestWithParam<ShapelibCase> {};

// CP1252 texts with leading blanks, umlauts and sharp s; "" is written as an empty value.
const std::vector<std::string> kNames = {"  M\xFCller",
                                         "Stra\xDF"
                                         "e",
                                         "",
                                         "\xC4rger \xFC"
                                         "ber \xD6l",
                                         "Weihnachtsfeier",
                                         "Zahnarzt Dr. B\xE4r",
                                         "x"};

// Writes one table with shapelib, then reads it with ReadTableFile and again with shapelib and
// compares field by field. The names repeat every 7 records and the empty values every 5, so
// within 35 records each name is written beside both filled and empty fields.
TEST_P(DbfShapelibOracle, ValuesEqualWhatShapelibReads) {
    const ShapelibCase& c = GetParam();
    TempDir dir;
    const TestPath path = dir.File("oracle.dbf");
    {
        DBFHandle h = DBFCreateEx(path.c_str(), c.codePageArg);
        ASSERT_NE(h, nullptr);
        // DBFAddField returns the index of the new field, or -1 on failure. The asserts pin the
        // indexes 0 to 4 that the writes and reads below use as plain numbers.
        ASSERT_EQ(DBFAddField(h, "NAME", FTString, 30, 0), 0);
        ASSERT_EQ(DBFAddNativeFieldType(h, "DAY", 'D', 8, 0), 1);
        ASSERT_EQ(DBFAddField(h, "AMOUNT", FTDouble, 12, 3), 2);
        ASSERT_EQ(DBFAddField(h, "COUNT", FTInteger, 6, 0), 3);
        ASSERT_EQ(DBFAddField(h, "FLAG", FTLogical, 1, 0), 4);
        for (int r = 0; r < 60; ++r) {
            const std::string& name = kNames[static_cast<size_t>(r) % kNames.size()];
            if (name.empty())
                DBFWriteNULLAttribute(h, r, 0);
            else
                DBFWriteStringAttribute(h, r, 0, FromAnsi(name, c.iconvName).c_str());
            if (r % 5 == 1) {
                DBFWriteNULLAttribute(h, r, 1);
                DBFWriteNULLAttribute(h, r, 2);
                DBFWriteNULLAttribute(h, r, 3);
                DBFWriteNULLAttribute(h, r, 4);
            } else {
                // Room for eight digits and the closing zero. Record 58 gives year 1899 + 174,
                // month 1 + 10 and day 1 + 2, so "20731103". The day stays within 1 to 28 and so
                // exists in each month.
                char date[9];
                std::snprintf(date, sizeof date, "%04d%02d%02d", 1899 + r * 3, 1 + r % 12,
                              1 + r % 28);
                DBFWriteStringAttribute(h, r, 1, date);
                // Multiples of 1234.125 need at most three decimals, so the field rounds nothing:
                // record 0 holds -37023.750. Record 30 holds a real 0, which must stay distinct
                // from an empty value.
                DBFWriteDoubleAttribute(h, r, 2, (r - 30) * 1234.125);
                // Record 0 gives -30 * 997 = -29910, six characters, which fills the field's whole
                // width.
                DBFWriteIntegerAttribute(h, r, 3, (r - 30) * 997);
                DBFWriteLogicalAttribute(h, r, 4, r % 2 ? 'T' : 'F');
            }
            if (r % 7 == 3)
                DBFMarkRecordDeleted(h, r, 1);
        }
        // shapelib writes the last record and the final record count on closing, so this must come
        // before the file is read back.
        DBFClose(h);
    }

    std::vector<std::string> names;
    const auto rows = ReadTableFile(path, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"NAME", "DAY", "AMOUNT", "COUNT", "FLAG"}));

    DBFHandle h = DBFOpen(path.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    // Index into our rows, which leave out deleted records. It advances only for live ones, so the
    // two counters drift apart: record 3 is deleted, and record 4 is compared with row 3.
    size_t row = 0;
    for (int r = 0; r < DBFGetRecordCount(h); ++r) {
        if (DBFIsRecordDeleted(h, r))
            continue;
        ASSERT_LT(row, rows.size());
        const auto& ours = rows[row++];
        SCOPED_TRACE("record " + std::to_string(r));
        // shapelib strips leading blanks from texts; the raw record shows what is stored.
        const std::string oracleName = ToAnsi(DBFReadStringAttribute(h, r, 0), c.iconvName);
        // For an empty or blank text find_first_not_of gives npos, and the minimum turns that into
        // the text's length, so substr yields "" instead of throwing.
        const std::string stripped =
            ours[0].substr(std::min(ours[0].find_first_not_of(' '), ours[0].size()));
        EXPECT_EQ(stripped, oracleName);
        // The first byte of a raw record is its deletion mark; NAME follows in the next 30 bytes.
        // The length is given because no zero ends a field there.
        const std::string raw(DBFReadTuple(h, r) + 1, 30);
        // Trailing blanks are padding and are cut before comparing. If the field is all blanks,
        // npos + 1 wraps to 0 and the result is empty.
        EXPECT_EQ(ours[0], ToAnsi(raw.substr(0, raw.find_last_not_of(' ') + 1), c.iconvName));

        if (DBFIsAttributeNULL(h, r, 1))
            EXPECT_EQ(ours[1], "");
        else
            EXPECT_EQ(ours[1], DottedDate(DBFReadStringAttribute(h, r, 1)));
        // AMOUNT and COUNT are compared as numbers, since the two readers may write the same value
        // with different digits; the form of our text is checked separately.
        for (int f : {2, 3}) {
            if (DBFIsAttributeNULL(h, r, f)) {
                EXPECT_EQ(ours[static_cast<size_t>(f)], "");
            } else {
                EXPECT_TRUE(IsNumberForm(ours[static_cast<size_t>(f)]))
                    << ours[static_cast<size_t>(f)];
                EXPECT_DOUBLE_EQ(std::strtod(ours[static_cast<size_t>(f)].c_str(), nullptr),
                                 DBFReadDoubleAttribute(h, r, f));
            }
        }
        // Points into a buffer that shapelib reuses, so it must not be kept across the read of
        // another field.
        const char* flag = DBFReadStringAttribute(h, r, 4);
        EXPECT_EQ(ours[4], DBFIsAttributeNULL(h, r, 4) ? "" : flag[0] == 'T' ? "True" : "False");
    }
    EXPECT_EQ(row, rows.size());
    // Nine of the 60 records are deleted (r % 7 == 3), which leaves 51. The bound catches a run
    // that compared few records or none.
    EXPECT_GT(row, 40u);
    DBFClose(h);
}

// The German letters in kNames exist in each of these code pages, so converting them loses
// nothing. LDID/87 is language driver 0x57.
INSTANTIATE_TEST_SUITE_P(CodePages, DbfShapelibOracle,
                         testing::Values(ShapelibCase{"Ansi1252", "LDID/87", "CP1252"},
                                         ShapelibCase{"Oem850", "LDID/2", "CP850"},
                                         ShapelibCase{"Oem437", "LDID/1", "CP437"},
                                         ShapelibCase{"CpgFile850", "850", "CP850"},
                                         ShapelibCase{"CpgFileUtf8", "UTF-8", "UTF-8"},
                                         ShapelibCase{"CpgFileAnsi1250", "ANSI 1250", "CP1250"}),
                         [](const auto& row) { return std::string(row.param.name); });

// Tables written by python3-dbf into one folder, with what python3-dbf reads from them.
class DbfPythonOracle : public testing::Test {
protected:
    // The kind selects the comparison in check(): "num" by value, "text" without leading blanks,
    // anything else exactly.
    struct Value {
        std::string kind;
        std::string text; // CP1252
    };
    // table -> records -> field -> value
    using Records = std::vector<std::vector<std::pair<std::string, Value>>>;

    // Runs once before the suite's first test. It reports no failure itself: without python, or
    // when the script fails, expected_ stays empty and check() fails in each test.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        const std::string python = TABLES_PYTHON3_DBF;
        if (python.empty())
            return;
        const std::string command = python + " " + TABLES_FIXTURE_SCRIPT + " " + dir_->Path();
        if (std::system(command.c_str()) != 0)
            return;
        std::ifstream in(dir_->File("expected.txt"));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string table, record, field, kind, hex;
            std::getline(fields, table, '\t');
            std::getline(fields, record, '\t');
            std::getline(fields, field, '\t');
            std::getline(fields, kind, '\t');
            std::getline(fields, hex, '\t');
            std::string text;
            // Values come as hex, so tabs or line breaks inside a memo cannot split the line.
            // "4BF6" becomes the two bytes 4B and F6; an empty value leaves hex empty and the loop
            // does not run.
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            auto& records = expected_[table];
            const auto index = static_cast<size_t>(std::stoul(record));
            // Record numbers start at 0. A number that was skipped leaves an empty record, which
            // the field count in check() then rejects.
            if (records.size() <= index)
                records.resize(index + 1);
            records[index].push_back({field, Value{kind, text}});
        }
    }
    static void TearDownTestSuite() {
        dir_.reset();
        expected_.clear();
    }

    // The asserts leave only this function, not the calling test, so a test should do nothing
    // after the call that relies on its success.
    void check(const std::string& name) {
        ASSERT_FALSE(std::string(TABLES_PYTHON3_DBF).empty())
            << "python3 with python3-dbf is missing";
        ASSERT_TRUE(expected_.count(name)) << "python3-dbf wrote no " << name;
        const Records& records = expected_.at(name);
        std::vector<std::string> names;
        const auto rows = ReadTableFile(dir_->File(name + ".dbf"), &names);
        ASSERT_EQ(rows.size(), records.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), records[r].size());
            for (size_t f = 0; f < rows[r].size(); ++f) {
                const auto& [field, value] = records[r][f];
                const std::string& ours = rows[r][f];
                SCOPED_TRACE(name + " record " + std::to_string(r) + " " + field);
                EXPECT_EQ(names[f], field);
                if (value.kind == "num") {
                    EXPECT_TRUE(IsNumberForm(ours)) << ours;
                    const double want = std::strtod(value.text.c_str(), nullptr);
                    // The tolerance is relative: a value of 1000 may differ by 1e-12, and 0 must
                    // match exactly.
                    EXPECT_NEAR(std::strtod(ours.c_str(), nullptr), want, std::abs(want) * 1e-15);
                } else if (value.kind == "text") {
                    // python3-dbf strips leading blanks as shapelib does.
                    EXPECT_EQ(ours.substr(std::min(ours.find_first_not_of(' '), ours.size())),
                              value.text);
                } else {
                    EXPECT_EQ(ours, value.text) << value.kind;
                }
            }
        }
    }

    // Static because gtest makes a new fixture object for each test, while the folder and the
    // expected values are produced once.
    static std::unique_ptr<TempDir> dir_;
    static std::map<std::string, Records> expected_;
};

std::unique_ptr<TempDir> DbfPythonOracle::dir_;
std::map<std::string, DbfPythonOracle::Records> DbfPythonOracle::expected_;

TEST_F(DbfPythonOracle, DBase3WithDbtMemosInCodePage437) {
    check("db3");
}
TEST_F(DbfPythonOracle, DBase3InCodePage850) {
    check("db3_850");
}
TEST_F(DbfPythonOracle, DBase3InCodePage1252WithDeletedRecord) {
    check("db3_1252");
}
TEST_F(DbfPythonOracle, FoxPro2WithFptMemos) {
    check("fox");
}
TEST_F(DbfPythonOracle, VisualFoxProAllTypes) {
    check("vfp");
}

} // namespace
