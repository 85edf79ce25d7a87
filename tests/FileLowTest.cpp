/*
 * Tests FileCopy, ExecProgram and RunProgramAndWait on real files in a temporary folder. Copy
 * tests may put their own IFileLowIo under the copy loop with SetFileLowIo, to log reads or script
 * faults, and they turn the program's halt into an exception with SetHaltHandler so that the test
 * process survives it. Both hooks must be set before the call under test and are cleared in
 * TearDown. Program tests start a copied probe, which inherits the path of a record file through
 * the environment; its record is then read back and compared field by field.
 */
#include "FileLow.h"
#include "FileSizeLimit.h"
#include "Halt.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The i / 251 term breaks the period of 256 that i * 7 alone would have: byte 0 is 0, but byte 256
// is (1792 + 1) & 0xFF = 1. Blocks that are swapped, repeated or shifted therefore show up in a
// comparison.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// A failed stat is recorded without ending the test, so the struct starts zeroed to give the
// caller defined values. Links are followed.
struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// Sets the access time and the modification time alike. The ASSERT leaves only this helper on
// failure; the calling test goes on.
void setMtime(const std::string& path, time_t sec, long nsec) {
    const struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Passes every call to the system and keeps the size of each read.
class RecordingIo : public IFileLowIo {
public:
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        const ssize_t n = ::read(fd, buffer, size);
        // The raw result is kept, so the empty read at the end of the file appears as 0 and an
        // error would appear as -1.
        Reads.push_back(n);
        return n;
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        return ::write(fd, buffer, size);
    }
    std::vector<ssize_t> Reads;
};

// Names in the folder that are not the test's own: temporary files left behind.
std::vector<std::string> leftovers(const TempDir& dir) {
    // Temporary files are told by a leading dot, so a test here must not create dot files of its
    // own. Only the top folder is searched, not the folders below it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        if (entry.path().filename().native().front() == '.')
            names.push_back(entry.path().filename().native());
    return names;
}

// Shared ground of the copy tests: a fresh folder, scripted dialogs that record the message boxes,
// and a halt that can be caught.
class FileCopyTest : public ::testing::Test {
protected:
    // The umask is fixed so that the expected permission bits do not depend on the shell that
    // starts the tests.
    void SetUp() override {
        ::umask(022);
        // Throwing unwinds out of FileCopy, so code after the call is reached only if the copy
        // went on.
        SetHaltHandler([](int code) { throw EHaltForTesting{code}; });
    }
    // The io objects are locals of the test bodies and are already gone here, so the pointer must
    // not stay set for the next test.
    void TearDown() override {
        SetHaltHandler(nullptr);
        SetFileLowIo(nullptr);
    }

    // FileCopy must show the copy-error box for the source, the system's reason on a second
    // line, end the program with code 0, and leave no temporary file.
    void ExpectCopyError(const FilePath& source, const FilePath& target,
                         const std::string& reason = {}) {
        try {
            FileCopy(source, target);
            ADD_FAILURE() << "FileCopy went on after a copy error";
        } catch (const EHaltForTesting& halt) {
            EXPECT_EQ(halt.ExitCode, 0);
        }
        // An ASSERT, because the lines below index the first box. Exactly one box is allowed, so a
        // test that calls this helper twice has to clear the dialogs in between.
        ASSERT_EQ(Dialogs.Boxes().size(), 1u);
        EXPECT_EQ(Dialogs.Boxes()[0].Type, mtError);
        EXPECT_EQ(Dialogs.Boxes()[0].Buttons, static_cast<TMsgDlgButtons>(mbOK));
        const std::string head = "Kopierfehler bei Datei " + ShowPath(source) + "\n";
        EXPECT_EQ(Dialogs.Boxes()[0].Text.substr(0, head.size()), head);
        // Even when the caller names no reason, some text must follow the first line.
        EXPECT_GT(Dialogs.Boxes()[0].Text.size(), head.size()) << "no reason given";
        if (!reason.empty()) {
            EXPECT_EQ(Dialogs.Boxes()[0].Text.substr(head.size()), reason);
        }
        EXPECT_EQ(leftovers(Dir), std::vector<std::string>{});
    }

    TempDir Dir;
    ScriptedDialogs Dialogs;
};

struct CopyCase {
    std::size_t Size;
    std::vector<ssize_t> Reads; // the blocks the loop reads, the final empty read included
};

// GoogleTest finds this overload through the argument's type and uses it to show the parameter.
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.Size << " bytes";
}

class FileCopySizes : public FileCopyTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(FileCopySizes, CopiesContentTimeAndModeInBlocks) {
    const auto& param = GetParam();
    const TestPath source = Dir.File("src.dat");
    const TestPath target = Dir.File("dst.dat");
    Dir.Write("src.dat", pattern(param.Size));
    ASSERT_EQ(::chmod(source.c_str(), 0750), 0);
    // The nanoseconds are not zero, so a copy that kept only whole seconds would fail.
    setMtime(source, 1234567890, 123456789);

    RecordingIo io;
    // Installed only after the source has been written, just before the copy it is to observe.
    SetFileLowIo(&io);
    FileCopy(source, target);

    EXPECT_TRUE(Dialogs.Boxes().empty());
    EXPECT_EQ(Dir.Read("dst.dat"), pattern(param.Size));
    // Comparing the whole list checks the block size and also that the loop reads on until it gets
    // an empty read.
    EXPECT_EQ(io.Reads, param.Reads);
    const struct stat st = statOf(target);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    // The target did not exist before, so its mode comes from the source. An existing target keeps
    // its own, as a later test checks.
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_EQ(leftovers(Dir), std::vector<std::string>{});
}

constexpr ssize_t kBlock = static_cast<ssize_t>(CopyBlockSize);

// The sizes sit on the edges of the block loop. An empty file ends at the first read, a file of
// exactly one block still needs a second, empty read, and one byte more gives a tail of 1. Two
// blocks and 904 bytes read as block, block, 904, 0.
INSTANTIATE_TEST_SUITE_P(
    FileLow, FileCopySizes,
    ::testing::Values(CopyCase{0, {0}}, CopyCase{1, {1, 0}}, CopyCase{CopyBlockSize, {kBlock, 0}},
                      CopyCase{CopyBlockSize + 1, {kBlock, 1, 0}},
                      CopyCase{2 * CopyBlockSize + 904, {kBlock, kBlock, 904, 0}}));

TEST_F(FileCopyTest, CopyOfAReadOnlySourceCanBeReplacedLater) {
    Dir.Write("src", "v1");
    ASSERT_EQ(::chmod(Dir.File("src").c_str(), 0555), 0);
    FileCopy(Dir.File("src"), Dir.File("dst"));
    // The source's 0555 plus the owner's write bit 0200 gives 0755, which keeps the copy writable
    // for its owner.
    EXPECT_EQ(statOf(Dir.File("dst")).st_mode & 0777, 0755u);
    // The source is made writable again only so that the test itself can rewrite it.
    ASSERT_EQ(::chmod(Dir.File("src").c_str(), 0755), 0);
    Dir.Write("src", "v2");
    FileCopy(Dir.File("src"), Dir.File("dst"));
    EXPECT_TRUE(Dialogs.Boxes().empty());
    EXPECT_EQ(Dir.Read("dst"), "v2");
}

TEST_F(FileCopyTest, ReplacesAnExistingTargetKeepingItsPermissions) {
    Dir.Write("src", "new");
    // The old content is far longer than the new three bytes, so any rest of it left behind would
    // show in the comparison.
    Dir.Write("dst", pattern(10000));
    ASSERT_EQ(::chmod(Dir.File("dst").c_str(), 0640), 0);
    FileCopy(Dir.File("src"), Dir.File("dst"));
    EXPECT_TRUE(Dialogs.Boxes().empty());
    EXPECT_EQ(Dir.Read("dst"), "new");
    EXPECT_EQ(statOf(Dir.File("dst")).st_mode & 0777, 0640u);
}

// Folder and file names as a Linux system has them: the bytes reach the system unchanged.
class FileCopyNames : public FileCopyTest, public ::testing::WithParamInterface<const char*> {};

// The name is used for the folder, the source file and part of the target, so each path handed to
// FileCopy carries it more than once.
TEST_P(FileCopyNames, AnyNameIsCopied) {
    const std::string name = GetParam();
    fs::create_directory(Dir.File(name));
    Dir.Write(name + "/" + name + ".txt", "abc");
    FileCopy(Dir.File(name + "/" + name + ".txt"), Dir.File(name + "/copy " + name));
    EXPECT_TRUE(Dialogs.Boxes().empty());
    EXPECT_EQ(Dir.Read(name + "/copy " + name), "abc");
}

// The lone byte 0xFC never occurs in valid UTF-8, so a name that went through a text conversion on
// its way would be changed or refused. The last name brings commas, blanks and both kinds of
// quotes.
INSTANTIATE_TEST_SUITE_P(FileLow, FileCopyNames,
                         ::testing::Values("plain", "M\xC3\xBCller Dateien",
                                           "\xC5\x81\xC3\xB3\x64\xC5\xBA",
                                           "\xD0\x94\xD0\xBE\xD0\xBC", "\xE6\x97\xA5\xE6\x9C\xAC",
                                           "M\xFCller", "a, b \"c\" 'd'"));

TEST_F(FileCopyTest, MissingSourceLeavesTheTargetAsItWas) {
    Dir.Write("dst", "old");
    // The expected reason is the system's text for ENOENT.
    ExpectCopyError(Dir.File("missing"), Dir.File("dst"), "No such file or directory");
    EXPECT_EQ(Dir.Read("dst"), "old");
}

TEST_F(FileCopyTest, TargetThatCannotBeReplacedEndsTheProgram) {
    // A directory in the target's place cannot be replaced by a file, not even by root.
    Dir.Write("src", "data");
    fs::create_directory(Dir.File("dst"));
    ExpectCopyError(Dir.File("src"), Dir.File("dst"), "Is a directory");
    EXPECT_TRUE(fs::is_directory(Dir.File("dst")));
}

TEST_F(FileCopyTest, TargetInAMissingFolderEndsTheProgram) {
    Dir.Write("src", "data");
    // The fault lies with the target here, yet the box must still name the source in its first
    // line, as the helper checks.
    ExpectCopyError(Dir.File("src"), Dir.File("nowhere/dst"), "No such file or directory");
}

TEST_F(FileCopyTest, SourceLockedByAnotherLeavesTheTargetAsItWas) {
    Dir.Write("src", "data");
    Dir.Write("dst", "old");
    // A flock lock belongs to the open file description, not to the process. This separate open
    // therefore conflicts with one made by FileCopy, although both are in the same process.
    const int holder = ::open(Dir.File("src").c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    ExpectCopyError(Dir.File("src"), Dir.File("dst"));
    ::close(holder);
    EXPECT_EQ(Dir.Read("dst"), "old");
    EXPECT_EQ(Dir.Read("src"), "data");
}

TEST_F(FileCopyTest, SourceThatIsNoRegularFileIsRefusedWithoutBlocking) {
    fs::create_directory(Dir.File("folder"));
    ExpectCopyError(Dir.File("folder"), Dir.File("dst"), "Is a directory");
    // The helper expects exactly one box, so the one from the folder case has to go first.
    Dialogs.Clear();
    // A plain open of a pipe for reading waits for a writer. None ever comes here, so a copy that
    // opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(Dir.File("pipe").c_str(), 0644), 0);
    ExpectCopyError(Dir.File("pipe"), Dir.File("dst"), "Not a regular file");
    EXPECT_FALSE(fs::exists(Dir.File("dst")));
}

TEST_F(FileCopyTest, CopyOntoItselfKeepsTheFile) {
    Dir.Write("src", "precious");
    // A hard link gives the same file a second path, so comparing the two paths would not reveal
    // that source and target are one.
    ASSERT_EQ(::link(Dir.File("src").c_str(), Dir.File("alias").c_str()), 0);
    ExpectCopyError(Dir.File("src"), Dir.File("alias"));
    EXPECT_EQ(Dir.Read("src"), "precious");
}

TEST_F(FileCopyTest, LinkAtTheTargetIsReplacedNotWrittenThrough) {
    Dir.Write("src", "new");
    Dir.Write("elsewhere", "keep me");
    ASSERT_EQ(::symlink(Dir.File("elsewhere").c_str(), Dir.File("dst").c_str()), 0);
    FileCopy(Dir.File("src"), Dir.File("dst"));
    EXPECT_TRUE(Dialogs.Boxes().empty());
    // Reading dst alone would give "new" even if the copy had gone through the link. Only the
    // missing link and the unchanged file elsewhere tell the two apart.
    EXPECT_FALSE(fs::is_symlink(Dir.File("dst")));
    EXPECT_EQ(Dir.Read("dst"), "new");
    EXPECT_EQ(Dir.Read("elsewhere"), "keep me");
}

TEST_F(FileCopyTest, RunningProgramIsReplaced) {
    // Writing into a running program fails (ETXTBSY); a replaced file does not disturb it.
    fs::copy_file("/bin/sleep", Dir.File("prog"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child runs for five seconds at most. If exec fails it leaves with _exit, so it never
    // continues into the test code or its exit handlers.
    if (child == 0) {
        ::execl(Dir.File("prog").c_str(), "prog", "5", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the child runs the file, there is nothing busy to replace.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool busy = false;
    while (!busy && std::chrono::steady_clock::now() < deadline) {
        const int fd = ::open(Dir.File("prog").c_str(), O_WRONLY);
        // Opening for writing without truncation changes nothing in the file. ETXTBSY is the sign
        // that the child is now running it.
        busy = fd < 0 && errno == ETXTBSY;
        if (fd >= 0)
            ::close(fd);
        if (!busy)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Dir.Write("src", "#!/bin/sh\nexit 0\n");
    FileCopy(Dir.File("src"), Dir.File("prog"));
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    // Checked after the child has been ended and reaped. Without a busy program the successful
    // copy would prove nothing.
    EXPECT_TRUE(busy) << "the program never ran";
    EXPECT_TRUE(Dialogs.Boxes().empty());
    EXPECT_EQ(Dir.Read("prog"), "#!/bin/sh\nexit 0\n");
}

// A full disk, as a file-size limit stands in for one (root ignores permissions, not limits):
// the copy fails in a child process, and the target keeps its old bytes.
TEST_F(FileCopyTest, FullDiskLeavesTheTargetAsItWas) {
    // The source has to be larger than the 65536 bytes allowed below, or no write would fail.
    Dir.Write("src", pattern(3 * CopyBlockSize));
    Dir.Write("dst", "old data");
    const int status = RunWithFileSizeLimit(65536, [&] {
        // Exit codes tell the outcomes apart: a halt with code 0 ends the child with 10 + 0 = 10,
        // while a copy that went on returns 0.
        SetHaltHandler([](int code) { ::_exit(10 + code); });
        FileCopy(Dir.File("src"), Dir.File("dst"));
        return 0;
    });
    EXPECT_EQ(status, 10) << "the copy did not end the program, or died of a signal";
    EXPECT_EQ(Dir.Read("dst"), "old data");
    EXPECT_EQ(leftovers(Dir), std::vector<std::string>{});
}

TEST_F(FileCopyTest, WriteToAFullDeviceEndsTheProgram) {
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    Dir.Write("src", pattern(5000));
    // A device in the target's place is not replaced: it is refused.
    try {
        FileCopy(Dir.File("src"), FilePath("/dev/full"));
        ADD_FAILURE() << "FileCopy went on after a copy error";
    } catch (const EHaltForTesting&) {
    }
    ASSERT_EQ(Dialogs.Boxes().size(), 1u);
    // The refusal rests on the kind of file, so the box does not give the text for a full disk.
    EXPECT_NE(Dialogs.Boxes()[0].Text.find("Not a regular file"), std::string::npos);
}

// Fails one chosen call of the loop and passes the others to the system.
class FaultyIo : public IFileLowIo {
public:
    // failingCall counts from 1 and counts only calls of the chosen kind: with failRead false,
    // reads pass through uncounted. Only that one call fails; later ones reach the system again.
    FaultyIo(bool failRead, int failingCall, ssize_t result, int error)
        : failRead_(failRead), failingCall_(failingCall), result_(result), error_(error) {}
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        if (failRead_ && ++calls_ == failingCall_)
            return fail();
        return ::read(fd, buffer, size);
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        if (!failRead_ && ++calls_ == failingCall_)
            return fail();
        return ::write(fd, buffer, size);
    }

private:
    // errno is set right before returning, as a system call would leave it. A result of 0 with
    // error 0 plays a write that moves nothing and reports no error.
    ssize_t fail() {
        errno = error_;
        return result_;
    }
    bool failRead_;
    int failingCall_;
    ssize_t result_;
    int error_;
    int calls_ = 0;
};

struct FaultCase {
    const char* Name;
    bool FailRead;
    int FailingCall;
    ssize_t Result;
    int Error;
    bool TargetExisted;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.Name;
}

class FileCopyFaults : public FileCopyTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FileCopyFaults, EndTheProgramAndLeaveNoHalfFile) {
    const auto& param = GetParam();
    // Three blocks give the loop enough calls for a fault in the second or third one, after some
    // data has already been written.
    Dir.Write("src", pattern(3 * CopyBlockSize));
    if (param.TargetExisted)
        Dir.Write("dst", "old");
    FaultyIo io(param.FailRead, param.FailingCall, param.Result, param.Error);
    SetFileLowIo(&io);
    ExpectCopyError(Dir.File("src"), Dir.File("dst"));
    // An old target must survive with its bytes, and where there was none, no partly written file
    // may appear.
    if (param.TargetExisted)
        EXPECT_EQ(Dir.Read("dst"), "old");
    else
        EXPECT_FALSE(fs::exists(Dir.File("dst")));
}

// In SecondReadFails the first block has been read when EIO comes. WriteMovesNothing returns 0 at
// the third write, where a loop that simply tried again could make no progress from a real call of
// that kind.
INSTANTIATE_TEST_SUITE_P(FileLow, FileCopyFaults,
                         ::testing::Values(FaultCase{"FirstWriteFails", false, 1, -1, ENOSPC,
                                                     false},
                                           FaultCase{"SecondWriteFails", false, 2, -1, EIO, true},
                                           FaultCase{"WriteMovesNothing", false, 3, 0, 0, true},
                                           FaultCase{"SecondReadFails", true, 2, -1, EIO, false}),
                         [](const auto& row) { return std::string(row.param.Name); });

// Writes at most a few bytes per call and is interrupted now and then.
class ChoppyIo : public IFileLowIo {
public:
    // Every second read is interrupted and the others give at most 1000 bytes. For 5000 bytes,
    // calls 1, 3, 5, 7 and 9 deliver data and call 11 finds the end.
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        if (++reads_ % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::read(fd, buffer, std::min<std::size_t>(size, 1000));
    }
    // Every third write is interrupted and the others take at most 100 bytes, so 5000 bytes need
    // at least 50 successful writes. A loop that ignored the returned count would lose data.
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        if (++writes_ % 3 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, buffer, std::min<std::size_t>(size, 100));
    }

private:
    int reads_ = 0;
    int writes_ = 0;
};

TEST_F(FileCopyTest, PartialAndInterruptedCallsStillCopyEverything) {
    Dir.Write("src", pattern(5000));
    ChoppyIo io;
    SetFileLowIo(&io);
    FileCopy(Dir.File("src"), Dir.File("dst"));
    EXPECT_TRUE(Dialogs.Boxes().empty());
    EXPECT_EQ(Dir.Read("dst"), pattern(5000));
}

// ExecProgram with the probe program, which records its current folder and arguments.
class ExecProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record = Dir.File("record");
        ::setenv("FILELOW_PROBE_OUT", Record.c_str(), 1);
        // The current folder belongs to the whole process and the tests change it, so it is
        // remembered here and put back in TearDown.
        Cwd = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(Cwd);
        ::unsetenv("FILELOW_PROBE_OUT");
    }

    // Copies the probe into the test folder under that relative path.
    std::string InstallProbe(const std::string& relative) {
        // FILELOW_PROBE is the path of the built probe, supplied by the build. Copying it lets
        // each test choose the name and folder it is started from.
        const fs::path path = fs::path(Dir.Path().c_str()) / relative;
        fs::create_directories(path.parent_path());
        fs::copy_file(FILELOW_PROBE, path);
        return path.string();
    }

    // The probe's record: current folder first, then the arguments.
    std::vector<std::string> WaitForRecord() {
        // ExecProgram may return before the probe has finished, so the record is polled for. After
        // 30 seconds the list comes back empty, which the callers catch by checking its size.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(Record) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<std::string> fields;
        if (!fs::exists(Record))
            return fields;
        const std::string bytes = ReadFileBytes(Record);
        std::size_t start = 0;
        // Each field ends with a zero byte instead of being separated by one, so an empty argument
        // would still count as a field. The bytes "/t", 0, "x", 0 give the two fields "/t" and
        // "x".
        for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            fields.push_back(bytes.substr(start, end - start));
        return fields;
    }

    TempDir Dir;
    std::string Record;
    fs::path Cwd;
};

// Installed and Called differ where the program is asked for by a name other than that of the file
// on disk.
struct ProgramCase {
    const char* Name;
    const char* Installed; // where the probe lies, below the test folder
    const char* Called;    // the program path handed to ExecProgram
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.Name;
}

class ExecProgramStarts : public ExecProgramTest,
                          public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ExecProgramStarts, ProgramAndArgumentReachTheProgramUninterpreted) {
    const std::string installed = InstallProbe(GetParam().Installed);
    // The folder name carries shell characters too, and as the current folder it has to be passed
    // on to the program.
    const TestPath target = Dir.File("Ziel $HOME; `x` & (y)");
    fs::create_directory(target);
    fs::current_path(target);
    // Through a shell this text would split into several arguments, create pwned and redirect
    // output to out. It must arrive as one argument, and neither file may exist afterwards.
    const std::string argument = "daten 1.zip; touch pwned $(touch pwned) 'a' \"b\" * > out";

    const auto result = ExecProgram(Dir.File(GetParam().Called), FilePath(argument));

    // WinExec's convention: results above 31 mean that the program was started.
    EXPECT_GE(result, 32);
    const auto fields = WaitForRecord();
    ASSERT_EQ(fields.size(), 2u) << "the probe did not run as " << installed;
    EXPECT_EQ(fields[0], target);
    EXPECT_EQ(fields[1], argument);
    EXPECT_FALSE(fs::exists(fs::path(target) / "pwned"));
    EXPECT_FALSE(fs::exists(fs::path(target) / "out"));
}

// In the third case only bin/unz exists, so the call for bin/unz.exe must fall back to the name
// without the ending. In the fourth the file with the ending exists and is found under its own
// name.
INSTANTIATE_TEST_SUITE_P(
    FileLow, ExecProgramStarts,
    ::testing::Values(ProgramCase{"PlainPath", "bin/unz", "bin/unz"},
                      ProgramCase{"ShellCharactersInPath", "a b;$(echo c)|d/unz zip",
                                  "a b;$(echo c)|d/unz zip"},
                      ProgramCase{"ExeNameOfALinuxProgram", "bin/unz", "bin/unz.exe"},
                      ProgramCase{"ExeNameThatExists", "bin/unz.exe", "bin/unz.exe"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(ExecProgramTest, EmptyArgumentIsLeftOut) {
    const std::string program = InstallProbe("unz");
    fs::current_path(Dir.Path().c_str());
    EXPECT_GE(ExecProgram(FilePath(program), FilePath()), 32);
    const auto fields = WaitForRecord();
    // The one field is the current folder. An empty argument passed on would have added a second,
    // empty field.
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0], Dir.Path());
}

struct FailCase {
    const char* Name;
    const char* Program;
    const char* Content; // written as the program file; nullptr: none
    unsigned Mode;
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.Name;
}

class ExecProgramFails : public ExecProgramTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ExecProgramFails, RaisesEWinExecError) {
    const auto& param = GetParam();
    std::string program = param.Program;
    // An empty path has to stay empty; joined with the folder it would no longer test the empty
    // case.
    if (!program.empty())
        program = Dir.File(program);
    if (param.Content) {
        Dir.Write(param.Program, param.Content);
        ASSERT_EQ(::chmod(program.c_str(), param.Mode), 0);
    }
    try {
        ExecProgram(FilePath(program), FilePath("x"));
        ADD_FAILURE() << "no EWinExecError";
    } catch (const EWinExecError& e) {
        EXPECT_STREQ(e.what(), "Fehler beim Programmstart");
    }
}

// Folder names the test folder itself, whose execute bits do not make it a program. NotAProgram
// exists and has execute permission, so its failure comes from its content alone.
INSTANTIATE_TEST_SUITE_P(
    FileLow, ExecProgramFails,
    ::testing::Values(FailCase{"Missing", "unz.exe", nullptr, 0},
                      FailCase{"EmptyPath", "", nullptr, 0}, FailCase{"Folder", ".", nullptr, 0},
                      FailCase{"NotExecutable", "unz", "#!/bin/sh\nexit 0\n", 0644},
                      FailCase{"NotAProgram", "unz", "\x01\x02garbage", 0755}),
    [](const auto& row) { return std::string(row.param.Name); });

// The unpacking step of an unattended run waits for its program and reads its exit code.
TEST_F(ExecProgramTest, RunProgramAndWaitGivesTheExitCode) {
    const std::string probe = InstallProbe("bin/unz");
    EXPECT_EQ(RunProgramAndWait(FilePath(Dir.File("bin/unz.exe")), FilePath("a b.zip")), 0);
    // Waited for: the record is there at once.
    ASSERT_TRUE(fs::exists(Record));
    const auto fields = WaitForRecord();
    // The folder and the argument: the blank in "a b.zip" must not split it in two.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1], "a b.zip");
    Dir.Write("fails", "#!/bin/sh\nexit 3\n");
    ::chmod(Dir.File("fails").c_str(), 0755);
    EXPECT_EQ(RunProgramAndWait(FilePath(Dir.File("fails")), FilePath()), 3);
    Dir.Write("killed", "#!/bin/sh\nkill -TERM $$\n");
    ::chmod(Dir.File("killed").c_str(), 0755);
    // The script's shell kills itself. An end by signal is reported as 128 plus the signal number,
    // here 128 + 15 = 143.
    EXPECT_EQ(RunProgramAndWait(FilePath(Dir.File("killed")), FilePath()), 128 + SIGTERM);
    EXPECT_THROW(RunProgramAndWait(FilePath(Dir.File("missing.exe")), FilePath("x")),
                 EWinExecError);
}

// Cancel while the program runs: it ends at once with all it started, and nothing it started
// writes afterwards.
TEST_F(ExecProgramTest, RunProgramAndWaitEndsTheGroupWhenCancelled) {
    const std::string late = Dir.File("late.txt");
    // The subshell in the background would write the file after one second, while the shell waits
    // in a sleep of 30. Ending the shell alone would leave the subshell alive to write.
    Dir.Write("slow", "#!/bin/sh\n(sleep 1; echo late > '" + late + "') &\nsleep 30\n");
    ::chmod(Dir.File("slow").c_str(), 0755);
    int asked = 0, painted = 0;
    const auto start = std::chrono::steady_clock::now();
    // The first callback paints and the last is asked whether to cancel, saying yes from the fifth
    // time on. The result is 128 + 9 = 137, as after SIGKILL.
    EXPECT_EQ(RunProgramAndWait(
                  FilePath(Dir.File("slow")), FilePath(), [&] { ++painted; }, {},
                  [&] { return ++asked >= 5; }),
              128 + SIGKILL);
    // Far below the script's 30 seconds, so a call that waited for the script to finish would fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_GE(asked, 5);
    EXPECT_GE(painted, 5);
    // Asked without a window to paint too.
    asked = 0;
    // Cancelling must also work with an empty paint callback; the counter starts again and the
    // third question cancels.
    EXPECT_EQ(RunProgramAndWait(FilePath(Dir.File("slow")), FilePath(), {}, {},
                                [&] { return ++asked >= 3; }),
              128 + SIGKILL);
    ::usleep(1500 * 1000);
    // The pause above is longer than the subshell's one second, so a survivor of either run would
    // have written the file by now.
    EXPECT_FALSE(fs::exists(late));
}

} // namespace
