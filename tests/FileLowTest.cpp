#include "FileLow.h"
#include "Halt.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

void setMtime(const std::string& path, time_t sec, long nsec) {
    const struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Passes every call to the system and keeps the size of each read.
class RecordingIo : public IFileLowIo {
public:
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        const ssize_t n = ::read(fd, buffer, size);
        Reads.push_back(n);
        return n;
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        return ::write(fd, buffer, size);
    }
    std::vector<ssize_t> Reads;
};

class FileCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::umask(022);
        SetHaltHandler([](int code) { throw EHaltForTesting{code}; });
    }
    void TearDown() override {
        SetHaltHandler(nullptr);
        SetFileLowIo(nullptr);
    }

    // FileCopy must show the copy-error box for the source and end the program with code 0.
    void ExpectCopyError(const std::string& source, const std::string& target) {
        try {
            FileCopy(source, target);
            ADD_FAILURE() << "FileCopy went on after a copy error";
        } catch (const EHaltForTesting& halt) {
            EXPECT_EQ(halt.ExitCode, 0);
        }
        ASSERT_EQ(Dialogs.Boxes().size(), 1u);
        EXPECT_EQ(Dialogs.Boxes()[0].Type, mtError);
        EXPECT_EQ(Dialogs.Boxes()[0].Buttons, static_cast<TMsgDlgButtons>(mbOK));
        EXPECT_EQ(Dialogs.Boxes()[0].Text, "Kopierfehler bei Datei " + source);
    }

    TempDir Dir;
    ScriptedDialogs Dialogs;
};

struct CopyCase {
    std::size_t Size;
    std::vector<ssize_t> Reads; // the blocks the loop reads, the final empty read included
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.Size << " bytes";
}

class FileCopySizes : public FileCopyTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(FileCopySizes, CopiesContentTimeAndModeInBlocks) {
    const auto& param = GetParam();
    const std::string source = Dir.File("src.dat");
    const std::string target = Dir.File("dst.dat");
    Dir.Write("src.dat", pattern(param.Size));
    ASSERT_EQ(::chmod(source.c_str(), 0750), 0);
    setMtime(source, 1234567890, 123456789);

    RecordingIo io;
    SetFileLowIo(&io);
    FileCopy(source, target);

    EXPECT_TRUE(Dialogs.Boxes().empty());
    EXPECT_EQ(Dir.Read("dst.dat"), pattern(param.Size));
    EXPECT_EQ(io.Reads, param.Reads);
    const struct stat st = statOf(target);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}

INSTANTIATE_TEST_SUITE_P(FileLow, FileCopySizes,
                         ::testing::Values(CopyCase{0, {0}}, CopyCase{1, {1, 0}},
                                           CopyCase{2047, {2047, 0}}, CopyCase{2048, {2048, 0}},
                                           CopyCase{2049, {2048, 1, 0}},
                                           CopyCase{5000, {2048, 2048, 904, 0}}));

TEST_F(FileCopyTest, CopyOfAReadOnlySourceCanBeReplacedLater) {
    Dir.Write("src", "v1");
    ASSERT_EQ(::chmod(Dir.File("src").c_str(), 0555), 0);
    FileCopy(Dir.File("src"), Dir.File("dst"));
    EXPECT_EQ(statOf(Dir.File("dst")).st_mode & 0777, 0755u);
    ASSERT_EQ(::chmod(Dir.File("src").c_str(), 0755), 0);
    Dir.Write("src", "v2");
    FileCopy(Dir.File("src"), Dir.File("dst"));
    EXPECT_TRUE(Dialogs.Boxes().empty());
    EXPECT_EQ(Dir.Read("dst"), "v2");
}

TEST_F(FileCopyTest, ReplacesAnExistingTargetInsteadOfAppending) {
    Dir.Write("src", "new");
    Dir.Write("dst", pattern(10000));
    FileCopy(Dir.File("src"), Dir.File("dst"));
    EXPECT_TRUE(Dialogs.Boxes().empty());
    EXPECT_EQ(Dir.Read("dst"), "new");
}

TEST_F(FileCopyTest, NamesWithBlanksAndUmlautsAreFileSystemNames) {
    // Library texts are CP1252; the file system sees UTF-8.
    fs::create_directory(Dir.File("M\xC3\xBCller Dateien"));
    Dir.Write("M\xC3\xBCller Dateien/a b.txt", "abc");
    FileCopy(Dir.File("M\xFCller Dateien/a b.txt"), Dir.File("M\xFCller Dateien/c d.txt"));
    EXPECT_TRUE(Dialogs.Boxes().empty());
    EXPECT_EQ(Dir.Read("M\xC3\xBCller Dateien/c d.txt"), "abc");
}

TEST_F(FileCopyTest, MissingSourceEndsTheProgramAfterEmptyingTheTarget) {
    Dir.Write("dst", "old");
    ExpectCopyError(Dir.File("missing"), Dir.File("dst"));
    EXPECT_EQ(Dir.Read("dst"), "");
}

TEST_F(FileCopyTest, TargetThatCannotBeReplacedEndsTheProgram) {
    // A directory in the target's place cannot be opened for writing, not even by root.
    Dir.Write("src", "data");
    fs::create_directory(Dir.File("dst"));
    ExpectCopyError(Dir.File("src"), Dir.File("dst"));
    EXPECT_TRUE(fs::is_directory(Dir.File("dst")));
}

TEST_F(FileCopyTest, ReadOnlyTargetEndsTheProgram) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write read-only files";
    Dir.Write("src", "data");
    Dir.Write("dst", "old");
    ASSERT_EQ(::chmod(Dir.File("dst").c_str(), 0444), 0);
    ExpectCopyError(Dir.File("src"), Dir.File("dst"));
    EXPECT_EQ(Dir.Read("dst"), "old");
}

TEST_F(FileCopyTest, TargetInAMissingFolderEndsTheProgram) {
    Dir.Write("src", "data");
    ExpectCopyError(Dir.File("src"), Dir.File("nowhere/dst"));
}

TEST_F(FileCopyTest, SourceLockedByAnotherLeavesAnEmptyTarget) {
    Dir.Write("src", "data");
    Dir.Write("dst", "old");
    const int holder = ::open(Dir.File("src").c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    ExpectCopyError(Dir.File("src"), Dir.File("dst"));
    ::close(holder);
    EXPECT_EQ(Dir.Read("dst"), "");
    EXPECT_EQ(Dir.Read("src"), "data");
}

TEST_F(FileCopyTest, FailingReadEndsTheProgram) {
    // A folder opens for reading, but reading it fails.
    fs::create_directory(Dir.File("src"));
    ExpectCopyError(Dir.File("src"), Dir.File("dst"));
    EXPECT_EQ(Dir.Read("dst"), "");
}

TEST_F(FileCopyTest, CopyOntoItselfKeepsTheFile) {
    Dir.Write("src", "precious");
    ASSERT_EQ(::link(Dir.File("src").c_str(), Dir.File("alias").c_str()), 0);
    ExpectCopyError(Dir.File("src"), Dir.File("alias"));
    EXPECT_EQ(Dir.Read("src"), "precious");
}

TEST_F(FileCopyTest, WriteToAFullDeviceEndsTheProgram) {
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    Dir.Write("src", pattern(5000));
    ExpectCopyError(Dir.File("src"), "/dev/full");
}

// Fails one chosen call of the loop and passes the others to the system.
class FaultyIo : public IFileLowIo {
public:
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
    std::size_t BytesKept; // what the target holds when the program ends
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.Name;
}

class FileCopyFaults : public FileCopyTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FileCopyFaults, EndTheProgramAndKeepWhatWasWritten) {
    const auto& param = GetParam();
    Dir.Write("src", pattern(5000));
    FaultyIo io(param.FailRead, param.FailingCall, param.Result, param.Error);
    SetFileLowIo(&io);
    ExpectCopyError(Dir.File("src"), Dir.File("dst"));
    EXPECT_EQ(Dir.Read("dst"), pattern(5000).substr(0, param.BytesKept));
}

INSTANTIATE_TEST_SUITE_P(FileLow, FileCopyFaults,
                         ::testing::Values(FaultCase{"FirstWriteFails", false, 1, -1, ENOSPC, 0},
                                           FaultCase{"SecondWriteFails", false, 2, -1, EIO, 2048},
                                           FaultCase{"WriteMovesNothing", false, 3, 0, 0, 4096},
                                           FaultCase{"SecondReadFails", true, 2, -1, EIO, 2048}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Writes at most a few bytes per call and is interrupted now and then.
class ChoppyIo : public IFileLowIo {
public:
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        if (++reads_ % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::read(fd, buffer, size);
    }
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
        Cwd = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(Cwd);
        ::unsetenv("FILELOW_PROBE_OUT");
    }

    // Copies the probe into the test folder under that relative path.
    std::string InstallProbe(const std::string& relative) {
        const fs::path path = fs::path(Dir.Path()) / relative;
        fs::create_directories(path.parent_path());
        fs::copy_file(FILELOW_PROBE, path);
        return path.string();
    }

    // The probe's record: current folder first, then the arguments.
    std::vector<std::string> WaitForRecord() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(Record) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<std::string> fields;
        if (!fs::exists(Record))
            return fields;
        const std::string bytes = ReadFileBytes(Record);
        std::size_t start = 0;
        for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            fields.push_back(bytes.substr(start, end - start));
        return fields;
    }

    TempDir Dir;
    std::string Record;
    fs::path Cwd;
};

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
    const std::string target = Dir.File("Ziel $HOME; `x` & (y)");
    fs::create_directory(target);
    fs::current_path(target);
    const std::string argument = "daten 1.zip; touch pwned $(touch pwned) 'a' \"b\" * > out";

    const auto result = ExecProgram(Dir.File(GetParam().Called), argument);

    EXPECT_GE(result, 32);
    const auto fields = WaitForRecord();
    ASSERT_EQ(fields.size(), 2u) << "the probe did not run as " << installed;
    EXPECT_EQ(fields[0], target);
    EXPECT_EQ(fields[1], argument);
    EXPECT_FALSE(fs::exists(fs::path(target) / "pwned"));
    EXPECT_FALSE(fs::exists(fs::path(target) / "out"));
}

INSTANTIATE_TEST_SUITE_P(
    FileLow, ExecProgramStarts,
    ::testing::Values(ProgramCase{"PlainPath", "bin/unz", "bin/unz"},
                      ProgramCase{"ShellCharactersInPath", "a b;$(echo c)|d/unz zip",
                                  "a b;$(echo c)|d/unz zip"},
                      ProgramCase{"ExeNameOfALinuxProgram", "bin/unz", "bin/unz.exe"},
                      ProgramCase{"ExeNameThatExists", "bin/unz.exe", "bin/unz.exe"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ExecProgramTest, EmptyArgumentIsLeftOut) {
    const std::string program = InstallProbe("unz");
    fs::current_path(Dir.Path());
    EXPECT_GE(ExecProgram(program, ""), 32);
    const auto fields = WaitForRecord();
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
    if (!program.empty())
        program = Dir.File(program);
    if (param.Content) {
        Dir.Write(param.Program, param.Content);
        ASSERT_EQ(::chmod(program.c_str(), param.Mode), 0);
    }
    try {
        ExecProgram(program, "x");
        ADD_FAILURE() << "no EWinExecError";
    } catch (const EWinExecError& e) {
        EXPECT_STREQ(e.what(), "Fehler beim Programmstart");
    }
}

INSTANTIATE_TEST_SUITE_P(
    FileLow, ExecProgramFails,
    ::testing::Values(FailCase{"Missing", "unz.exe", nullptr, 0},
                      FailCase{"EmptyPath", "", nullptr, 0}, FailCase{"Folder", ".", nullptr, 0},
                      FailCase{"NotExecutable", "unz", "#!/bin/sh\nexit 0\n", 0644},
                      FailCase{"NotAProgram", "unz", "\x01\x02garbage", 0755}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
