#include "SysUtils.h"
#include "StringList.h"
#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(SysUtils, FileExtensions) {
    EXPECT_EQ(ChangeFileExt("/opt/x/setup", ".ini"), "/opt/x/setup.ini");
    EXPECT_EQ(ChangeFileExt("/opt/x/vornaxel.049", ".044"), "/opt/x/vornaxel.044");
    EXPECT_EQ(ChangeFileExt("/opt/x.d/prog", ".049"), "/opt/x.d/prog.049");
    EXPECT_EQ(ExtractFileExt("/opt/x/vornaxel.049"), ".049");
    EXPECT_EQ(ExtractFileExt("/opt/x.d/prog"), "");
    EXPECT_EQ(ExtractFileExt("/a/prog."), ".");
    EXPECT_EQ(ExtractFilePath("/opt/x/prog"), "/opt/x/");
    EXPECT_EQ(ExtractFileName("/opt/x/prog"), "prog");
    EXPECT_EQ(ExtractFilePath("prog"), "");
}

TEST(SysUtils, FileAndDirectoryTests) {
    TempDir dir;
    dir.Write("f", "x");
    EXPECT_TRUE(FileExists(dir.File("f")));
    EXPECT_FALSE(FileExists(dir.Path()));
    EXPECT_FALSE(FileExists(dir.File("g")));
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    EXPECT_FALSE(DirectoryExists(dir.File("f")));
}

TEST(SysUtils, ProgramFileNameCanBeSetForTests) {
    const std::string real = ProgramFileName();
    EXPECT_FALSE(real.empty());
    SetProgramFileName("/tmp/prog");
    EXPECT_EQ(ProgramFileName(), "/tmp/prog");
    SetProgramFileName("");
    EXPECT_EQ(ProgramFileName(), real);
}

TEST(SysUtils, StrToInt) {
    EXPECT_EQ(StrToInt("2"), 2);
    EXPECT_EQ(StrToInt(" -15"), -15);
    EXPECT_EQ(StrToInt("+7"), 7);
    for (const char* bad : {"", " ", "2x", "x", "2 ", "99999999999", "-"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
}

TEST(SysUtils, FileNamesAreCp1252AndReachTheFileSystemAsUtf8) {
    TempDir dir;
    const std::string ansi = dir.File("\xDC"
                                      "bersicht.049");
    WriteFileBytes(dir.Path() + "/\xC3\x9C"
                                "bersicht.049",
                   "x");
    EXPECT_TRUE(FileExists(ansi));
    EXPECT_EQ(NativePath(ansi), dir.Path() + "/\xC3\x9C"
                                             "bersicht.049");
    EXPECT_EQ(AnsiPath(NativePath(ansi)), ansi);
    TStringList lines;
    lines.LoadFromFile(ansi);
    EXPECT_EQ(lines.Count(), 1);
}

TEST(SysUtils, FindFileIgnoringCasePrefersTheExactSpellingAndTheFirstName) {
    TempDir dir;
    dir.Write("HELP049.HTML", "a");
    dir.Write("help049.html", "b");
    dir.Write("Table.DBT", "c");
    dir.Write("\xC3\x84nderung.FPT", "d"); // "Ä" as the file system writes it
    std::filesystem::create_directory(dir.File("folder.dbt"));
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), {"help049.html"}), dir.File("help049.html"));
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), {"Help049.Html"}), dir.File("HELP049.HTML"));
    EXPECT_EQ(FindFileIgnoringCase(dir.Path() + "/", {"missing", "table.dbt"}),
              dir.File("Table.DBT"));
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), {"\xE4nderung.fpt"}), dir.File("\xC4nderung.FPT"));
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), {"FOLDER.DBT"}), "");
    EXPECT_EQ(FindFileIgnoringCase(dir.File("nowhere"), {"x"}), "");
}
