/*
 * Reads and writes INI files in a temporary folder and compares the values and, where the layout
 * matters, the exact bytes. Reading falls back to the caller's default when file, section or key
 * is missing. Writing changes the file at once, so a later read or a look at the bytes shows it,
 * and failures raise EIniFileError.
 */
#include "IniFiles.h"
#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase) {
    TempDir dir;
    // The LANGUAGE of [Other] comes first and must not be taken for the one in [default]. Blanks
    // around key and value are dropped, and so are the quotes around 3862.
    dir.Write("p.ini", "; comment\r\n[Other]\r\nLANGUAGE=001\r\n[default]\r\n  language = 044  \r\n"
                       "Krypt=\"3862\"\r\nEMPTY=\r\n");
    TIniFile ini(dir.File("p.ini"));
    EXPECT_EQ(ini.ReadString("DEFAULT", "LANGUAGE", "049"), "044");
    EXPECT_EQ(ini.ReadString("DEFAULT", "KRYPT", "1"), "3862");
    // A key that is present but empty gives the empty text and not the default.
    EXPECT_EQ(ini.ReadString("DEFAULT", "EMPTY", "x"), "");
    EXPECT_EQ(ini.ReadString("DEFAULT", "HINTS", "1"), "1");
    EXPECT_EQ(ini.ReadString("NOSECTION", "LANGUAGE", "d"), "d");
}

TEST(IniFile, MissingFileReadsAsEmpty) {
    TempDir dir;
    TIniFile ini(dir.File("none.ini"));
    EXPECT_EQ(ini.ReadString("DEFAULT", "LANGUAGE", "049"), "049");
}

TEST(IniFile, WriteReplacesOneValueAndKeepsEveryOtherLine) {
    TempDir dir;
    const std::string before = "; settings\r\n[DEFAULT]\r\nLANGUAGE=049\r\nHINTS=1 ; on\r\n\r\n"
                               "[other]\r\nlanguage=keep\r\n";
    dir.Write("p.ini", before);
    TIniFile ini(dir.File("p.ini"));
    // The key line takes the caller's spelling, while the section header keeps its own.
    ini.WriteString("Default", "language", "044");
    EXPECT_EQ(dir.Read("p.ini"), "; settings\r\n[DEFAULT]\r\nlanguage=044\r\nHINTS=1 ; on\r\n\r\n"
                                 "[other]\r\nlanguage=keep\r\n");
    ini.WriteString("DEFAULT", "KRYPT", "1");
    EXPECT_EQ(ini.ReadString("DEFAULT", "KRYPT", ""), "1");
    // A semicolon after a value belongs to the value and starts no comment.
    EXPECT_EQ(ini.ReadString("DEFAULT", "HINTS", ""), "1 ; on");
    ini.WriteString("NEW", "A", "b");
    EXPECT_EQ(ini.ReadString("new", "a", ""), "b");
    EXPECT_EQ(ini.ReadString("other", "LANGUAGE", ""), "keep");
}

TEST(IniFile, WriteCreatesMissingFile) {
    TempDir dir;
    TIniFile ini(dir.File("n.ini"));
    ini.WriteString("DEFAULT", "LANGUAGE", "044");
    EXPECT_EQ(dir.Read("n.ini"), "[DEFAULT]\r\nLANGUAGE=044\r\n");
}

TEST(IniFile, UnreadableOrUnwritableFileRaises) {
    TempDir dir;
    // A folder in the file's place cannot be read, which is an error and not the same as a missing
    // file.
    std::filesystem::create_directory(dir.File("dir.ini"));
    TIniFile unreadable(dir.File("dir.ini"));
    EXPECT_THROW(unreadable.ReadString("DEFAULT", "LANGUAGE", "049"), EIniFileError);
    EXPECT_THROW(unreadable.WriteString("DEFAULT", "LANGUAGE", "049"), EIniFileError);
    // Without the second constructor argument, a write does not make the missing folder.
    TIniFile noFolder(dir.File("missing/p.ini"));
    EXPECT_EQ(noFolder.ReadString("DEFAULT", "LANGUAGE", "049"), "049");
    EXPECT_THROW(noFolder.WriteString("DEFAULT", "LANGUAGE", "049"), EIniFileError);
}

// The user's settings file: reading makes nothing, the first write makes its folders.
TEST(IniFile, SettingsFolderIsMadeByTheFirstWrite) {
    TempDir dir;
    TIniFile settings(dir.File("config/vornaxel/p.ini"), true);
    EXPECT_EQ(settings.ReadString("DEFAULT", "LANGUAGE", "049"), "049");
    EXPECT_FALSE(std::filesystem::exists(dir.File("config")));
    settings.WriteString("DEFAULT", "LANGUAGE", "044");
    EXPECT_EQ(settings.ReadString("DEFAULT", "LANGUAGE", "049"), "044");
    // The new settings folder is open to its owner alone, with no rights for group or others.
    EXPECT_EQ(std::filesystem::status(dir.File("config/vornaxel")).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}
