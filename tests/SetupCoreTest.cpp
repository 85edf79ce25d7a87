// The installation core without a window, under faults: an upgrade that fails at any step
// leaves the earlier installation byte for byte (files, journal, menu folders, the appointment
// file); a killed run is undone by the next one; the uninstall removes only what setup wrote
// and the user has not changed; a target that overlaps the source is refused at once.
#include "DataFile.h"
#include "FileLow.h"
#include "GroupCommands.h"
#include "Installation.h"
#include "SetupManifest.h"
#include "SetupUninstall.h"
#include "SudoOwner.h"
#include "TempDir.h"
#include "XdgProgmanLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every file (with its bytes) and folder below root; "/" ends a folder's name.
std::map<std::string, std::string> treeOf(const std::string& root) {
    std::map<std::string, std::string> tree;
    if (!fs::exists(root))
        return tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_directory())
            tree[name + "/"] = "";
        else
            tree[name] = ReadFileBytes(entry.path().string());
    }
    return tree;
}

// Writes fail while Failing is set: a full disk at the chosen file.
class FailingIo final : public IFileLowIo {
public:
    FailingIo() { SetFileLowIo(this); }
    ~FailingIo() override { SetFileLowIo(nullptr); }
    FailingIo(const FailingIo&) = delete;
    FailingIo& operator=(const FailingIo&) = delete;
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        return ::read(fd, buffer, size);
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        if (KillInWrite)
            ::kill(::getpid(), SIGKILL); // halfway through a copy: its temporary file stays
        if (Failing) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, buffer, size);
    }
    bool Failing = false;
    bool KillInWrite = false;
};

// The freedesktop link into the test's home; the call numbered FailAt (from 1) fails.
class TestLink final : public IProgmanLink {
public:
    TestLink(const std::string& home, int failAt, int uid = -1, int gid = -1) : failAt_(failAt) {
        inner_.SetFolders({home + "/share", home + "/config", uid, gid});
    }
    bool OpenLink() override { return inner_.OpenLink(); }
    bool ExecuteMacro(const std::string& command, bool wait) override {
        if (++calls_ == failAt_)
            return false;
        const bool sent = inner_.ExecuteMacro(command, wait);
        // Killed right after a file was put in place, before the run could record it.
        if (calls_ == KillAfterCall)
            ::kill(::getpid(), SIGKILL);
        return sent;
    }
    void CloseLink() override { inner_.CloseLink(); }
    TWrittenFiles WrittenFiles() const override { return inner_.WrittenFiles(); }
    std::string DataFolder() const override { return inner_.DataFolder(); }
    void SetBeforeWrite(TBeforeWrite beforeWrite) override {
        inner_.SetBeforeWrite(std::move(beforeWrite));
    }
    int KillAfterCall = 0;

private:
    TXdgProgmanLink inner_;
    int failAt_;
    int calls_ = 0;
};

const char* const kUnpacker = "#!/bin/sh\necho \"$1\" > ENTPACKT.TXT\nexit \"${UNZ_EXIT:-0}\"\n";

class SetupCore : public ::testing::Test {
protected:
    void SetUp() override {
        Source = Dir.File("Quelle");
        Target = Dir.File("Programme/Dadeviz");
        Home = Dir.File("home");
        fs::create_directories(Source);
        fs::create_directories(Home);
        fs::create_directories(Dir.File("Programme"));
        // The test's home holds the only places outside a target setup may write.
        SetOutsideRoots({FilePath(Home + "/share"), FilePath(Home + "/config")});
        Version("1");
    }
    void TearDown() override {
        ::unsetenv("UNZ_EXIT");
        SetOutsideRoots({});
    }

    // The source of a version: the program files, the appointment file, an unpacking program.
    void Version(const std::string& v) {
        for (const char* name : {"setup.exe", "Dadeviz", "vornaxel", "liesmich.txt"})
            WriteFileBytes(Source + "/" + name, std::string(name) + " version " + v);
        WriteFileBytes(Source + "/TERMINE.QLM", "leere Termine " + v);
        WriteFileBytes(Source + "/unz", kUnpacker);
        fs::permissions(Source + "/unz", fs::perms::owner_all);
        if (v != "1")
            WriteFileBytes(Source + "/neu.txt", "new in " + v);
    }

    TInstallRequest Request() const {
        TInstallRequest request;
        request.Source = FilePath(Source);
        request.Target = FilePath(Target);
        request.Settings.NumberOfDisks = 1;
        request.Settings.UnzipProgName = Unzip;
        request.Settings.ZipFileName = "daten.zip";
        return request;
    }

    // One run; failAt numbers the link's failing call (0: none).
    bool Install(int failAt = 0, std::function<void(const std::string&)> between = {},
                 int killAfterCall = 0) {
        TestLink link(Home, failAt, SudoOwner().Uid, SudoOwner().Gid);
        link.KillAfterCall = killAfterCall;
        TInstallTalk talk;
        talk.Text = [](TSetupMessage m) { return "M" + std::to_string(int(m)); };
        talk.Say = [this](TMsgDlgType type, const std::string& text) {
            Said.push_back(text);
            if (type == mtError)
                Errors.push_back(text);
        };
        talk.BetweenSteps = std::move(between);
        return RunInstallation(Request(), &link, talk);
    }

    // Target and home (menus, notes) as they are.
    std::map<std::string, std::string> State() const {
        auto state = treeOf(Target);
        for (const auto& [name, bytes] : treeOf(Home))
            state["home/" + name] = bytes;
        return state;
    }

    TempDir Dir;
    TestPath Source, Target, Home;
    std::string Unzip = "unz";
    std::vector<std::string> Said, Errors;
};

TEST_F(SetupCore, InstallsWithJournalAndMenu) {
    ASSERT_TRUE(Install()) << (Errors.empty() ? "" : Errors.back());
    const TSetupManifest record = ReadManifest(FilePath(Target));
    EXPECT_FALSE(record.Running);
    for (const char* name : {"setup.exe", "Dadeviz", "vornaxel", "TERMINE.QLM", "ENTPACKT.TXT"}) {
        ASSERT_EQ(record.Marks.count(FilePath(name)), 1u) << name;
        EXPECT_EQ(record.Marks.at(FilePath(name)), MarkOfFile(FilePath(Target + "/" + name)));
    }
    EXPECT_EQ(ReadFileBytes(Target + "/ENTPACKT.TXT"), "daten.zip\n");
    EXPECT_FALSE(record.Entries.empty());
    for (const auto& entry : record.Entries)
        EXPECT_TRUE(fs::exists(entry.Bytes())) << entry.Bytes();
    EXPECT_FALSE(fs::exists(Target + "/" + AsideFolder));
}

// The faults of an upgrade: where it fails, and how.
struct FaultRow {
    std::string Name;
    int FailCopyAt = -1; // the copy of the n-th file fails (full disk)
    int UnpackExit = 0;  // the unpacking program's exit code
    bool UnpackMissing = false;
    int FailCallAt = 0; // the link's failing call
    // The unpacking program of version 2 (default: kUnpacker): one that overwrites and
    // deletes files of the earlier installation.
    const char* Unpacker = nullptr;
};

// Overwrites the earlier unpacked file, deletes the appointments, adds files, and fails.
const char* const kHarmfulUnpacker =
    "#!/bin/sh\nprintf kaputt > ENTPACKT.TXT\nrm -f TERMINE.QLM\n"
    "mkdir -p neu\necho x > neu/mehr.txt\nexit \"${UNZ_EXIT:-0}\"\n";

class UpgradeFault : public SetupCore, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(UpgradeFault, LeavesTheEarlierInstallationWhole) {
    const FaultRow& row = GetParam();
    ASSERT_TRUE(Install());
    // The user's appointments since the first installation.
    WriteFileBytes(Target + "/TERMINE.QLM", "meine Termine");
    TSetupManifest before = ReadManifest(FilePath(Target));
    const auto earlier = State();
    Version("2");
    if (row.Unpacker)
        WriteFileBytes(Source + "/unz", row.Unpacker);
    if (row.UnpackExit)
        ::setenv("UNZ_EXIT", std::to_string(row.UnpackExit).c_str(), 1);
    if (row.UnpackMissing)
        Unzip = "fehlt";
    const auto source = treeOf(Source);
    FailingIo io;
    int copied = 0;
    const bool ok = Install(row.FailCallAt, [&](const std::string& step) {
        if (step == "begun" || step.rfind("copied ", 0) == 0)
            io.Failing = copied++ == row.FailCopyAt;
        else
            io.Failing = false;
    });
    io.Failing = false;
    EXPECT_FALSE(ok);
    ASSERT_FALSE(Errors.empty());
    EXPECT_NE(Errors.back().find("M" + std::to_string(int(smInstallationUndone))),
              std::string::npos)
        << Errors.back();
    // Byte for byte: the files, the journal, the menu folders, the appointment file.
    EXPECT_EQ(State(), earlier);
    EXPECT_EQ(ReadFileBytes(Target + "/TERMINE.QLM"), "meine Termine");
    const TSetupManifest after = ReadManifest(FilePath(Target));
    EXPECT_FALSE(after.Running);
    EXPECT_EQ(after.Files, before.Files);
    EXPECT_EQ(after.Entries, before.Entries);
    // The source is read, never written.
    EXPECT_EQ(treeOf(Source), source);
}

std::vector<FaultRow> faultRows() {
    std::vector<FaultRow> rows;
    // Version 2 has seven plain files; the data file is kept, so six are copied.
    for (int n = 0; n < 6; ++n) {
        FaultRow row;
        row.Name = "copy_" + std::to_string(n);
        row.FailCopyAt = n;
        rows.push_back(row);
    }
    rows.push_back({"unpack_exit_code", -1, 3, false, 0});
    rows.push_back({"unpack_missing", -1, 0, true, 0});
    // Files of the earlier installation the program overwrote or deleted come back, whether it
    // fails itself or a later step does.
    rows.push_back({"unpack_overwrites_and_fails", -1, 3, false, 0, kHarmfulUnpacker});
    rows.push_back({"unpack_overwrites_registration_fails", -1, 0, false, 3, kHarmfulUnpacker});
    for (int call : {1, 3, 6, 9, 12}) {
        FaultRow row;
        row.Name = "registration_call_" + std::to_string(call);
        row.FailCallAt = call;
        rows.push_back(row);
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Setup, UpgradeFault, ::testing::ValuesIn(faultRows()),
                         [](const auto& row) { return row.param.Name; });

// A run killed between its steps (or halfway through a copy): the next run, or an uninstall,
// first puts the earlier installation back, temporary files included.
class KilledRun : public SetupCore, public ::testing::WithParamInterface<int> {};

TEST_P(KilledRun, IsUndoneBeforeAnythingElse) {
    const int killAt = GetParam();
    ASSERT_TRUE(Install());
    const auto earlier = State();
    Version("2");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Even rows are killed between two steps, odd ones halfway through the next copy.
        FailingIo io;
        int step = 0;
        Install(0, [&](const std::string&) {
            if (step++ != killAt / 2)
                return;
            if (killAt % 2)
                io.KillInWrite = true;
            else
                ::kill(::getpid(), SIGKILL);
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run was not killed";
    EXPECT_TRUE(ReadManifest(FilePath(Target)).Running);
    EXPECT_TRUE(UndoUnfinishedRun(FilePath(Target)));
    EXPECT_EQ(State(), earlier);
    // The next run succeeds from there.
    ASSERT_TRUE(Install()) << (Errors.empty() ? "" : Errors.back());
    EXPECT_EQ(ReadFileBytes(Target + "/Dadeviz"), "Dadeviz version 2");
}

// Steps: begun, six copies, unpacked, then the group's states.
INSTANTIATE_TEST_SUITE_P(Setup, KilledRun, ::testing::Values(0, 1, 2, 5, 6, 9, 11, 14, 18));

// A run killed while its unpacking program runs: what the program made goes, what it changed
// or deleted of the earlier installation comes back, the user's own files stay.
TEST_F(SetupCore, KilledDuringUnpackingIsUndone) {
    ASSERT_TRUE(Install());
    WriteFileBytes(Target + "/Brief.odt", "mein Brief");
    const auto earlier = State();
    Version("2");
    WriteFileBytes(Source + "/unz", "#!/bin/sh\nprintf kaputt > ENTPACKT.TXT\nrm -f TERMINE.QLM\n"
                                    "printf neu > NEU.DAT\nmkdir -p neu/tief\necho x > "
                                    "neu/tief/mehr.txt\nkill -9 \"$SETUP_PID\"\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("SETUP_PID", std::to_string(::getpid()).c_str(), 1);
        Install();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run was not killed";
    ASSERT_EQ(ReadFileBytes(Target + "/NEU.DAT"), "neu");
    const TSetupManifest killed = ReadManifest(FilePath(Target));
    EXPECT_TRUE(killed.Running);
    EXPECT_NE(killed.Run.UnpackSince, 0);
    // The user's document from before the step stays; the next run starts from the whole
    // earlier installation.
    EXPECT_TRUE(UndoUnfinishedRun(FilePath(Target)));
    EXPECT_EQ(State(), earlier);
    EXPECT_FALSE(fs::exists(Target + "/" + AsideFolder));
    WriteFileBytes(Source + "/unz", "#!/bin/sh\nprintf kaputt > ENTPACKT.TXT\n");
    ASSERT_TRUE(Install()) << (Errors.empty() ? "" : Errors.back());
    EXPECT_EQ(ReadFileBytes(Target + "/ENTPACKT.TXT"), "kaputt");
    EXPECT_EQ(ReadFileBytes(Target + "/Brief.odt"), "mein Brief");
}

// Cancel pressed while the unpacking program runs: the program and what it started end at
// once, nothing of it writes afterwards, and the rollback leaves the earlier installation.
TEST_F(SetupCore, CancelledUnpackingIsUndone) {
    ASSERT_TRUE(Install());
    const auto earlier = State();
    Version("2");
    WriteFileBytes(Source + "/unz", "#!/bin/sh\nprintf kaputt > ENTPACKT.TXT\n"
                                    "(sleep 1; echo spaet > SPAET.TXT) &\nsleep 30\n");
    TInstallRun run{FilePath(Source), FilePath(Target)};
    ASSERT_TRUE(run.Begin(false));
    ASSERT_TRUE(run.CopyFile(FilePath(Source + "/Dadeviz"), FilePath("Dadeviz")));
    int asked = 0;
    const TUnpackResult unpacked = run.Unpack(FilePath(Source + "/unz"), FilePath("daten.zip"), {},
                                              [&] { return ++asked >= 20; });
    EXPECT_TRUE(unpacked.Started);
    EXPECT_TRUE(unpacked.Cancelled);
    EXPECT_EQ(unpacked.ExitCode, 128 + SIGKILL);
    EXPECT_TRUE(run.Rollback().empty());
    ::usleep(1500 * 1000);
    EXPECT_EQ(State(), earlier);
}

// An unpacking program that changes an earlier file in a run that succeeds: the record has
// the new content, so the uninstall removes it as setup's.
TEST_F(SetupCore, UnpackChangesAreRecorded) {
    ASSERT_TRUE(Install());
    Version("2");
    WriteFileBytes(Source + "/unz", "#!/bin/sh\nprintf anders > ENTPACKT.TXT\n");
    ASSERT_TRUE(Install()) << (Errors.empty() ? "" : Errors.back());
    const TSetupManifest record = ReadManifest(FilePath(Target));
    EXPECT_EQ(record.Marks.at(FilePath("ENTPACKT.TXT")),
              MarkOfFile(FilePath(Target + "/ENTPACKT.TXT")));
    EXPECT_FALSE(fs::exists(Target + "/" + AsideFolder));
    const TUninstallResult result = Uninstall(FilePath(Target), false);
    EXPECT_TRUE(result.Changed.empty());
    EXPECT_FALSE(fs::exists(Target + "/ENTPACKT.TXT"));
}

// Documents the user saves into the target while a step runs are never the installation's.
class UserFiles : public SetupCore, public ::testing::WithParamInterface<int> {};

TEST_P(UserFiles, SavedDuringAStepAreKeptByTheUninstall) {
    const int at = GetParam();
    int step = 0;
    ASSERT_TRUE(Install(0, [&](const std::string&) {
        if (step++ == at)
            WriteFileBytes(Target + "/Brief.odt", "mein Brief");
    }));
    ASSERT_GT(step, at);
    const TSetupManifest record = ReadManifest(FilePath(Target));
    EXPECT_EQ(std::count(record.Files.begin(), record.Files.end(), FilePath("Brief.odt")), 0);
    const TUninstallResult result = Uninstall(FilePath(Target), false);
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_EQ(ReadFileBytes(Target + "/Brief.odt"), "mein Brief");
    EXPECT_TRUE(fs::exists(Target + "/TERMINE.QLM"));
    EXPECT_FALSE(fs::exists(Target + "/Dadeviz"));
    EXPECT_FALSE(fs::exists(Target + "/ENTPACKT.TXT"));
}

// Steps: begun, five copies, unpacked, group states.
INSTANTIATE_TEST_SUITE_P(Setup, UserFiles, ::testing::Range(0, 16));

TEST_F(SetupCore, UninstallKeepsWhatTheUserChanged) {
    ASSERT_TRUE(Install());
    WriteFileBytes(Target + "/liesmich.txt", "my notes");
    const TUninstallResult result = Uninstall(FilePath(Target), false);
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_EQ(result.Changed, std::vector<FilePath>{FilePath(Target + "/liesmich.txt")});
    EXPECT_EQ(result.Kept, std::vector<FilePath>{FilePath(Target + "/TERMINE.QLM")});
    EXPECT_EQ(ReadFileBytes(Target + "/liesmich.txt"), "my notes");
    EXPECT_FALSE(fs::exists(Target + "/Dadeviz"));
    EXPECT_TRUE(treeOf(Home + "/share/applications").empty());
    // Asked to, the appointments go too; the changed file stays.
    Uninstall(FilePath(Target), true);
}

// An installation this user may not remove (one for every user, made by root): nothing is
// removed, neither files nor menu entries, and the names it could not remove are listed.
TEST_F(SetupCore, UninstallWithoutRightsRemovesNothing) {
    ASSERT_TRUE(Install());
    const auto earlier = State();
    // Root may remove anything: a user without rights tries it (a child as "nobody").
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 && !nobody)
        GTEST_SKIP() << "no user without rights on this machine";
    const uid_t uid = nobody ? nobody->pw_uid : 0;
    const gid_t gid = nobody ? nobody->pw_gid : 0;
    fs::permissions(Dir.File(""), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    if (::geteuid() != 0)
        fs::permissions(Target, fs::perms::owner_read | fs::perms::owner_exec);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::geteuid() == 0 && (::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(2);
        const TUninstallResult result = Uninstall(FilePath(Target), true);
        std::string text = result.NeedsRoot ? "root\n" : "\n";
        for (const auto& error : result.Errors)
            text += error + "\n";
        (void)!::write(pipeEnds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::permissions(Target, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_EQ(said.rfind("root\n", 0), 0u) << said;
    EXPECT_NE(said.find(std::string(Target) + "/Dadeviz: "), std::string::npos) << said;
    EXPECT_EQ(State(), earlier);
}

// A target equal to, inside or holding the source: refused before anything is written.
struct OverlapRow {
    const char* Name;
    const char* Target; // relative to the test folder
};
class Overlap : public SetupCore, public ::testing::WithParamInterface<OverlapRow> {};

TEST_P(Overlap, IsRefusedBeforeAnythingIsWritten) {
    const auto source = treeOf(Dir.File(""));
    TInstallRequest request = Request();
    request.Target = FilePath(Dir.File(GetParam().Target));
    TInstallTalk talk;
    talk.Text = [](TSetupMessage m) { return "M" + std::to_string(int(m)); };
    talk.Say = [this](TMsgDlgType, const std::string& text) { Said.push_back(text); };
    EXPECT_FALSE(RunInstallation(request, nullptr, talk));
    ASSERT_EQ(Said.size(), 1u);
    EXPECT_EQ(Said[0].rfind("M" + std::to_string(int(smTargetHoldsSource)), 0), 0u);
    EXPECT_EQ(treeOf(Dir.File("")), source);
}

INSTANTIATE_TEST_SUITE_P(Setup, Overlap,
                         ::testing::Values(OverlapRow{"equal", "Quelle"},
                                           OverlapRow{"equal_with_dots", "Programme/../Quelle"},
                                           OverlapRow{"inside", "Quelle/Dadeviz"},
                                           OverlapRow{"holding", ""}),
                         [](const auto& row) { return std::string(row.param.Name); });

// A source that cannot be written (a CD, a share): read, never written; the settings come from
// its own setup.ini.
TEST_F(SetupCore, ReadOnlySourceInstalls) {
    WriteFileBytes(Source + "/setup.ini", "[DEFAULT]\nNUMBEROFDISKS=1\nZIPFILE=daten.zip\n"
                                          "UNZIPPROGNAME=unz\n");
    TInstallSettings settings;
    const auto source = treeOf(Source);
    fs::permissions(Source, fs::perms::owner_read | fs::perms::owner_exec);
    ASSERT_TRUE(ReadInstallSettings(FilePath(Source + "/setup.ini"), settings));
    EXPECT_EQ(settings.NumberOfDisks, 1);
    EXPECT_EQ(settings.UnzipProgName, "unz");
    const bool ok = Install();
    fs::permissions(Source, fs::perms::owner_all);
    ASSERT_TRUE(ok);
    EXPECT_EQ(treeOf(Source), source);
    EXPECT_EQ(ReadFileBytes(Target + "/Dadeviz"), "Dadeviz version 1");
    // A setup.ini without the disk count is an error, not a run that copies nothing.
    WriteFileBytes(Source + "/setup.ini", "[DEFAULT]\nZIPFILE=daten.zip\n");
    EXPECT_FALSE(ReadInstallSettings(FilePath(Source + "/setup.ini"), settings));
}

// Replaced files lie aside until the run has ended; a second disk pass keeps the earlier file.
TEST_F(SetupCore, ReplacedFilesAreKeptAsideUntilTheEnd) {
    ASSERT_TRUE(Install());
    Version("2");
    TInstallRun run{FilePath(Source), FilePath(Target)};
    ASSERT_TRUE(run.Begin(false));
    for (int disk = 0; disk < 2; ++disk)
        ASSERT_TRUE(run.CopyFile(FilePath(Source + "/Dadeviz"), FilePath("Dadeviz")));
    EXPECT_EQ(ReadFileBytes(Target + "/" + AsideFolder + "/Dadeviz"), "Dadeviz version 1");
    EXPECT_EQ(ReadFileBytes(Target + "/Dadeviz"), "Dadeviz version 2");
    EXPECT_TRUE(run.Rollback().empty());
    EXPECT_EQ(ReadFileBytes(Target + "/Dadeviz"), "Dadeviz version 1");
    EXPECT_FALSE(fs::exists(Target + "/" + AsideFolder));
}

// The files of the source that replace earlier ones go aside together at the first replaced
// one (as links: one sync of the journal serves them all). Those not replaced yet become copies
// before a program runs: one that writes into them in place, then fails or is killed, leaves
// the earlier files whole.
class KeptAsideAhead : public SetupCore, public ::testing::WithParamInterface<bool> {};

TEST_P(KeptAsideAhead, SurviveAProgramWritingIntoThem) {
    const bool killed = GetParam();
    ASSERT_TRUE(Install());
    const auto earlier = State();
    Version("2");
    WriteFileBytes(Source + "/unz", std::string("#!/bin/sh\nprintf x >> vornaxel\n"
                                                "printf y >> liesmich.txt\n") +
                                        (killed ? "kill -9 \"$SETUP_PID\"\n" : "exit 3\n"));
    const auto upgrade = [&] {
        TInstallRun run{FilePath(Source), FilePath(Target)};
        ASSERT_TRUE(run.Begin(false));
        ASSERT_TRUE(run.CopyFile(FilePath(Source + "/Dadeviz"), FilePath("Dadeviz")));
        const std::vector<FilePath> aside = ReadManifest(FilePath(Target)).Run.Aside;
        const auto isAside = [&](const char* name) {
            return std::find(aside.begin(), aside.end(), FilePath(name)) != aside.end();
        };
        for (const char* name : {"Dadeviz", "vornaxel", "liesmich.txt", "setup.exe"})
            EXPECT_TRUE(isAside(name)) << name;
        EXPECT_FALSE(isAside("TERMINE.QLM")) << "the data file is not replaced when it exists";
        EXPECT_EQ(run.Unpack(FilePath(Source + "/unz"), FilePath("daten.zip")).ExitCode, 3);
        EXPECT_TRUE(run.Rollback().empty());
    };
    if (killed) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("SETUP_PID", std::to_string(::getpid()).c_str(), 1);
            upgrade();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run was not killed";
        EXPECT_NE(ReadFileBytes(Target + "/vornaxel"), "vornaxel version 1");
        EXPECT_TRUE(UndoUnfinishedRun(FilePath(Target)));
    } else {
        upgrade();
    }
    EXPECT_EQ(State(), earlier);
    EXPECT_EQ(ReadFileBytes(Target + "/vornaxel"), "vornaxel version 1");
}

INSTANTIATE_TEST_SUITE_P(Setup, KeptAsideAhead, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "killed" : "failed"; });

// Root installing for another person (sudo): everything made in that person's home is theirs,
// folders included; the uninstall there works for them.
TEST_F(SetupCore, UnderSudoTheUsersHomeStaysTheirs) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give files to another user";
    const passwd* other = nullptr;
    ::setpwent();
    while (const passwd* entry = ::getpwent())
        if (entry->pw_uid != 0) {
            other = entry;
            break;
        }
    if (!other) {
        ::endpwent();
        GTEST_SKIP() << "no second user on this machine";
    }
    const int uid = static_cast<int>(other->pw_uid);
    const int gid = static_cast<int>(other->pw_gid);
    ::endpwent();
    SetSudoOwner({Home, uid, gid});
    Target = Home + "/.local/opt/Dadeviz";
    const bool ok = Install();
    SetSudoOwner({});
    ASSERT_TRUE(ok) << (Errors.empty() ? "" : Errors.back());
    std::vector<std::string> notTheirs;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(Home))) {
        struct stat st {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
        if (static_cast<int>(st.st_uid) != uid)
            notTheirs.push_back(entry.path().string());
    }
    EXPECT_EQ(notTheirs, std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(Home + "/share/vornaxel/setup-Dadeviz.target"));
}

// The note of the last target is in the record: the uninstall removes it wherever it lies
// (a --system installation's note lies in the folders for every user).
TEST_F(SetupCore, UninstallRemovesTheNoteItsRecordNames) {
    ASSERT_TRUE(Install());
    const TSetupManifest record = ReadManifest(FilePath(Target));
    ASSERT_EQ(record.Notes.size(), 1u);
    EXPECT_EQ(ReadFileBytes(record.Notes[0].Bytes()), std::string(Target));
    const TUninstallResult result = Uninstall(FilePath(Target), true);
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_FALSE(fs::exists(record.Notes[0].Bytes()));
    EXPECT_FALSE(fs::exists(Target));
}

// Runs fn in a child and waits for it; true when the child was killed (SIGKILL).
bool KilledInChild(const std::function<void()>& fn) {
    const pid_t child = ::fork();
    if (child == 0) {
        fn();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

void AppendTo(const std::string& path, const std::string& text) {
    WriteFileBytes(path, ReadFileBytes(path) + text);
}

// The record is data: lines appended by someone else (absolute, "..", outside places, places
// reached through a link) make neither the uninstall nor the next run delete, overwrite or copy
// anything outside the target; they are ignored and reported.
struct TamperRow {
    const char* Name;
    // The lines appended to the record; VICTIM stands for the file outside, ASIDE for the
    // aside folder's outside copy.
    const char* Lines;
    bool RunLines; // the lines belong to a run (undone by the next run and the uninstall)
};

class TamperedRecord : public SetupCore, public ::testing::WithParamInterface<TamperRow> {};

TEST_P(TamperedRecord, TouchesNothingOutsideTheTarget) {
    const TamperRow& row = GetParam();
    ASSERT_TRUE(Install());
    // The victim has the name of a menu file of setup's, in a folder setup never writes, and
    // in a folder of the home reached through a link.
    const TestPath victims = Dir.File("victim/applications");
    fs::create_directories(victims);
    const TestPath victim = victims + "/vornaxel-Dadeviz-x.desktop";
    WriteFileBytes(victim, "precious");
    fs::create_directory_symlink(victims, Home + "/share/linked");
    std::string lines = row.Lines;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"VICTIM", victim},
          {"LINKED", Home + "/share/linked/vornaxel-Dadeviz-x.desktop"},
          {"DOTDOT", "../../victim/applications/vornaxel-Dadeviz-x.desktop"}})
        for (auto at = lines.find(from); at != std::string::npos; at = lines.find(from))
            lines.replace(at, from.size(), to);
    fs::create_directories(Target + "/" + AsideFolder);
    WriteFileBytes(Target + "/" + AsideFolder + "/outside-1", "overwritten");
    AppendTo(Target + "/" + ManifestName, (row.RunLines ? "run\tbegun\n" : "") + lines);
    const TSetupManifest read = ReadManifest(FilePath(Target));
    EXPECT_FALSE(read.Ignored.empty());
    if (row.RunLines) {
        // The next run undoes the tampered run, reports the lines, and installs.
        Said.clear();
        ASSERT_TRUE(Install()) << (Errors.empty() ? "" : Errors.back());
        const std::string ignored = "M" + std::to_string(int(smRecordLineIgnored));
        EXPECT_TRUE(std::any_of(Said.begin(), Said.end(), [&](const std::string& said) {
            return said.rfind(ignored, 0) == 0;
        }));
        EXPECT_EQ(ReadFileBytes(victim), "precious");
        AppendTo(Target + "/" + ManifestName, "run\tbegun\n" + lines);
    }
    const TUninstallResult result = Uninstall(FilePath(Target), true);
    EXPECT_FALSE(result.Ignored.empty());
    EXPECT_EQ(ReadFileBytes(victim), "precious");
    EXPECT_FALSE(fs::exists(Target + "/Dadeviz"));
}

INSTANTIATE_TEST_SUITE_P(
    Setup, TamperedRecord,
    ::testing::Values(TamperRow{"entry_outside", "entry\tVICTIM\n", false},
                      TamperRow{"group_outside", "group\tVICTIM\n", false},
                      TamperRow{"entry_through_link", "entry\tLINKED\n", false},
                      TamperRow{"note_outside", "note\tVICTIM\n", false},
                      TamperRow{"file_absolute", "file\tVICTIM\n", false},
                      TamperRow{"file_dotdot", "file\tDOTDOT\n", false},
                      TamperRow{"run_outside_removed", "run-outside\tVICTIM\t\n", true},
                      TamperRow{"run_outside_overwritten", "run-outside\tVICTIM\toutside-1\n",
                                true},
                      TamperRow{"run_outside_aside_name",
                                "run-outside\tLINKED\t../../../victim/applications/"
                                "vornaxel-Dadeviz-x.desktop\n",
                                true},
                      TamperRow{"run_entry_outside", "run-entry\tVICTIM\n", true},
                      TamperRow{"run_pending_outside", "run-pending\tVICTIM\n", true},
                      TamperRow{"run_begun_absolute", "run-begun\tVICTIM\n", true},
                      TamperRow{"run_aside_dotdot", "run-aside\tDOTDOT\n", true},
                      TamperRow{"run_done_dotdot", "run-done\tDOTDOT\t8\tx\n", true}),
    [](const auto& row) { return std::string(row.param.Name); });

// The same as a user (root's child as "nobody", who owns everything here and so could remove
// the victim): the record's outside names still touch nothing outside the target.
TEST_F(SetupCore, TamperedRecordAsAUserTouchesNothingOutside) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and the user nobody";
    ASSERT_TRUE(Install());
    const TestPath victim = Dir.File("victim/applications/vornaxel-Dadeviz-x.desktop");
    fs::create_directories(Dir.File("victim/applications"));
    WriteFileBytes(victim, "precious");
    AppendTo(Target + "/" + ManifestName,
             "entry\t" + victim + "\nfile\t../../victim/applications/vornaxel-Dadeviz-x.desktop\n" +
                 "run\tbegun\nrun-outside\t" + victim + "\t\nrun-pending\t" + victim + "\n");
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    for (const auto& entry : fs::recursive_directory_iterator(Dir.File("")))
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0);
    ASSERT_EQ(::chown(Dir.File("").c_str(), uid, gid), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        const TUninstallResult result = Uninstall(FilePath(Target), true);
        ::_exit(result.Ignored.empty() ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFileBytes(victim), "precious");
    EXPECT_FALSE(fs::exists(Target + "/Dadeviz"));
}

// A record someone else owns is trusted for no name outside the target.
TEST_F(SetupCore, RecordOfSomeoneElseNamesNothingOutside) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the record to someone else";
    ASSERT_TRUE(Install());
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no second user on this machine";
    const TSetupManifest own = ReadManifest(FilePath(Target));
    ASSERT_FALSE(own.Entries.empty());
    EXPECT_TRUE(own.Ignored.empty());
    ASSERT_EQ(::chown((Target + "/" + ManifestName).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const TSetupManifest foreign = ReadManifest(FilePath(Target));
    EXPECT_TRUE(foreign.Entries.empty());
    EXPECT_EQ(foreign.Files, own.Files);
    EXPECT_FALSE(foreign.Ignored.empty());
}

// A link where setup writes a file of its own is replaced, never written through: the record,
// the note of the last target, a menu entry and the kept name of a user's file.
struct LinkRow {
    const char* Name;
    std::function<std::string(const TSetupManifest&, const std::string& target)> Where;
    // The user's file is kept under this name (a link at the first choice is not used).
    const char* KeptAs = "liesmich.txt.kept-by-setup";
};

std::vector<LinkRow> linkRows() {
    return {LinkRow{"record", [](const TSetupManifest&,
                                 const std::string& t) { return t + "/" + ManifestName; }},
            LinkRow{"note",
                    [](const TSetupManifest& r, const std::string&) { return r.Notes[0].Bytes(); }},
            LinkRow{"menu_entry", [](const TSetupManifest& r,
                                     const std::string&) { return r.Entries[0].Bytes(); }},
            LinkRow{"autostart_entry", [](const TSetupManifest& r,
                                          const std::string&) { return r.Entries.back().Bytes(); }},
            LinkRow{"group_file", [](const TSetupManifest& r,
                                     const std::string&) { return r.Groups[0].Bytes(); }},
            LinkRow{"kept_name",
                    [](const TSetupManifest&, const std::string& t) {
                        return t + "/liesmich.txt.kept-by-setup";
                    },
                    "liesmich.txt.kept-by-setup-2"}};
}

class PlantedLink : public SetupCore, public ::testing::WithParamInterface<LinkRow> {};

TEST_P(PlantedLink, IsReplacedNotFollowed) {
    ASSERT_TRUE(Install());
    // A user's file under a product file's name: it is kept aside under a name of its own.
    fs::remove(Target + "/liesmich.txt");
    WriteFileBytes(Target + "/liesmich.txt", "meine Notizen");
    TSetupManifest record = ReadManifest(FilePath(Target));
    std::erase(record.Files, FilePath("liesmich.txt"));
    WriteManifest(FilePath(Target), record);
    const TestPath victim = Dir.File("victim");
    WriteFileBytes(victim, "precious");
    const std::string link = GetParam().Where(record, Target);
    fs::remove(link);
    fs::create_symlink(std::string(victim), link);
    Version("2");
    ASSERT_TRUE(Install()) << (Errors.empty() ? "" : Errors.back());
    EXPECT_EQ(ReadFileBytes(victim), "precious");
    const TestPath kept = Target + "/" + GetParam().KeptAs;
    EXPECT_FALSE(fs::is_symlink(kept));
    EXPECT_EQ(ReadFileBytes(kept), "meine Notizen");
    if (link != kept.substr(0, link.size())) {
        EXPECT_FALSE(fs::is_symlink(link)) << link;
    }
    Uninstall(FilePath(Target), true);
    EXPECT_EQ(ReadFileBytes(victim), "precious");
}

INSTANTIATE_TEST_SUITE_P(Setup, PlantedLink, ::testing::ValuesIn(linkRows()),
                         [](const auto& row) { return std::string(row.param.Name); });

// The same rows run by a user (root's child as "nobody", who owns the target, the home and the
// file the link leads to, so that a write through the link would succeed).
class PlantedLinkAsAUser : public SetupCore, public ::testing::WithParamInterface<LinkRow> {};

TEST_P(PlantedLinkAsAUser, IsReplacedNotFollowed) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and the user nobody";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const TestPath victim = Dir.File("victim");
    WriteFileBytes(victim, "precious");
    for (const auto& entry : fs::recursive_directory_iterator(Dir.File("")))
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0);
    ASSERT_EQ(::chown(Dir.File("").c_str(), uid, gid), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        if (!Install())
            ::_exit(3);
        fs::remove(Target + "/liesmich.txt");
        WriteFileBytes(Target + "/liesmich.txt", "meine Notizen");
        TSetupManifest record = ReadManifest(FilePath(Target));
        std::erase(record.Files, FilePath("liesmich.txt"));
        WriteManifest(FilePath(Target), record);
        const std::string link = GetParam().Where(record, Target);
        fs::remove(link);
        fs::create_symlink(std::string(victim), link);
        Version("2");
        if (!Install())
            ::_exit(4);
        if (ReadFileBytes(victim) != "precious")
            ::_exit(5);
        const TestPath kept = Target + "/" + GetParam().KeptAs;
        if (fs::is_symlink(kept) || ReadFileBytes(kept) != "meine Notizen")
            ::_exit(6);
        if (link != kept.substr(0, link.size()) && fs::is_symlink(link))
            ::_exit(7);
        Uninstall(FilePath(Target), true);
        ::_exit(ReadFileBytes(victim) == "precious" ? 0 : 8);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "step " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(ReadFileBytes(victim), "precious");
}

INSTANTIATE_TEST_SUITE_P(Setup, PlantedLinkAsAUser, ::testing::ValuesIn(linkRows()),
                         [](const auto& row) { return std::string(row.param.Name); });

// One run per target: a second run, or an uninstall, while one holds the target is refused
// with the message and changes nothing; afterwards the result equals one clean run.
TEST_F(SetupCore, SecondRunOnATargetIsRefused) {
    fs::create_directories(Target);
    TInstallRun first{FilePath(Source), FilePath(Target)};
    ASSERT_TRUE(first.Begin(true));
    ASSERT_TRUE(first.CopyFile(FilePath(Source + "/Dadeviz"), FilePath("Dadeviz")));
    const auto during = State();
    EXPECT_FALSE(Install());
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].rfind("M" + std::to_string(int(smAnotherSetupRuns)), 0), 0u) << Errors[0];
    const TUninstallResult busy = Uninstall(FilePath(Target), true);
    EXPECT_TRUE(busy.Busy);
    EXPECT_EQ(State(), during);
    EXPECT_TRUE(first.Rollback().empty());
    EXPECT_FALSE(fs::exists(Target));
    // Free again: one clean run.
    Errors.clear();
    ASSERT_TRUE(Install()) << (Errors.empty() ? "" : Errors.back());
    EXPECT_FALSE(ReadManifest(FilePath(Target)).Running);
}

// Two whole runs started together: one waits for nothing and installs, the other refuses or
// comes after; the result is one clean installation.
TEST_F(SetupCore, TwoRunsStartedTogetherEndAsOneInstallation) {
    ASSERT_TRUE(Install());
    const auto clean = State();
    ASSERT_TRUE(Uninstall(FilePath(Target), true).Errors.empty());
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            char byte;
            (void)!::read(go[0], &byte, 1);
            ::_exit(Install() ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]); // both start now
    int succeeded = 0;
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        succeeded += WEXITSTATUS(status) == 0;
    }
    EXPECT_GE(succeeded, 1);
    EXPECT_FALSE(ReadManifest(FilePath(Target)).Running);
    EXPECT_EQ(State(), clean);
}

// Killed right after the group service put a menu or autostart file in place, before the run
// recorded it: the file was journaled before, so the next run's undo removes it.
class KilledAfterEntry : public SetupCore, public ::testing::WithParamInterface<int> {};

TEST_P(KilledAfterEntry, TheUndoRemovesIt) {
    ASSERT_TRUE(KilledInChild([&] { Install(0, {}, GetParam()); }));
    EXPECT_TRUE(ReadManifest(FilePath(Target)).Running);
    EXPECT_TRUE(UndoUnfinishedRun(FilePath(Target)));
    for (const auto& [name, bytes] : treeOf(Home))
        EXPECT_EQ(name.back(), '/') << name << " left behind";
    EXPECT_FALSE(fs::exists(Target));
}

// The calls of a registration: the group, its items, the autostart group and its entry.
INSTANTIATE_TEST_SUITE_P(Setup, KilledAfterEntry, ::testing::Values(1, 2, 4, 7, 9, 10));

// A first installation killed at any step: the next run starts over in the same folder.
class KilledFirstRun : public SetupCore, public ::testing::WithParamInterface<int> {};

TEST_P(KilledFirstRun, TheNextRunInstalls) {
    const int killAt = GetParam();
    ASSERT_TRUE(KilledInChild([&] {
        int step = 0;
        Install(0, [&](const std::string&) {
            if (step++ == killAt)
                ::kill(::getpid(), SIGKILL);
        });
    }));
    ASSERT_TRUE(Install()) << (Errors.empty() ? "" : Errors.back());
    EXPECT_EQ(ReadFileBytes(Target + "/Dadeviz"), "Dadeviz version 1");
    // The folder counts as made by setup: the uninstall removes it.
    ASSERT_TRUE(Uninstall(FilePath(Target), true).Errors.empty());
    EXPECT_FALSE(fs::exists(Target));
}

INSTANTIATE_TEST_SUITE_P(Setup, KilledFirstRun, ::testing::Values(0, 1, 3, 6, 7, 10));

// Temporary files of setup's naming that killed runs left go with the next run and with the
// uninstall; a user's file of a similar name stays.
TEST_F(SetupCore, LeftoversOfKilledRunsAreRemoved) {
    ASSERT_TRUE(Install());
    const std::vector<std::string> leftovers{
        Target + "/.setup.manifest.ab12cd34.tmp",
        Target + "/.Dadeviz.0a1b2c3d.tmp",
        Home + "/share/applications/.vornaxel-Dadeviz-Termine-1.desktop.ab12cd34.tmp",
        Home + "/share/applications/vornaxel-Dadeviz-Termine-1.desktop.Ab1Cd2",
        Home + "/config/menus/applications-merged/.vornaxel-Dadeviz.menu.ab12cd34.tmp",
        Home + "/config/autostart/.vornaxel-Autostart-x.desktop.ab12cd34.tmp",
        Home + "/share/vornaxel/.setup-Dadeviz.target.ab12cd34.tmp"};
    const std::vector<std::string> users{Target + "/.notes.ab12cd34.tmp",
                                         Home + "/share/applications/.mine.desktop.ab12cd34.tmp"};
    for (const auto& uninstall : {false, true}) {
        for (const auto& name : leftovers)
            WriteFileBytes(name, "half");
        for (const auto& name : users)
            WriteFileBytes(name, "mine");
        if (uninstall)
            Uninstall(FilePath(Target), false);
        else
            ASSERT_TRUE(Install());
        for (const auto& name : leftovers)
            EXPECT_FALSE(fs::exists(name)) << name << (uninstall ? " (uninstall)" : " (run)");
        for (const auto& name : users)
            EXPECT_EQ(ReadFileBytes(name), "mine");
    }
}

// The unpacking program and what it starts end with setup: killed while it runs, nothing it
// started writes into the target afterwards (and so not after an uninstall); what the user
// saves after that is not taken for the program's.
TEST_F(SetupCore, UnpackingProgramEndsWithSetup) {
    WriteFileBytes(Source + "/unz", "#!/bin/sh\n(sleep 1; echo spaet > SPAET.TXT) &\n"
                                    "kill -9 \"$SETUP_PID\"\nsleep 3\necho spaet > AUCH.TXT\n");
    fs::permissions(Source + "/unz", fs::perms::owner_all);
    ASSERT_TRUE(KilledInChild([&] {
        ::setenv("SETUP_PID", std::to_string(::getpid()).c_str(), 1);
        Install();
    }));
    // A document the user saves after setup has gone is the user's, not the program's.
    ::sleep(2);
    WriteFileBytes(Target + "/Brief.odt", "mein Brief");
    const TUninstallResult result = Uninstall(FilePath(Target), true);
    EXPECT_TRUE(result.Errors.empty()) << result.Errors[0];
    EXPECT_EQ(ReadFileBytes(Target + "/Brief.odt"), "mein Brief");
    ::sleep(3);
    EXPECT_FALSE(fs::exists(Target + "/SPAET.TXT"));
    EXPECT_FALSE(fs::exists(Target + "/AUCH.TXT"));
}

// A file of the user's with a product file's name, which setup did not write: kept under a
// name of its own and named at the end; a failed run puts it back under its own name.
TEST_F(SetupCore, UsersFileOfAProductNameIsKept) {
    fs::create_directories(Target);
    WriteFileBytes(Target + "/liesmich.txt", "meine Notizen");
    FailingIo io;
    // The second copy fails: the run is undone.
    EXPECT_FALSE(Install(0, [&](const std::string& step) { io.Failing = step != "begun"; }));
    io.Failing = false;
    EXPECT_EQ(ReadFileBytes(Target + "/liesmich.txt"), "meine Notizen");
    Said.clear();
    ASSERT_TRUE(Install()) << (Errors.empty() ? "" : Errors.back());
    EXPECT_EQ(ReadFileBytes(Target + "/liesmich.txt"), "liesmich.txt version 1");
    EXPECT_EQ(ReadFileBytes(Target + "/liesmich.txt.kept-by-setup"), "meine Notizen");
    const std::string kept =
        "M" + std::to_string(int(smUserFileKept)) + " " + Target + "/liesmich.txt.kept-by-setup";
    EXPECT_NE(std::find(Said.begin(), Said.end(), kept), Said.end());
    // Its own file now: the uninstall keeps it.
    Uninstall(FilePath(Target), true);
    EXPECT_EQ(ReadFileBytes(Target + "/liesmich.txt.kept-by-setup"), "meine Notizen");
}

// --remove-data removes the appointment file also after the user changed it (they asked for
// it), and says so where it cannot.
TEST_F(SetupCore, RemoveDataRemovesAUsedDataFile) {
    ASSERT_TRUE(Install());
    WriteFileBytes(Target + "/TERMINE.QLM", "meine Termine");
    const TUninstallResult result = Uninstall(FilePath(Target), true);
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_FALSE(result.DataNotRemoved);
    EXPECT_FALSE(fs::exists(Target));
}

// A target inside the source reached through a bind mount: the same folder by device and
// inode, refused like any other.
TEST_F(SetupCore, TargetInsideTheSourceThroughABindMountIsRefused) {
    const TestPath mount = Dir.File("Programme/gebunden");
    fs::create_directories(mount);
    if (::geteuid() != 0 ||
        std::system(("mount --bind '" + Source + "' '" + mount + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no bind mount here";
    const bool overlaps = TargetOverlapsSource(FilePath(Source), FilePath(mount + "/Dadeviz"));
    const bool holds = TargetOverlapsSource(FilePath(mount + "/sub"), FilePath(Source));
    std::system(("umount '" + mount + "'").c_str());
    EXPECT_TRUE(overlaps);
    EXPECT_TRUE(holds);
}

} // namespace

// The data-file rule, as the copy, the registration and the uninstall ask it.
struct DataFileRow {
    const char* Name;     // the source file's name
    const char* InTarget; // the data file the target has ("" none)
    bool Kept;            // the copy leaves the target's alone
    const char* Argument; // the data file the menu items open
    bool TargetHasOne;    // the target has a data file
};

class DataFileRule : public ::testing::TestWithParam<DataFileRow> {};

TEST_P(DataFileRule, OneAnswerForEveryStep) {
    const DataFileRow& row = GetParam();
    TempDir dir;
    const std::string target = dir.File("ziel");
    fs::create_directories(target);
    if (*row.InTarget)
        WriteFileBytes(target + "/" + row.InTarget, "meine Termine");
    EXPECT_EQ(KeepsDataFile(FilePath(target), FilePath(row.Name)), row.Kept);
    EXPECT_EQ(DataFileArgument(target), row.Argument);
    EXPECT_EQ(IsDataFileName(FilePath(row.Name)), std::string(row.Name) == "TERMINE.QLM" ||
                                                      std::string(row.Name) == "termine.qlm" ||
                                                      std::string(row.Name) == "Termine.Qlm");
    EXPECT_EQ(DataFileInTarget(FilePath(target)).empty(), !row.TargetHasOne);
}

INSTANTIATE_TEST_SUITE_P(
    Setup, DataFileRule,
    ::testing::Values(DataFileRow{"TERMINE.QLM", "TERMINE.QLM", true, "TERMINE.QLM", true},
                      DataFileRow{"termine.qlm", "TERMINE.QLM", true, "TERMINE.QLM", true},
                      DataFileRow{"Termine.Qlm", "termine.qlm", true, "termine.qlm", true},
                      DataFileRow{"TERMINE.QLM", "", false, "TERMINE.QLM", false},
                      DataFileRow{"TERMINE.QLM.bak", "TERMINE.QLM", false, "TERMINE.QLM", true},
                      DataFileRow{"sub/TERMINE.QLM", "TERMINE.QLM", false, "TERMINE.QLM", true},
                      DataFileRow{"Dadeviz", "TERMINE.QLM", false, "TERMINE.QLM", true},
                      DataFileRow{"TERMINE.QLM", "TERMINE.QLX", false, "TERMINE.QLM", false}),
    [](const auto& row) { return "row" + std::to_string(row.index); });
