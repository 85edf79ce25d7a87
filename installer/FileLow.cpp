#include "FileLow.h"

#include "FileHandle.h"

#include "CodePage.h"
#include "Dialogs.h"
#include "Halt.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

[[noreturn]] void copyFailed(const std::string& sourceName, const std::string& detail = {}) {
    MessageDlg("Kopierfehler bei Datei " + sourceName + detail, mtError, mbOK);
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

void FileCopy(const std::string& SourceName, const std::string& TargetName) {
    const std::string sourcePath = AnsiToUtf8(SourceName);
    const std::string targetPath = AnsiToUtf8(TargetName);

    // O_NONBLOCK only keeps the open of a FIFO from hanging; it is cleared right after.
    TFileHandle source(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat sourceStat {};
    const bool sourceStated = source.IsOpen() && ::fstat(source.Get(), &sourceStat) == 0;
    const bool sourceOk = sourceStated && ::fcntl(source.Get(), F_SETFL, 0) == 0 &&
                          lockUnlessHeld(source.Get(), LOCK_SH);

    // Opened without O_TRUNC: the target is emptied only once it is known not to be the source.
    // A new target keeps the source's permission bits (programs stay runnable) and is writable
    // for its owner, so that files from read-only media can be replaced by the next run.
    const mode_t mode = sourceStated ? ((sourceStat.st_mode & 0777) | S_IWUSR) : 0666;
    TFileHandle target(::open(targetPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode));
    struct stat targetStat {};
    bool targetOk = target.IsOpen() && ::fstat(target.Get(), &targetStat) == 0 &&
                    lockUnlessHeld(target.Get(), LOCK_EX);
    if (targetOk && sourceStated && sameFile(sourceStat, targetStat))
        targetOk = false;
    if (targetOk && S_ISREG(targetStat.st_mode) && ::ftruncate(target.Get(), 0) != 0)
        targetOk = false;
    if (!sourceOk || !targetOk)
        copyFailed(SourceName);

    std::array<char, CopyBlockSize> buffer{};
    for (;;) {
        const ssize_t got = readBlock(source.Get(), buffer.data());
        if (got < 0)
            copyFailed(SourceName);
        if (got == 0)
            break;
        if (!writeAll(target.Get(), buffer.data(), static_cast<std::size_t>(got)))
            copyFailed(SourceName);
    }

    // The last-write time only, to the nanosecond. A file system that cannot keep it (some
    // removable media) does not make an otherwise good copy fail.
    const struct timespec times[2] = {{0, UTIME_OMIT}, sourceStat.st_mtim};
    (void)::futimens(target.Get(), times);

    source.Close();
    if (!target.Close())
        copyFailed(SourceName, Utf8ToAnsi(std::strerror(errno)));
}

std::uint16_t ExecProgram(const std::string& ProgramPath, const std::string& Argument) {
    const std::string program = programFile(AnsiToUtf8(ProgramPath));
    QStringList arguments;
    if (!Argument.empty())
        arguments << QString::fromStdString(AnsiToUtf8(Argument));
    // startDetached forks twice (no zombie is left behind) and reports a failed exec.
    if (program.empty() || !QProcess::startDetached(QString::fromStdString(program), arguments))
        throw EWinExecError("Fehler beim Programmstart");
    return ExecStarted;
}
