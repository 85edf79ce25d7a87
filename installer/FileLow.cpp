#include "FileLow.h"

#include "FileHandle.h"

#include "Dialogs.h"
#include "Halt.h"
#include "SafeFile.h"
#include "Utf8.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
void copyFile(const FilePath& sourceName, const FilePath& targetName) {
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
    // A file that replaces another is on the disk before the rename; a new one need not be
    // (nothing is lost if a crash leaves it short), which keeps large installations fast.
    target.SetSync(target.TargetExisted());
    std::vector<char> buffer(CopyBlockSize);
    for (;;) {
        const ssize_t got = readBlock(source.Get(), buffer.data());
        if (got < 0)
            fail(errno);
        if (got == 0)
            break;
        if (!writeAll(target.Descriptor(), buffer.data(), static_cast<std::size_t>(got)))
            fail(errno ? errno : EIO);
    }
    // The last-write time only, to the nanosecond. A file system that cannot keep it (some
    // removable media) does not make an otherwise good copy fail.
    const struct timespec times[2] = {{0, UTIME_OMIT}, sourceStat.st_mtim};
    (void)::futimens(target.Descriptor(), times);
    target.Commit();
}

} // namespace

void CopyFileOrThrow(const FilePath& SourceName, const FilePath& TargetName) {
    copyFile(SourceName, TargetName);
}

void SetCopyErrorText(const std::string& text) {
    copyErrorText() = text;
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

int RunProgramAndWait(const FilePath& ProgramPath, const FilePath& Argument,
                      const std::function<void()>& whileRunning) {
    const std::string program = programFile(ProgramPath.Bytes());
    if (program.empty())
        throw EWinExecError("Fehler beim Programmstart");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    if (!Argument.empty())
        argv.push_back(const_cast<char*>(Argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw EWinExecError("Fehler beim Programmstart");
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, whileRunning ? WNOHANG : 0);
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR)
            throw EWinExecError("Fehler beim Programmstart");
        if (ended == 0) {
            whileRunning();
            ::usleep(10000);
        }
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
