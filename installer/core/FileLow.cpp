#include "FileLow.h"

#include "FileHandle.h"

#include "Dialogs.h"
#include "Halt.h"
#include "SafeFile.h"
#include "Sha256.h"
#include "Utf8.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class SystemIo final : public IFileLowIo {
public:
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        return ::read(fd, buffer, size);
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        return ::write(fd, buffer, size);
    }
};

SystemIo systemIo;
IFileLowIo* currentIo = &systemIo;

// The box names the file, then the system's reason on a line of its own.
std::string& copyErrorText() {
    static std::string text = "Kopierfehler bei Datei";
    return text;
}

[[noreturn]] void copyFailed(const FilePath& sourceName, int error) {
    MessageDlg(copyErrorText() + " " + ShowPath(sourceName) + "\n" +
                   (error == ENODEV ? std::string("Not a regular file") : SysErrorMessage(error)),
               mtError, mbOK);
    HaltProgram(0);
}

// Advisory lock standing in for the share modes: only a lock held by someone else counts as
// failure, so file systems without locks still work.
bool lockUnlessHeld(int fd, int operation) {
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        return errno != EWOULDBLOCK;
    }
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The copy loop's block, made once: a fresh (zeroed) megabyte per file cost more than copying
// a small file.
char* copyBuffer() {
    thread_local const std::unique_ptr<char[]> buffer =
        std::make_unique_for_overwrite<char[]>(CopyBlockSize);
    return buffer.get();
}

ssize_t readBlock(int fd, char* buffer) {
    for (;;) {
        const ssize_t n = currentIo->Read(fd, buffer, CopyBlockSize);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// A partial write goes on with the rest; only a write that moves nothing is a failure.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = currentIo->Write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "X.exe" names the program file "X" where only that exists.
std::string programFile(const std::string& path) {
    if (isRegularFile(path) || path.size() <= 4 ||
        ::strcasecmp(path.c_str() + path.size() - 4, ".exe") != 0)
        return path;
    const std::string bare = path.substr(0, path.size() - 4);
    return isRegularFile(bare) ? bare : path;
}

} // namespace

IFileLowIo& FileLowIo() {
    return *currentIo;
}

void SetFileLowIo(IFileLowIo* io) {
    currentIo = io ? io : &systemIo;
}

namespace {

// The copy itself; throws EFileError. Whatever it created is gone when it returns or throws.
// With copied, the blocks are hashed as they pass.
void copyFile(const FilePath& sourceName, const FilePath& targetName, TCopiedFile* copied = nullptr,
              bool syncBeforeReplace = true) {
    const auto fail = [](int error) { throw EFileError(std::string(), error); };
    // O_NONBLOCK only keeps the open of a FIFO from hanging; it is cleared right after.
    TFileHandle source(::open(sourceName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!source.IsOpen())
        fail(errno);
    struct stat sourceStat {};
    if (::fstat(source.Get(), &sourceStat) != 0)
        fail(errno);
    if (!S_ISREG(sourceStat.st_mode))
        fail(S_ISDIR(sourceStat.st_mode) ? EISDIR : ENODEV);
    if (::fcntl(source.Get(), F_SETFL, 0) != 0)
        fail(errno);
    if (!lockUnlessHeld(source.Get(), LOCK_SH))
        fail(EWOULDBLOCK);
    struct stat targetStat {};
    if (::stat(targetName.c_str(), &targetStat) == 0 && sameFile(sourceStat, targetStat))
        fail(EEXIST);

    // The copy goes to a new file beside the target and replaces it only when complete: a
    // failed copy leaves the old target as it was, a running program is replaced (not written
    // into), and a link at the target is replaced, never written through.
    TReplacement target(targetName, TLinkRule::Replace);
    // A new target keeps the source's permission bits (programs stay runnable) and is writable
    // for its owner, so that files from read-only media can be replaced later.
    target.SetNewFileMode((sourceStat.st_mode & 0777) | S_IWUSR);
    // A file that replaces another is on the disk before the rename (unless the caller keeps
    // the old one and syncs at its end); a new one need not be (nothing is lost if a crash
    // leaves it short), which keeps large installations fast.
    target.SetSync(syncBeforeReplace && target.TargetExisted());
    char* const buffer = copyBuffer();
    std::unique_ptr<TSha256> hash = copied ? std::make_unique<TSha256>() : nullptr;
    std::uint64_t size = 0;
    for (;;) {
        const ssize_t got = readBlock(source.Get(), buffer);
        if (got < 0)
            fail(errno);
        if (got == 0)
            break;
        if (!writeAll(target.Descriptor(), buffer, static_cast<std::size_t>(got)))
            fail(errno ? errno : EIO);
        if (hash)
            hash->Add(buffer, static_cast<std::size_t>(got));
        size += static_cast<std::uint64_t>(got);
    }
    // The last-write time only, to the nanosecond. A file system that cannot keep it (some
    // removable media) does not make an otherwise good copy fail.
    const struct timespec times[2] = {{0, UTIME_OMIT}, sourceStat.st_mtim};
    (void)::futimens(target.Descriptor(), times);
    target.Commit();
    if (copied)
        *copied = {size, hash->Hex()};
}

} // namespace

void CopyFileOrThrow(const FilePath& SourceName, const FilePath& TargetName) {
    copyFile(SourceName, TargetName);
}

void SetCopyErrorText(const std::string& text) {
    copyErrorText() = text;
}

TCopiedFile CopyFileHashed(const FilePath& SourceName, const FilePath& TargetName,
                           bool syncBeforeReplace) {
    TCopiedFile copied;
    copyFile(SourceName, TargetName, &copied, syncBeforeReplace);
    return copied;
}

void FileCopy(const FilePath& SourceName, const FilePath& TargetName) {
    try {
        copyFile(SourceName, TargetName);
    } catch (const EFileError& e) {
        copyFailed(SourceName, e.Error);
    }
}

std::uint16_t ExecProgram(const FilePath& ProgramPath, const FilePath& Argument) {
    const std::string program = programFile(ProgramPath.Bytes());
    QStringList arguments;
    if (!Argument.empty())
        arguments << QFile::decodeName(QByteArray::fromStdString(Argument.Bytes()));
    // startDetached forks twice (no zombie is left behind) and reports a failed exec.
    // Qt hands names to the system as UTF-8; a name that is not UTF-8 cannot be started by it.
    if (program.empty() || !IsValidUtf8(program) ||
        !QProcess::startDetached(QString::fromStdString(program), arguments))
        throw EWinExecError("Fehler beim Programmstart");
    return ExecStarted;
}

namespace {

// Watches setup for the program's group: it waits on a pipe only setup can write to. A byte
// means the program is over; the end of the pipe without one means setup has ended (killed
// too), and the whole group is killed, so nothing it started writes on. It keeps what setup
// had open (the target's lock among it) until then. Only calls that are safe after fork in a
// process with threads.
// It is started before the program and makes the program's group: the program is started into
// it, so that a program that kills setup at once, before setup could tell the guard anything,
// still ends with its group. Once the program's number has come through the pipe, the guard
// goes back to setup's group, so that ending the program's group leaves the guard alone.
pid_t startGuard(int aliveRead, int aliveWrite, const TGuardNote& note) {
    // The note's line is made before the fork; only its time is filled in afterwards.
    std::string line = note.Head + std::string(20, ' ') + "\n";
    const std::size_t digitsEnd = note.Head.size() + 20;
    const pid_t setupGroup = ::getpgrp();
    const pid_t guard = ::fork();
    if (guard != 0) {
        // Both sides set it, so that it is there whichever runs first.
        if (guard > 0)
            ::setpgid(guard, guard);
        return guard;
    }
    ::setpgid(0, 0);
    const pid_t group = ::getpid();
    ::close(aliveWrite);
    pid_t program = 0;
    std::size_t got = 0;
    while (got < sizeof program) {
        const ssize_t r =
            ::read(aliveRead, reinterpret_cast<char*>(&program) + got, sizeof program - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break; // setup ended: the program may have started all the same
        got += static_cast<std::size_t>(r);
    }
    // Out of the program's group before it is ended (the group lives on with its members).
    ::setpgid(0, setupGroup);
    if (got == sizeof program) {
        char byte = 0;
        ssize_t n = 0;
        do
            n = ::read(aliveRead, &byte, 1);
        while (n < 0 && errno == EINTR);
        if (n > 0)
            ::_exit(0);
    }
    ::kill(-group, SIGKILL);
    if (note.Fd >= 0) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::size_t at = digitsEnd;
        long long seconds = now.tv_sec;
        do {
            line[--at] = static_cast<char>('0' + seconds % 10);
            seconds /= 10;
        } while (seconds > 0);
        // The digits go right after the head.
        const std::size_t count = digitsEnd - at;
        for (std::size_t i = 0; i < count; ++i)
            line[note.Head.size() + i] = line[at + i];
        line[note.Head.size() + count] = '\n';
        (void)!::write(note.Fd, line.data(), note.Head.size() + count + 1);
    }
    ::_exit(0);
}

} // namespace

int RunProgramAndWait(const FilePath& ProgramPath, const FilePath& Argument,
                      const std::function<void()>& whileRunning, const TGuardNote& note,
                      const std::function<bool()>& cancelled) {
    const std::string program = programFile(ProgramPath.Bytes());
    if (program.empty())
        throw EWinExecError("Fehler beim Programmstart");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    if (!Argument.empty())
        argv.push_back(const_cast<char*>(Argument.c_str()));
    argv.push_back(nullptr);
    int alive[2] = {-1, -1};
    pid_t guard = -1;
    if (::pipe2(alive, O_CLOEXEC) == 0) {
        guard = startGuard(alive[0], alive[1], note);
        ::close(alive[0]);
    }
    // A process group of its own (the guard's, where there is one), so that it can be ended with
    // all it starts.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, guard > 0 ? guard : 0);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        if (alive[1] >= 0)
            ::close(alive[1]); // the guard ends without a program
        if (guard > 0)
            while (::waitpid(guard, nullptr, 0) < 0 && errno == EINTR) {
            }
        throw EWinExecError("Fehler beim Programmstart");
    }
    const pid_t group = guard > 0 ? guard : pid;
    if (alive[1] >= 0)
        (void)!::write(alive[1], &pid, sizeof pid);
    // The guard leaves the group as soon as it has the number; ending the group before that
    // would end the guard too.
    if (guard > 0)
        for (int i = 0; i < 2000 && ::getpgid(guard) == guard; ++i)
            ::usleep(1000);
    siginfo_t info{};
    const bool polling = whileRunning || cancelled;
    bool ended = false;
    for (;;) {
        // Waited for without reaping, so that its group can still be ended by its number.
        info.si_pid = 0;
        const int waited = ::waitid(P_PID, static_cast<id_t>(pid), &info,
                                    WEXITED | WNOWAIT | (polling ? WNOHANG : 0));
        if (waited == 0 && info.si_pid == pid)
            break;
        if (waited < 0 && errno != EINTR) {
            ::kill(-group, SIGKILL);
            break;
        }
        if (waited == 0 && polling) {
            if (whileRunning)
                whileRunning();
            // Cancelled: the whole group ends now, and is waited for as any end.
            if (!ended && cancelled && cancelled()) {
                ::kill(-group, SIGKILL);
                ended = true;
            }
            ::usleep(10000);
        }
    }
    // What it left running in its group ends with it.
    ::kill(-group, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (guard > 0) {
        (void)!::write(alive[1], "x", 1);
        while (::waitpid(guard, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (alive[1] >= 0)
        ::close(alive[1]);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
