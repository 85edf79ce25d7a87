/*
 * Pins down how the string list reads and writes text files, sorts, and guards its indexes.
 * Loading splits on CR LF, lone CR and lone LF alike, while saving writes CR LF only, so a file
 * can change its line breaks on the way through. Bytes above 0x7F must pass through both
 * unchanged, and file errors surface as EInOutError.
 */
#include "StringList.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

struct LineBreakCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

void PrintTo(const LineBreakCase& c, std::ostream* os) {
    *os << c.name;
}

class StringListLoad : public ::testing::TestWithParam<LineBreakCase> {};

TEST_P(StringListLoad, SplitsOnEveryKindOfLineBreak) {
    TempDir dir;
    dir.Write("f.txt", GetParam().bytes);
    TStringList list;
    // This line must be gone afterwards: loading replaces the content instead of appending to it.
    list.Add("old");
    list.LoadFromFile(dir.File("f.txt"));
    EXPECT_EQ(list.Lines(), GetParam().lines);
}

// In mixed_and_empty the lone LF after CR LF ends an empty line, as does the second CR after "b",
// and "c" counts without a break. A final break opens no further line, so "\r\n" gives one empty
// line.
INSTANTIATE_TEST_SUITE_P(
    Breaks, StringListLoad,
    ::testing::Values(LineBreakCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
                      LineBreakCase{"lone_cr", "a\rb\r", {"a", "b"}},
                      LineBreakCase{"lone_lf", "a\nb", {"a", "b"}},
                      LineBreakCase{"mixed_and_empty", "a\r\n\nb\r\rc", {"a", "", "b", "", "c"}},
                      LineBreakCase{"empty_file", "", {}},
                      LineBreakCase{"only_break", "\r\n", {""}},
                      LineBreakCase{
                          "umlauts_kept", "\xE4\xF6\xFC=\xC4\r\n", {"\xE4\xF6\xFC=\xC4"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(StringList, SaveWritesCrLfAfterEveryLine) {
    TempDir dir;
    TStringList list;
    list.Add("x=1");
    list.Add("");
    list.Add("\xFC");
    list.SaveToFile(dir.File("out"));
    EXPECT_EQ(dir.Read("out"), "x=1\r\n\r\n\xFC\r\n");
}

TEST(StringList, LoadOfMissingFileAndSaveIntoMissingFolderRaise) {
    TempDir dir;
    TStringList list;
    EXPECT_THROW(list.LoadFromFile(dir.File("missing")), EInOutError);
    EXPECT_THROW(list.SaveToFile(dir.File("no/such/folder")), EInOutError);
}

TEST(StringList, IndexAccessAndVersionFollowChanges) {
    TStringList list;
    const auto v0 = list.Version();
    EXPECT_EQ(list.Add("a"), 0);
    EXPECT_EQ(list.Add("b"), 1);
    list.Put(1, "c");
    EXPECT_EQ(list.Get(1), "c");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_GT(list.Version(), v0);
    // With two entries the valid indexes are 0 and 1, so the count itself is already out of range.
    EXPECT_THROW(list.Get(2), Exception);
    EXPECT_THROW(list.Put(-1, "x"), Exception);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, SortIgnoresCaseOfAsciiAndCp1252Letters) {
    TStringList list;
    for (const char* s : {"b=2", "\xC4rger", "A=1", "\xE4pfel", "a=0", "C"})
        list.Add(s);
    // "a=0" goes before "A=1" because the folded texts first differ at the digit.
    list.Sort();
    // Case is folded before comparing; umlauts sort after the ASCII letters.
    EXPECT_EQ(list.Lines(),
              (std::vector<std::string>{"a=0", "A=1", "b=2", "C", "\xE4pfel", "\xC4rger"}));
    EXPECT_EQ(list.IndexOf("\xC4PFEL"), 4);
    EXPECT_EQ(list.IndexOf("nothing"), -1);
}
