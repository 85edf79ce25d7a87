// Where the programs' files live: beside a program that keeps its files there, else the shipped
// files from share/vornaxel and the user's own in the XDG folders.
#include "AppPaths.h"
#include "LTrans.h"
#include "ScriptedDialogs.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class AppPathsTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", Dir.File("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", Dir.File("data").c_str(), 1);
        ResetBuiltInMessages();
        DestroyTranslator();
    }
    void TearDown() override {
        DestroyTranslator();
        SetProgramFileName(FilePath());
    }
    // An installed tree: the program in usr/bin, its files in usr/share/vornaxel.
    void Install() {
        fs::create_directories(Dir.File("usr/bin"));
        fs::create_directories(Dir.File("usr/share/vornaxel"));
        Dir.Write("usr/bin/prog", "");
        Dir.Write("usr/share/vornaxel/prog.049", ScrambleLine("~HELLO=Hallo") + "\r\n");
        Dir.Write("usr/share/vornaxel/prog.044", ScrambleLine("~HELLO=Hello") + "\r\n");
        SetProgramFileName(Dir.File("usr/bin/prog"));
    }

    TempDir Dir;
    ScriptedDialogs Boxes;
};

TEST_F(AppPathsTest, InstalledProgramReadsSharedFilesAndWritesTheUsersFolders) {
    Install();
    EXPECT_FALSE(KeepsFilesBesideProgram());
    EXPECT_EQ(ShippedDataFolder(), Dir.File("usr/share/vornaxel/"));
    EXPECT_EQ(SettingsFile(), Dir.File("config/vornaxel/prog.ini"));
    // Naming the settings file makes nothing; the first write makes its folder.
    EXPECT_FALSE(fs::exists(Dir.File("config/vornaxel")));
    EXPECT_EQ(UserDataFolder(), Dir.File("data/vornaxel/"));

    CreateTranslator();
    EXPECT_EQ(Translator->LanguageFileName, Dir.File("usr/share/vornaxel/prog.049"));
    ASSERT_TRUE(Translator->LoadLanguage());
    EXPECT_EQ(Translator->Translate("~HELLO", false), "Hallo");
    // A language switch is remembered in the user's settings, nothing beside the program.
    Translator->LanguageFileName = ChangeFileExt(Translator->LanguageFileName, ".044");
    ASSERT_TRUE(Translator->LoadLanguage());
    Translator->CommitLanguage();
    EXPECT_TRUE(Boxes.Boxes().empty());
    EXPECT_EQ(ReadFileBytes(Dir.File("config/vornaxel/prog.ini")), "[DEFAULT]\r\nLANGUAGE=044\r\n");
    EXPECT_EQ(ReadFileBytes(Dir.File("usr/bin/prog")), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.File("usr/bin")), fs::directory_iterator()),
              1);
}

TEST_F(AppPathsTest, TheUsersLanguageFileWinsAndIsWrittenInTheUsersFolder) {
    Install();
    const FilePath shipped = Dir.File("usr/share/vornaxel/prog.049");
    EXPECT_EQ(ReadableDataFile(shipped), shipped);
    const FilePath own = WritableDataFile(shipped);
    EXPECT_EQ(own, Dir.File("data/vornaxel/prog.049"));
    EXPECT_TRUE(DirectoryExists(Dir.File("data/vornaxel")));
    WriteFileBytes(own.Bytes(), ScrambleLine("~HELLO=Servus") + "\r\n");
    EXPECT_EQ(ReadableDataFile(shipped), own);
    CreateTranslator();
    ASSERT_TRUE(Translator->LoadLanguage());
    EXPECT_EQ(Translator->Translate("~HELLO", false), "Servus");
}

TEST_F(AppPathsTest, ProgramWithItsFilesBesideItKeepsEverythingThere) {
    Install();
    // A copied program folder: the language files lie beside the program.
    Dir.Write("usr/bin/prog.049", ScrambleLine("~HELLO=Daneben") + "\r\n");
    EXPECT_TRUE(KeepsFilesBesideProgram());
    EXPECT_EQ(ShippedDataFolder(), Dir.File("usr/bin/"));
    EXPECT_EQ(SettingsFile(), Dir.File("usr/bin/prog.ini"));
    EXPECT_EQ(WritableDataFile(FilePath(Dir.File("usr/bin/prog.044"))),
              Dir.File("usr/bin/prog.044"));
    CreateTranslator();
    ASSERT_TRUE(Translator->LoadLanguage());
    EXPECT_EQ(Translator->Translate("~HELLO", false), "Daneben");
}

} // namespace
