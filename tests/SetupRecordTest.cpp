// The record of an installation and the uninstall it drives; the command line of setup.
#include "SetupManifest.h"
#include "SetupOptions.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(SetupManifest, TextKeepsEveryNameWhateverItHolds) {
    TSetupManifest manifest;
    for (const char* name : {"Dadeviz", "a b, c/ü.txt", "tab\there", "line\nbreak", "back\\slash",
                             "\xFF\xFE not UTF-8"})
        manifest.AddFile(FilePath(name));
    manifest.AddFile(FilePath("Dadeviz")); // once only
    manifest.AddEntry(FilePath("/h/.local/share/applications/vornaxel-Dadeviz-T-1.desktop"));
    manifest.AddGroup(FilePath("/h/.local/share/desktop-directories/vornaxel-Dadeviz.directory"));
    const std::string text = ManifestText(manifest);
    // One line per name (plus the heading): no name can add a line of its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
    const TSetupManifest back = ParseManifest(text);
    EXPECT_EQ(back.Files, manifest.Files);
    EXPECT_EQ(back.Entries, manifest.Entries);
    EXPECT_EQ(back.Groups, manifest.Groups);
    EXPECT_EQ(ParseManifest("junk\nfile\tx\nother\ty\n").Files,
              std::vector<FilePath>{FilePath("x")});
}

// A target with its record, a home with the product's group and one other group.
class Uninstalling : public ::testing::Test {
protected:
    void SetUp() override {
        Target = Dir.File("Programme, Tools/Dadeviz");
        Apps = Dir.File("home/share/applications");
        Groups = Dir.File("home/share/desktop-directories");
        Menus = Dir.File("home/config/menus/applications-merged");
        for (const auto& folder : {Target + "/sub", Apps, Groups, Menus})
            fs::create_directories(folder);
        TSetupManifest manifest;
        for (const char* name :
             {"Dadeviz", "TERMINE.QLM", "sub/unpacked.txt", "../outside", "/etc/passwd-like"})
            manifest.AddFile(FilePath(name));
        for (const char* name : {"Dadeviz", "TERMINE.QLM", "sub/unpacked.txt"})
            WriteFileBytes(Target + "/" + name, "x");
        WriteFileBytes(Dir.File("Programme, Tools/outside"), "stays");
        WriteFileBytes(Target + "/user.txt", "the user's own");
        for (const char* name :
             {"vornaxel-Dadeviz-Termine-1.desktop", "vornaxel-Dadeviz-Quilm-2.desktop"}) {
            WriteFileBytes(Apps + "/" + name, "[Desktop Entry]\n");
            manifest.AddEntry(FilePath(Apps + "/" + name));
        }
        WriteFileBytes(Groups + "/vornaxel-Dadeviz.directory", "[Desktop Entry]\n");
        WriteFileBytes(Menus + "/vornaxel-Dadeviz.menu", "<Menu/>");
        manifest.AddGroup(FilePath(Groups + "/vornaxel-Dadeviz.directory"));
        manifest.AddGroup(FilePath(Menus + "/vornaxel-Dadeviz.menu"));
        WriteFileBytes(Apps + "/vornaxel-Other-x-3.desktop", "[Desktop Entry]\n");
        WriteManifest(FilePath(Target), manifest);
    }
    TempDir Dir;
    TestPath Target, Apps, Groups, Menus;
};

TEST_F(Uninstalling, RemovesWhatIsListedAndKeepsTheAppointments) {
    const TUninstallResult result = Uninstall(FilePath(Target), false);
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_FALSE(fs::exists(Target + "/Dadeviz"));
    EXPECT_FALSE(fs::exists(Target + "/sub"));
    EXPECT_FALSE(fs::exists(Target + "/" + ManifestName));
    EXPECT_EQ(ReadFileBytes(Target + "/TERMINE.QLM"), "x");
    EXPECT_EQ(result.Kept, std::vector<FilePath>{FilePath(Target + "/TERMINE.QLM")});
    // Names outside the target are never followed; the user's own file stays, so does the folder.
    EXPECT_EQ(ReadFileBytes(Dir.File("Programme, Tools/outside")), "stays");
    EXPECT_EQ(ReadFileBytes(Target + "/user.txt"), "the user's own");
    // The group is empty now: its files go; another group's item stays.
    EXPECT_FALSE(fs::exists(Apps + "/vornaxel-Dadeviz-Termine-1.desktop"));
    EXPECT_FALSE(fs::exists(Groups + "/vornaxel-Dadeviz.directory"));
    EXPECT_FALSE(fs::exists(Menus + "/vornaxel-Dadeviz.menu"));
    EXPECT_TRUE(fs::exists(Apps + "/vornaxel-Other-x-3.desktop"));
}

// The record lies in the target, which others may write: it cannot make an uninstall remove
// anything but the group service's files and names inside the target.
TEST_F(Uninstalling, RecordCannotLeadOutside) {
    const TestPath victim = Dir.File("victim");
    fs::create_directories(victim);
    WriteFileBytes(victim + "/precious", "p");
    WriteFileBytes(victim + "/vornaxel-x.txt", "p");
    fs::create_directory_symlink(victim, Target + "/via-link");
    TSetupManifest manifest = ReadManifest(FilePath(Target));
    manifest.AddFile(FilePath("via-link/precious"));
    manifest.AddFile(FilePath("sub/../../outside"));
    manifest.AddEntry(FilePath(victim + "/precious"));
    manifest.AddEntry(FilePath(victim + "/vornaxel-x.txt"));
    manifest.AddGroup(FilePath(victim + "/precious"));
    WriteManifest(FilePath(Target), manifest);
    Uninstall(FilePath(Target), true);
    EXPECT_TRUE(fs::exists(victim + "/precious"));
    EXPECT_TRUE(fs::exists(victim + "/vornaxel-x.txt"));
    EXPECT_TRUE(fs::exists(Dir.File("Programme, Tools/outside")));
    EXPECT_FALSE(fs::exists(Target + "/Dadeviz"));
}

TEST_F(Uninstalling, RemoveDataAndEmptyTarget) {
    fs::remove(Target + "/user.txt");
    const TUninstallResult result = Uninstall(FilePath(Target), true);
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_TRUE(result.Kept.empty());
    EXPECT_FALSE(fs::exists(Target));
}

TEST_F(Uninstalling, GroupWithItemsLeftStays) {
    WriteFileBytes(Apps + "/vornaxel-Dadeviz-Mine-9.desktop", "[Desktop Entry]\n");
    Uninstall(FilePath(Target), false);
    EXPECT_TRUE(fs::exists(Groups + "/vornaxel-Dadeviz.directory"));
    EXPECT_TRUE(fs::exists(Menus + "/vornaxel-Dadeviz.menu"));
}

TEST_F(Uninstalling, FolderWithoutRecordIsLeftAlone) {
    fs::remove(Target + "/" + ManifestName);
    const TUninstallResult result = Uninstall(FilePath(Target), true);
    EXPECT_EQ(result.Errors.size(), 1u);
    EXPECT_TRUE(result.Removed.empty());
    EXPECT_TRUE(fs::exists(Target + "/Dadeviz"));
}

struct OptionsCase {
    const char* Name;
    std::vector<std::string> Arguments;
    bool Valid;
    TSetupMode Mode;
};

void PrintTo(const OptionsCase& c, std::ostream* os) {
    *os << c.Name;
}

class SetupOptionsParse : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(SetupOptionsParse, ModesAndMistakes) {
    const auto parsed = ParseSetupOptions(GetParam().Arguments);
    EXPECT_EQ(parsed.Options.has_value(), GetParam().Valid) << parsed.Error;
    if (parsed.Options)
        EXPECT_EQ(parsed.Options->Mode, GetParam().Mode);
    else
        EXPECT_FALSE(parsed.Error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Setup, SetupOptionsParse,
    ::testing::Values(
        OptionsCase{"Window", {}, true, TSetupMode::Window},
        OptionsCase{"Unattended",
                    {"--unattended", "--target", "/opt/a, b", "--language", "044", "--no-group",
                     "--system", "--log", "/tmp/l"},
                    true,
                    TSetupMode::Unattended},
        OptionsCase{"UninstallHere", {"--uninstall"}, true, TSetupMode::Uninstall},
        OptionsCase{"UninstallTarget",
                    {"--uninstall", "/opt/D", "--remove-data"},
                    true,
                    TSetupMode::Uninstall},
        OptionsCase{"Help", {"--help"}, true, TSetupMode::Help},
        OptionsCase{"NoTarget", {"--unattended"}, false, TSetupMode::Window},
        OptionsCase{"TargetWithoutValue", {"--unattended", "--target"}, false, TSetupMode::Window},
        OptionsCase{"BadLanguage",
                    {"--unattended", "--target", "/x", "--language", "49"},
                    false,
                    TSetupMode::Window},
        OptionsCase{"OptionWithoutMode", {"--target", "/x"}, false, TSetupMode::Window},
        OptionsCase{
            "Both", {"--unattended", "--target", "/x", "--uninstall"}, false, TSetupMode::Window},
        OptionsCase{"Unknown", {"--frobnicate"}, false, TSetupMode::Window}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SetupOptions, ValuesAreKeptAsGiven) {
    const auto parsed = ParseSetupOptions({"--unattended", "--target", "/opt/a, b ü", "--language",
                                           "044", "--no-group", "--log", "l.txt"});
    ASSERT_TRUE(parsed.Options);
    EXPECT_EQ(parsed.Options->Target, FilePath("/opt/a, b ü"));
    EXPECT_EQ(parsed.Options->Language, "044");
    EXPECT_TRUE(parsed.Options->NoGroup);
    EXPECT_FALSE(parsed.Options->System);
    EXPECT_EQ(parsed.Options->Log, FilePath("l.txt"));
}

TEST(SetupOptions, DefaultTargetIsInTheHomeWhereTheSystemFolderCannotBeWritten) {
    TempDir dir;
    // A folder that is not there cannot be written, not even by root.
    EXPECT_EQ(DefaultProgramFolder(FilePath(dir.File("no-opt")), FilePath(dir.File("home"))),
              dir.File("home") + "/.local/opt");
    EXPECT_EQ(DefaultProgramFolder(FilePath(dir.Path()), FilePath(dir.File("home"))), dir.Path());
    EXPECT_EQ(DefaultProgramFolder(FilePath(dir.File("no-opt")), FilePath("relative")),
              dir.File("no-opt"));
}

} // namespace
