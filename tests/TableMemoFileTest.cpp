// A dBASE table whose memo file is missing or cut short: refused with the memo file's name and
// the first record whose memo is lost, never read with silently empty memos; a salvaging read
// gives the memos that are there and counts the others.
#include "DbfFixture.h"
#include "Table.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

struct MemoCase {
    const char* name;
    DbfMemoFixture::Format format;
    unsigned char version;
    const char* extension; // of the memo file the dialect writes
    // How much of the memo file is kept: -1 none (missing), else that many bytes.
    int keep;
    long long lost;      // memo values that cannot be read
    long long firstLost; // their first record (0: none)
};

void PrintTo(const MemoCase& c, std::ostream* os) {
    *os << c.name;
}

// Records: 1 "Erster Text", 2 without a memo, 3 a deleted one, 4 "Zweiter Text", 5 a long text
// that fills several blocks of the file's end.
const std::string kLong(1500, 'x');

class MemoFiles : public testing::TestWithParam<MemoCase> {};

TEST_P(MemoFiles, MissingOrCutRefusedNamingFileAndRecord) {
    const MemoCase& c = GetParam();
    TempDir dir;
    DbfMemoFixture memo(c.format);
    DbfFixture dbf;
    dbf.version = c.version;
    dbf.fields = {{"NOTIZ", 'M', 10}, {"NR", 'N', 3}};
    dbf.AddRecord({DbfMemoRef(memo.Add("Erster Text")), DbfNumber("1", 3)});
    dbf.AddRecord({"", DbfNumber("2", 3)});
    dbf.AddRecord({DbfMemoRef(memo.Add("Gel\xF6scht")), DbfNumber("3", 3)}, true);
    dbf.AddRecord({DbfMemoRef(memo.Add("Zweiter Text")), DbfNumber("4", 3)});
    dbf.AddRecord({DbfMemoRef(memo.Add(kLong)), DbfNumber("5", 3)});
    dbf.Write(dir.File("notizen.dbf"));
    const std::string memoName = std::string("notizen") + c.extension;
    if (c.keep >= 0)
        dir.Write(memoName, memo.Bytes().substr(0, static_cast<size_t>(c.keep)));
    const bool whole = c.keep >= static_cast<int>(memo.Bytes().size());

    TTable table;
    table.TableName = dir.File("notizen.dbf");
    if (c.lost == 0) {
        table.Open();
    } else {
        try {
            table.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDamagedTable& e) {
            EXPECT_NE(e.Message().find(memoName), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("record " + std::to_string(c.firstLost)), std::string::npos)
                << e.Message();
            EXPECT_NE(e.Message().find(c.keep < 0 ? "missing" : "cut short"), std::string::npos)
                << e.Message();
        }
        EXPECT_FALSE(table.Active());
        table.Salvage = true;
        table.Open();
    }
    EXPECT_EQ(table.LostMemos(), c.lost);
    EXPECT_EQ(table.FirstLostMemo(), c.firstLost);
    std::vector<std::string> memos;
    for (; !table.Eof(); table.Next())
        memos.push_back(table.FieldByName("NOTIZ").AsString());
    ASSERT_EQ(memos.size(), 4u);
    EXPECT_EQ(memos[1], "");
    if (c.keep < 0) {
        EXPECT_EQ(memos[0], "");
        return;
    }
    EXPECT_EQ(memos[0], "Erster Text");
    if (whole)
        EXPECT_EQ(memos[3], kLong);
    else
        EXPECT_NE(memos[3], kLong);
}

// The memo file of each dialect: 512-byte blocks (dBASE III, dBASE IV) or 64 (FoxPro). Cut
// inside the long last memo, or before the second memo.
INSTANTIATE_TEST_SUITE_P(
    TableMemo, MemoFiles,
    testing::Values(
        MemoCase{"DBase3Whole", DbfMemoFixture::Format::DBase3, 0x83, ".dbt", 1 << 20, 0, 0},
        MemoCase{"DBase3Missing", DbfMemoFixture::Format::DBase3, 0x83, ".dbt", -1, 3, 1},
        MemoCase{"DBase3CutInLastMemo", DbfMemoFixture::Format::DBase3, 0x83, ".dbt", 2600, 1, 5},
        MemoCase{"DBase4Missing", DbfMemoFixture::Format::DBase4, 0x8B, ".dbt", -1, 3, 1},
        MemoCase{"DBase4CutInLastMemo", DbfMemoFixture::Format::DBase4, 0x8B, ".dbt", 2600, 1, 5},
        MemoCase{"DBase4CutBeforeSecond", DbfMemoFixture::Format::DBase4, 0x8B, ".dbt", 1100, 2, 4},
        MemoCase{"FoxProMissing", DbfMemoFixture::Format::FoxPro, 0xF5, ".fpt", -1, 3, 1},
        MemoCase{"FoxProCutInLastMemo", DbfMemoFixture::Format::FoxPro, 0xF5, ".fpt", 1000, 1, 5},
        MemoCase{"FoxProWhole", DbfMemoFixture::Format::FoxPro, 0xF5, ".fpt", 1 << 20, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// A table whose records refer to no memo needs no memo file.
TEST(TableMemo, NoMemoReferredNoMemoFileNeeded) {
    TempDir dir;
    DbfFixture dbf;
    dbf.version = 0x83;
    dbf.fields = {{"NOTIZ", 'M', 10}, {"NR", 'N', 3}};
    dbf.AddRecord({"", DbfNumber("1", 3)});
    dbf.AddRecord({DbfMemoRef(0), DbfNumber("2", 3)});
    dbf.Write(dir.File("leer.dbf"));
    TTable table;
    table.TableName = dir.File("leer.dbf");
    table.Open();
    EXPECT_EQ(table.LostMemos(), 0);
    EXPECT_EQ(table.FieldByName("NOTIZ").AsString(), "");
}

} // namespace
