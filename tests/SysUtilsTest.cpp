/*
 * Checks the path, file and number helpers against real files in temporary folders and against
 * plain path texts. The current folder and the program file name belong to the whole process, so
 * the tests that change them put them back at the end: the folder to "/", the name to the real
 * one. Names are treated as bytes throughout, and only ASCII letters are matched without regard to
 * case.
 */
#include "SysUtils.h"
#include "StringList.h"
#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(SysUtils, FileExtensions) {
    const auto p = [](const char* text) { return FilePath(text); };
    EXPECT_EQ(ChangeFileExt(p("/opt/x/setup"), ".ini"), "/opt/x/setup.ini");
    EXPECT_EQ(ChangeFileExt(p("/opt/x/vornaxel.049"), ".044"), "/opt/x/vornaxel.044");
    // The dot in the folder name "x.d" is no extension, so ".049" is appended to "prog" and
    // nothing is cut off.
    EXPECT_EQ(ChangeFileExt(p("/opt/x.d/prog"), ".049"), "/opt/x.d/prog.049");
    EXPECT_EQ(ChangeFileExt(p("/opt/\xD0\x94\xD0\xBE\xD0\xBC/v.049"), ".044"),
              "/opt/\xD0\x94\xD0\xBE\xD0\xBC/v.044");
    EXPECT_EQ(ExtractFileExt(p("/opt/x/vornaxel.049")), ".049");
    EXPECT_EQ(ExtractFileExt(p("/opt/x.d/prog")), "");
    EXPECT_EQ(ExtractFileExt(p("/a/prog.")), ".");
    // The folder keeps its closing slash, so folder and name joined as plain text give the whole
    // path again; a bare name has an empty folder.
    EXPECT_EQ(ExtractFilePath(p("/opt/x/prog")), "/opt/x/");
    EXPECT_EQ(ExtractFileName(p("/opt/x/prog")), "prog");
    EXPECT_EQ(ExtractFilePath(p("prog")), "");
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
    const FilePath real = ProgramFileName();
    EXPECT_FALSE(real.empty());
    SetProgramFileName(FilePath("/tmp/prog"));
    EXPECT_EQ(ProgramFileName(), "/tmp/prog");
    // An empty name drops the override, and the real name taken at the start must come back, or
    // later tests would see "/tmp/prog".
    SetProgramFileName(FilePath());
    EXPECT_EQ(ProgramFileName(), real);
}

TEST(SysUtils, StrToInt) {
    EXPECT_EQ(StrToInt("2"), 2);
    EXPECT_EQ(StrToInt(" -15"), -15);
    EXPECT_EQ(StrToInt("+7"), 7);
    // Blanks are accepted before the number but not after it. 99999999999 does not fit a 32-bit
    // int and must raise rather than wrap around.
    for (const char* bad : {"", " ", "2x", "x", "2 ", "99999999999", "-"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
}

// Names as Linux has them: the bytes reach the system unchanged, whatever they are.
class SysUtilsNames : public testing::TestWithParam<const char*> {};

TEST_P(SysUtilsNames, ReachTheFileSystemAsTheyAre) {
    TempDir dir;
    const std::string name = GetParam();
    std::filesystem::create_directory(std::filesystem::path(dir.File(name).c_str()));
    const TestPath file = dir.File(name + "/" + name + ".049");
    WriteFileBytes(file, "~KEY=Wert\r\n");
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(DirectoryExists(dir.File(name)));
    TStringList lines;
    lines.LoadFromFile(file);
    EXPECT_EQ(lines.Count(), 1);
    lines.Add("~MORE=x");
    lines.SaveToFile(file);
    EXPECT_EQ(ReadFileBytes(file), "~KEY=Wert\r\n~MORE=x\r\n");
    const TestPath folder = dir.File(name);
    // The checks below use relative names, so they mean nothing unless the change of folder
    // worked.
    ASSERT_TRUE(SetCurrentDir(folder));
    EXPECT_EQ(GetCurrentDir(), folder);
    // An empty folder means the current one, and the result is then the bare name with no folder
    // put in front.
    EXPECT_EQ(FindFileIgnoringCase(FilePath(), {name + ".049"}), name + ".049");
    EXPECT_EQ(AbsolutePath(FilePath(name + ".049")), file);
    ASSERT_TRUE(SetCurrentDir(FilePath("/")));
}

// Some of these names are not valid UTF-8, so any conversion on the way to the system would change
// or reject them. The cases are numbered by default, since such bytes cannot be part of a test
// name.
INSTANTIATE_TEST_SUITE_P(SysUtils, SysUtilsNames,
                         testing::Values("ascii", "M\xC3\xBCller", "\xC5\x81\xC3\xB3\x64\xC5\xBA",
                                         "\xD0\x94\xD0\xBE\xD0\xBC", "\xE6\x97\xA5\xE6\x9C\xAC",
                                         "M\xFCller", "\xC0\xAF", "a b, \"c\" 'd'"));

TEST(SysUtils, AbsolutePathIsTakenFromTheCurrentFolderOnce) {
    TempDir dir;
    std::filesystem::create_directories(std::filesystem::path(dir.File("a/b").c_str()));
    ASSERT_TRUE(SetCurrentDir(dir.Path()));
    // Only the folders were created; the file itself need not exist for its path to be made
    // absolute.
    EXPECT_EQ(AbsolutePath(FilePath("a/b/t.dbf")), dir.File("a/b/t.dbf"));
    EXPECT_EQ(AbsolutePath(FilePath("./a/../a/b/")), dir.File("a/b"));
    EXPECT_EQ(AbsolutePath(FilePath("/x//y/./z/..")), "/x/y");
    // Going up from the root stays at the root.
    EXPECT_EQ(AbsolutePath(FilePath("/..")), "/");
    EXPECT_EQ(AbsolutePath(FilePath("/")), "/");
    EXPECT_EQ(JoinPath(FilePath("/a/"), FilePath("b")), "/a/b");
    EXPECT_EQ(JoinPath(FilePath("/a"), FilePath("/abs")), "/abs");
    EXPECT_EQ(JoinPath(FilePath(), FilePath("b")), "b");
    ASSERT_TRUE(SetCurrentDir(FilePath("/")));
}

TEST(SysUtils, FindFileIgnoringCasePrefersTheExactSpellingAndTheFirstName) {
    TempDir dir;
    dir.Write("HELP049.HTML", "a");
    dir.Write("help049.html", "b");
    dir.Write("Table.DBT", "c");
    dir.Write("\xC3\x84nderung.FPT", "d"); // "Ä" in UTF-8: only ASCII letters fold
    std::filesystem::create_directory(dir.File("folder.dbt"));
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), {"help049.html"}), dir.File("help049.html"));
    // Neither spelling matches exactly, so the one first in byte order is expected ("H" is 0x48,
    // "h" is 0x68). The order in which a folder lists its files is not fixed and could not decide
    // this.
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), {"Help049.Html"}), dir.File("HELP049.HTML"));
    EXPECT_EQ(FindFileIgnoringCase(dir.Path() + "/", {"missing", "table.dbt"}),
              dir.File("Table.DBT"));
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), {"\xC3\x84nderung.fpt"}),
              dir.File("\xC3\x84nderung.FPT"));
    // A folder whose name matches is not a file and must not be returned.
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), {"FOLDER.DBT"}), "");
    EXPECT_EQ(FindFileIgnoringCase(dir.File("nowhere"), {"x"}), "");
}
