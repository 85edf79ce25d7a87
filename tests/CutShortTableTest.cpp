// A dBASE table cut short by someone else while it is open: the reader stops with a
// damaged-table error at the first record that is no longer whole, and every record before it
// reads as it was written.
#include "DbfFixture.h"
#include "TableFiles.h"
#include "TableReader.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr int kRecords = 20000;

std::string text(int i) {
    return "Termin " + std::to_string(i);
}

struct Table {
    std::string path;
    std::uint64_t header = 0;
    std::uint64_t record = 0;
    std::uint64_t size = 0;
};

Table writeTable(const TempDir& dir) {
    DbfFixture dbf;
    dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 20}};
    for (int i = 0; i < kRecords; ++i)
        dbf.AddRecord({DbfDate(2000, 1, 1), text(i)});
    Table t;
    t.path = dir.File("t.dbf");
    dbf.Write(t.path);
    t.header = static_cast<std::uint64_t>(dbf.HeaderLength());
    t.record = static_cast<std::uint64_t>(dbf.RecordLength());
    t.size = t.header + t.record * kRecords + 1; // with the end-of-file mark
    return t;
}

// Reads records from the first on until the reader fails; how many read right.
int readUntilFailure(TTableReader& reader, bool& failed) {
    int read = 0;
    failed = false;
    std::string value;
    try {
        for (bool more = reader.First(); more; more = reader.Next()) {
            reader.FieldText(1, value);
            EXPECT_EQ(value, text(read)) << "record " << read;
            if (value != text(read))
                return read;
            ++read;
        }
    } catch (const EDatabaseError& e) {
        failed = true;
        EXPECT_NE(std::string(e.Message()).find("shorter"), std::string::npos) << e.Message();
    }
    return read;
}

struct CutCase {
    const char* name;
    // The file's new size from the table's layout.
    std::uint64_t (*size)(const Table&);
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class CutWhileOpen : public testing::TestWithParam<CutCase> {};

TEST_P(CutWhileOpen, StopsAtTheFirstRecordNoLongerWhole) {
    TempDir dir;
    const Table t = writeTable(dir);
    auto reader = OpenTableFile(FilePath(t.path));
    const std::uint64_t cut = GetParam().size(t);
    ASSERT_EQ(::truncate(t.path.c_str(), static_cast<off_t>(cut)), 0);
    const std::uint64_t whole = cut < t.header ? 0 : (cut - t.header) / t.record;
    for (int pass = 0; pass < 2; ++pass) { // a second pass from the first record: the same
        bool failed = false;
        const int read = readUntilFailure(*reader, failed);
        EXPECT_TRUE(failed);
        EXPECT_EQ(static_cast<std::uint64_t>(read), whole);
    }
}

const std::uint64_t kPage = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));

INSTANTIATE_TEST_SUITE_P(
    Tables, CutWhileOpen,
    testing::Values(
        CutCase{"Half", [](const Table& table) { return table.size / 2; }},
        CutCase{"AtAPageBoundary",
                [](const Table& table) { return table.size / 2 / kPage * kPage; }},
        CutCase{"OneByteIntoARecord",
                [](const Table& table) { return table.header + table.record * 7000 + 1; }},
        CutCase{"InTheLastPage", [](const Table& table) { return table.size - table.record - 5; }},
        CutCase{"LastRecordShortByOne", [](const Table& table) { return table.size - 2; }},
        CutCase{"AllRecords", [](const Table& table) { return table.header; }}),
    [](const testing::TestParamInfo<CutCase>& row) { return row.param.name; });

TEST(CutWhileOpen, AWholeTableReadsToTheEnd) {
    TempDir dir;
    const Table t = writeTable(dir);
    auto reader = OpenTableFile(FilePath(t.path));
    bool failed = true;
    EXPECT_EQ(readUntilFailure(*reader, failed), kRecords);
    EXPECT_FALSE(failed);
}

} // namespace
