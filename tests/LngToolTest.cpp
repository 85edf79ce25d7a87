#include "LngTool.h"
#include "LTrans.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
TStringList linesOf(std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* l : lines)
        list.Add(l);
    return list;
}
std::vector<std::string> kinds(const std::vector<TLngProblem>& problems) {
    std::vector<std::string> out;
    for (const auto& p : problems)
        out.push_back(std::to_string(p.Line) + " " + p.Kind);
    return out;
}
} // namespace

TEST(LngTool, CheckListsWhatATranslatorMustLookAt) {
    const std::string longLine = "~LONG=" + std::string(256, 'x');
    TStringList lines = linesOf({"~OK=OK", "~A=", "~B=~B", "~C=~c", "", "NOTILDE=x", "~ok=again"});
    lines.Add(longLine);
    EXPECT_EQ(kinds(CheckLanguageLines(lines)),
              (std::vector<std::string>{"2 missing translation", "3 missing translation",
                                        "5 missing translation", "6 key without \"~\"",
                                        "7 duplicate key (first in line 1)",
                                        "8 value over 255 characters"}));
    EXPECT_TRUE(CheckLanguageLines(linesOf({"~OK=OK", "~FILE=&Datei"})).empty());
}

TEST(LngTool, JoinDropsCommentsAndScramblesAndRoundTripsThroughFiles) {
    TempDir dir;
    dir.Write("a.049", "# comment\r\n~OK=Gut\r\n\r\n");
    dir.Write("b.049", "~FILE=&Datei \xFC\n");
    ASSERT_EQ(RunLngTool({"join", "-o", dir.File("out.049"), dir.File("a.049"), dir.File("b.049")}),
              0);
    EXPECT_EQ(dir.Read("out.049"),
              ScrambleLine("~OK=Gut") + "\r\n" + ScrambleLine("~FILE=&Datei \xFC") + "\r\n");
    ASSERT_EQ(RunLngTool({"descramble", dir.File("out.049"), dir.File("plain")}), 0);
    EXPECT_EQ(dir.Read("plain"), "~OK=Gut\r\n~FILE=&Datei \xFC\r\n");
    ASSERT_EQ(RunLngTool({"scramble", dir.File("plain"), dir.File("again")}), 0);
    EXPECT_EQ(dir.Read("again"), dir.Read("out.049"));
    EXPECT_EQ(RunLngTool({"check", dir.File("out.049")}), 0);
    EXPECT_EQ(RunLngTool({"check", dir.File("plain"), "--plain"}), 0);
    dir.Write("bad", "~X=\r\n");
    EXPECT_EQ(RunLngTool({"check", dir.File("bad"), "--plain"}), 1);
    EXPECT_EQ(RunLngTool({"check", dir.File("missing")}), 2);
    EXPECT_EQ(RunLngTool({"bogus"}), 2);
}

TEST(LngTool, DiffFindsKeysOfOnlyOneLanguage) {
    const TStringList de = linesOf({"~OK=Gut", "~FILE=Datei", "~ONLY_DE=x"});
    const TStringList en = linesOf({"~ok=Fine", "~FILE=File", "~ONLY_EN=y"});
    EXPECT_EQ(KeysMissingIn(de, en), std::vector<std::string>{"~ONLY_DE"});
    EXPECT_EQ(KeysMissingIn(en, de), std::vector<std::string>{"~ONLY_EN"});
}

// File names as Linux has them, absolute and relative to the current folder: the bytes given
// are the file, never a converted form (an "ä" once came out as "Ã¤").
class LngToolNames : public testing::TestWithParam<const char*> {};

TEST_P(LngToolNames, ReadAndWriteTheNamedFiles) {
    TempDir dir;
    const std::string name = GetParam();
    dir.Write(name + ".txt", "~OK=Gut\r\n");
    ASSERT_EQ(RunLngTool({"scramble", dir.File(name + ".txt"), dir.File(name + ".049")}), 0);
    EXPECT_EQ(dir.Read(name + ".049"), ScrambleLine("~OK=Gut") + "\r\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const int relative = RunLngTool({"descramble", name + ".049", "copy " + name});
    std::filesystem::current_path(before);
    ASSERT_EQ(relative, 0);
    EXPECT_EQ(dir.Read("copy " + name), "~OK=Gut\r\n");
    EXPECT_EQ(RunLngTool({"check", dir.File(name + ".049")}), 0);
}

INSTANTIATE_TEST_SUITE_P(LngTool, LngToolNames,
                         testing::Values("plain", "\xC3\x9C" "bersetzung", "Ausgabe-\xC3\xA4",
                                         "\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xD0\x94\xD0\xBE\xD0\xBC",
                                         "\xE6\x97\xA5\xE6\x9C\xAC", "M\xFCller", "a b, \"c\""));
