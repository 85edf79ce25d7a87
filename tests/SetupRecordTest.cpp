// The record of an installation and the uninstall it drives; the command line of setup.
#include "SetupManifest.h"
#include "SetupOptions.h"
#include "SetupUninstall.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Checks the record an installation leaves in its target, the uninstall that works from it, and
// how setup's arguments are parsed. The record tests write a manifest to text and parse it back,
// first as a finished list and then with the steps of a run appended. The uninstall tests share a
// fixture that builds a target, a home and a record in a temporary folder, and points the accepted
// outside folders at that home for the length of each test. Each then changes the disk or the
// record, calls Uninstall and looks at what is left. The option tests compare a table of argument
// lists with the mode or error they must give.
TEST(SetupManifest, TextKeepsEveryNameWhateverItHolds) {
    TSetupManifest manifest;
    // Tab separates the fields of a record line and a line break ends it, so names holding either
    // must be written in another form and restored on reading. The last name is not valid UTF-8,
    // so names have to travel as bytes and not as decoded text.
    for (const char* name : {"Dadeviz", "a b, c/ü.txt", "tab\there", "line\nbreak", "back\\slash",
                             "\xFF\xFE not UTF-8"})
        manifest.AddFile(FilePath(name));
    manifest.AddFile(FilePath("Dadeviz")); // once only
    manifest.AddEntry(FilePath("/h/.local/share/applications/vornaxel-Dadeviz-T-1.desktop"));
    manifest.AddGroup(FilePath("/h/.local/share/desktop-directories/vornaxel-Dadeviz.directory"));
    // Six different files, one entry, one group and the heading make 9 line ends. Had the repeated
    // "Dadeviz" been stored twice there would be 10, and an unescaped line break in a name would
    // also raise the count.
    const std::string text = ManifestText(manifest);
    // One line per name (plus the heading): no name can add a line of its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
    const TSetupManifest back = ParseManifest(text);
    EXPECT_EQ(back.Files, manifest.Files);
    EXPECT_EQ(back.Entries, manifest.Entries);
    EXPECT_EQ(back.Groups, manifest.Groups);
    // Parsing needs no heading. Lines without a known first field are skipped without giving up
    // the rest, so of these three only "x" is taken.
    EXPECT_EQ(ParseManifest("junk\nfile\tx\nother\ty\n").Files,
              std::vector<FilePath>{FilePath("x")});
}

// A run's steps are appended one line each; read back they are the run. A last line cut short
// (a kill or a full disk in the middle of a write) is not read; the end of the unpacking step
// clears what it needed.
TEST(SetupManifest, AppendedStepsAreTheRun) {
    TSetupManifest manifest;
    manifest.AddFile(FilePath("Dadeviz"), {1, "aa"});
    manifest.Running = true;
    std::string text = ManifestText(manifest);
    // Steps are added behind the finished text without rewriting it, so a run can log each one
    // with a plain append.
    text += ManifestLine({"run-begun", "neu.txt"});
    text += ManifestLine({"run-done", "neu.txt", "3", "bb"});
    text += ManifestLine({"run-unpack", "1700000000"}) + ManifestLine({"run-present", "a"});
    text += ManifestLine({"run-unpack-end", "1700000009"});
    TSetupManifest back = ParseManifest(text);
    EXPECT_TRUE(back.Running);
    EXPECT_EQ(back.Run.Begun, std::vector<FilePath>{FilePath("neu.txt")});
    EXPECT_EQ(back.Run.Done.at(FilePath("neu.txt")), (TFileMark{3, "bb"}));
    EXPECT_EQ(back.Run.UnpackSince, 1700000000);
    EXPECT_EQ(back.Run.UnpackEnd, 1700000009);
    // A start time of 0 marks the step as over: it resets both times and drops the names noted as
    // present. The "run-unpack-end" line before it only sets the end time, as the checks above
    // show.
    text += ManifestLine({"run-unpack", "0"});
    // The cut line is joined only for this call. It lacks its last field and its line end, and
    // must not be taken for a finished copy.
    back = ParseManifest(text + "run-done\tcut.txt\t3");
    EXPECT_EQ(back.Run.UnpackSince, 0);
    EXPECT_EQ(back.Run.UnpackEnd, 0);
    EXPECT_TRUE(back.Run.Present.empty());
    EXPECT_EQ(back.Run.Done.count(FilePath("cut.txt")), 0u);
    // Names from run steps stay in Run; parsing does not merge them into the list of installed
    // files.
    EXPECT_EQ(back.Files, std::vector<FilePath>{FilePath("Dadeviz")});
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
        // These roots decide which places outside the target count as setup's own. Without them
        // the paths under the temporary home would not be accepted, and the entries and groups
        // recorded below would stay on disk.
        SetOutsideRoots({FilePath(Dir.File("home/share")), FilePath(Dir.File("home/config"))});
        TSetupManifest manifest;
        // The last two names lead out of the target: "../outside" means the file "Programme,
        // Tools/outside" written below. They are put in the record on purpose, to show that they
        // are passed over.
        for (const char* name :
             {"Dadeviz", "TERMINE.QLM", "sub/unpacked.txt", "../outside", "/etc/passwd-like"})
            manifest.AddFile(FilePath(name));
        for (const char* name : {"Dadeviz", "TERMINE.QLM", "sub/unpacked.txt"})
            WriteFileBytes(Target + "/" + name, "x");
        WriteFileBytes(Dir.File("Programme, Tools/outside"), "stays");
        // Not added to the record, so an uninstall has to leave it, and with it the target folder.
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
        // Same folder and same prefix as the product's items, but another group and not in the
        // record.
        WriteFileBytes(Apps + "/vornaxel-Other-x-3.desktop", "[Desktop Entry]\n");
        // Comes last because the file holds only what the manifest has collected by then.
        WriteManifest(FilePath(Target), manifest);
    }
    // The roots outlive the fixture object, so they are cleared here to keep one test's temporary
    // home from reaching the next.
    void TearDown() override { SetOutsideRoots({}); }
    TempDir Dir;
    TestPath Target, Apps, Groups, Menus;
};

TEST_F(Uninstalling, RemovesWhatIsListedAndKeepsTheAppointments) {
    const TUninstallResult result = Uninstall(FilePath(Target), false);
    // The two recorded names that lead outside are skipped silently; they do not count as errors.
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_FALSE(fs::exists(Target + "/Dadeviz"));
    // The folder is not listed itself. It goes because its only file was listed and removed.
    EXPECT_FALSE(fs::exists(Target + "/sub"));
    EXPECT_FALSE(fs::exists(Target + "/" + ManifestName));
    EXPECT_EQ(ReadFileBytes(Target + "/TERMINE.QLM"), "x");
    // With false as second argument the appointment file survives although the record lists it,
    // and its full path is reported as kept.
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
    // "via-link/precious" has no ".." and looks like a plain name inside the target. Only a look
    // at the folders on the way shows that it ends in the victim folder.
    fs::create_directory_symlink(victim, Target + "/via-link");
    // The bad names are added to the genuine record, so the uninstall still has proper work to do.
    // The last check relies on this: "Dadeviz" is gone, so the run did not simply refuse the whole
    // record.
    TSetupManifest manifest = ReadManifest(FilePath(Target));
    manifest.AddFile(FilePath("via-link/precious"));
    manifest.AddFile(FilePath("sub/../../outside"));
    manifest.AddEntry(FilePath(victim + "/precious"));
    // Carries setup's prefix but lies in the wrong folder, so the prefix alone must not be enough.
    manifest.AddEntry(FilePath(victim + "/vornaxel-x.txt"));
    manifest.AddGroup(FilePath(victim + "/precious"));
    WriteManifest(FilePath(Target), manifest);
    // Asks for the data to be removed too, the mode that deletes more.
    Uninstall(FilePath(Target), true);
    EXPECT_TRUE(fs::exists(victim + "/precious"));
    EXPECT_TRUE(fs::exists(victim + "/vornaxel-x.txt"));
    EXPECT_TRUE(fs::exists(Dir.File("Programme, Tools/outside")));
    EXPECT_FALSE(fs::exists(Target + "/Dadeviz"));
}

// The one gate for names read back from a record: inside the target plain relative names,
// outside only setup's own files in its own folders.
struct NameCase {
    const char* Name;
    const char* Path; // HOME stands for the test's home
    bool Inside;
    bool Outside;
};

// Takes the whole fixture and not just the parameter, because IsOutsidePlace depends on the roots
// that SetUp sets.
class RecordNames : public Uninstalling, public ::testing::WithParamInterface<NameCase> {};

TEST_P(RecordNames, AreCheckedBeforeUse) {
    std::string path = GetParam().Path;
    // The temporary folder is known only at run time, so the table cannot name it. "HOME/share/x"
    // loses its first four characters and becomes the home's path followed by "/share/x".
    if (path.rfind("HOME", 0) == 0)
        path = Dir.File("home") + path.substr(4);
    // A folder of the home that is a link to a folder outside the places.
    fs::create_directories(Dir.File("outside/applications"));
    // The link lies under an accepted root, and the folder it leads to is even called
    // "applications". Neither fact may make the place acceptable, since the real folder is outside
    // the roots.
    fs::create_directory_symlink(Dir.File("outside/applications"),
                                 Dir.File("home/share/elsewhere"));
    EXPECT_EQ(IsInsideName(FilePath(path)), GetParam().Inside);
    EXPECT_EQ(IsOutsidePlace(FilePath(path)), GetParam().Outside);
}

// Two rows are refused though they lie inside the target: the record itself and the ".setup-aside"
// folder. "entry_dotdot" is refused though it resolves to a proper place, so any ".." is enough.
// The last argument turns Name into part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Setup, RecordNames,
    ::testing::Values(
        NameCase{"plain", "Dadeviz", true, false},
        NameCase{"below", "sub/unpacked.txt", true, false},
        NameCase{"dotdot", "../outside", false, false},
        NameCase{"dotdot_inside", "sub/../../x", false, false},
        NameCase{"dot", "./Dadeviz", false, false}, NameCase{"empty_part", "sub//x", false, false},
        NameCase{"absolute", "/etc/passwd", false, false},
        NameCase{"record", "setup.manifest", false, false},
        NameCase{"aside", ".setup-aside/Dadeviz", false, false},
        NameCase{"entry", "HOME/share/applications/vornaxel-Dadeviz-T-1.desktop", false, true},
        NameCase{"group", "HOME/share/desktop-directories/vornaxel-Dadeviz.directory", false, true},
        NameCase{"menu", "HOME/config/menus/applications-merged/vornaxel-Dadeviz.menu", false,
                 true},
        NameCase{"entry_not_ours", "HOME/share/applications/firefox.desktop", false, false},
        NameCase{"entry_wrong_folder", "HOME/share/desktop-directories/vornaxel-x.desktop", false,
                 false},
        NameCase{"entry_dotdot",
                 "HOME/share/applications/../applications/vornaxel-Dadeviz-T-1.desktop", false,
                 false},
        NameCase{"entry_through_link", "HOME/share/elsewhere/vornaxel-Dadeviz-T-1.desktop", false,
                 false},
        NameCase{"system_entry_elsewhere", "/usr/share/applications/vornaxel-x.desktop", false,
                 false}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(Uninstalling, RemoveDataAndEmptyTarget) {
    // With the unlisted file gone nothing is left to hold the target, so the folder itself must
    // disappear as well.
    fs::remove(Target + "/user.txt");
    const TUninstallResult result = Uninstall(FilePath(Target), true);
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_TRUE(result.Kept.empty());
    EXPECT_FALSE(fs::exists(Target));
}

TEST_F(Uninstalling, GroupWithItemsLeftStays) {
    // This item is not in the record. The group's files must stay all the same, so what counts is
    // the items present in the folder, not just those listed.
    WriteFileBytes(Apps + "/vornaxel-Dadeviz-Mine-9.desktop", "[Desktop Entry]\n");
    Uninstall(FilePath(Target), false);
    EXPECT_TRUE(fs::exists(Groups + "/vornaxel-Dadeviz.directory"));
    EXPECT_TRUE(fs::exists(Menus + "/vornaxel-Dadeviz.menu"));
}

TEST_F(Uninstalling, FolderWithoutRecordIsLeftAlone) {
    // Without a record nothing says what belongs to setup. The call must report one error and
    // remove nothing, even when asked to remove the data.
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
    // Compared only when parsing succeeds; rows with Valid false carry Window as a filler.
    TSetupMode Mode;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionsCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* os) {
    *os << c.Name;
}

class SetupOptionsParse : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(SetupOptionsParse, ModesAndMistakes) {
    const auto parsed = ParseSetupOptions(GetParam().Arguments);
    EXPECT_EQ(parsed.Options.has_value(), GetParam().Valid) << parsed.Error;
    // Tests the result and not Valid, because the EXPECT above does not stop the test: a row
    // refused by mistake would otherwise read an empty optional.
    if (parsed.Options)
        EXPECT_EQ(parsed.Options->Mode, GetParam().Mode);
    else
        EXPECT_FALSE(parsed.Error.empty());
}

// The refused rows fix the rules: unattended needs a target, options need a mode, and the two
// modes exclude each other. "--target /x" and "--target=/y" are the same option, so giving both is
// a repeat. A folder without an option name is taken only by uninstall, once, and may follow other
// options.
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
        OptionsCase{"Unknown", {"--frobnicate"}, false, TSetupMode::Window},
        OptionsCase{"Version", {"--version"}, true, TSetupMode::Version},
        OptionsCase{"TargetTwice",
                    {"--unattended", "--target", "/x", "--target=/y"},
                    false,
                    TSetupMode::Window},
        OptionsCase{"UninstallTwoFolders", {"--uninstall", "/a", "/b"}, false, TSetupMode::Window},
        OptionsCase{"FolderWithoutUninstall",
                    {"--unattended", "--target", "/x", "/y"},
                    false,
                    TSetupMode::Window},
        OptionsCase{"UninstallFolderAfterOptions",
                    {"--uninstall", "--remove-data", "/opt/D"},
                    true,
                    TSetupMode::Uninstall}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(SetupOptions, ValuesAreKeptAsGiven) {
    const auto parsed = ParseSetupOptions({"--unattended", "--target", "/opt/a, b ü", "--language",
                                           "044", "--no-group", "--log", "l.txt"});
    // ASSERT and not EXPECT, since the lines below read through the optional.
    ASSERT_TRUE(parsed.Options);
    EXPECT_EQ(parsed.Options->Target, FilePath("/opt/a, b ü"));
    // Kept as text: as a number it would lose its leading zero.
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
    // The system folder exists and can be written here, so it is preferred to the home.
    EXPECT_EQ(DefaultProgramFolder(FilePath(dir.Path()), FilePath(dir.File("home"))), dir.Path());
    // A home that is not an absolute path is not used. The system folder is then the answer even
    // though it cannot be written.
    EXPECT_EQ(DefaultProgramFolder(FilePath(dir.File("no-opt")), FilePath("relative")),
              dir.File("no-opt"));
}

} // namespace
