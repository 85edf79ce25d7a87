#include "SafeFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(int error) {
    // Pipes and devices are refused by us, not by the system: say so in plain words.
    throw EFileError(error == ENODEV ? std::string("Not a regular file") : SysErrorMessage(error),
                     error);
}

// With a file-size limit the kernel ends the process on the write that passes it; ignoring the
// signal turns that into an EFBIG error the writer can report.
void ignoreFileSizeSignal() {
    static const bool done = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
}

FilePath resolveLinks(const FilePath& path) {
    FilePath current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0)
            return current;
        target.resize(static_cast<size_t>(n));
        current = JoinPath(ExtractFilePath(current), FilePath(target));
    }
    fail(ELOOP);
}

FilePath tempNameBeside(const FilePath& target) {
    static std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(8, 'x');
    for (char& c : suffix)
        c = digits[random() % (sizeof(digits) - 1)];
    return ExtractFilePath(target) + "." + ExtractFileName(target).Bytes() + "." + suffix + ".tmp";
}

} // namespace

TFileState FileStateOf(const FilePath& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return TFileState::Missing;
    return S_ISREG(st.st_mode) ? TFileState::Regular : TFileState::NotRegular;
}

std::string ReadWholeFile(const FilePath& path) {
    if (path.empty())
        fail(ENOENT);
    // O_NONBLOCK: a pipe under the name must not hang the program in open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        fail(error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(S_ISDIR(st.st_mode) ? EISDIR : ENODEV);
    }
    std::string data;
    data.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    char probe[4096]; // whether the file grew: read aside, so that a full buffer is not copied
    for (;;) {
        const bool full = got == data.size();
        const ssize_t n = full ? ::read(fd, probe, sizeof probe)
                               : ::read(fd, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            fail(error);
        }
        if (n == 0)
            break;
        if (full)
            data.append(probe, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(got);
    return data;
}

TReplacement::TReplacement(const FilePath& target, TLinkRule links) {
    ignoreFileSizeSignal();
    if (target.empty())
        fail(ENOENT);
    target_ = links == TLinkRule::Follow ? resolveLinks(target) : target;
    struct stat st {};
    const int found =
        links == TLinkRule::Follow ? ::stat(target_.c_str(), &st) : ::lstat(target_.c_str(), &st);
    if (found == 0) {
        if (S_ISDIR(st.st_mode))
            fail(EISDIR);
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            fail(ENODEV);
        existed_ = true;
        if (S_ISREG(st.st_mode)) {
            mode_ = st.st_mode & 07777;
            hasOwner_ = true;
            owner_ = st.st_uid;
            group_ = st.st_gid;
        }
    } else if (errno != ENOENT) {
        fail(errno);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = tempNameBeside(target_);
        // 0666 less the umask for a new file, as any program creating it would get.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0 || errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        const int error = errno;
        temp_ = FilePath();
        fail(error);
    }
}

TReplacement::~TReplacement() {
    discard();
}

void TReplacement::discard() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_ = FilePath();
}

void TReplacement::Write(std::string_view bytes) {
    if (fd_ < 0)
        fail(EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void TReplacement::Commit() {
    if (fd_ < 0)
        fail(EBADF);
    if (hasOwner_) {
        // Root replacing a user's file keeps it the user's; for anyone else this may fail.
        if (::fchown(fd_, owner_, group_) != 0) {
            // not ours to give: the file becomes the writer's, as a new file would
        }
        (void)::fchmod(fd_, mode_);
    } else if (newMode_ >= 0) {
        (void)::fchmod(fd_, static_cast<mode_t>(newMode_));
    }
    int error = 0;
    if (sync_ && ::fsync(fd_) != 0)
        error = errno;
    if (::close(fd_) != 0 && error == 0)
        error = errno;
    fd_ = -1;
    if (error == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0)
        error = errno;
    if (error != 0) {
        discard();
        fail(error);
    }
    temp_ = FilePath();
    if (!sync_)
        return;
    // The rename itself is made durable by syncing the folder.
    const FilePath folder = ExtractFilePath(target_);
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

bool TReplacement::KeepIfNew() noexcept {
    if (fd_ < 0 || temp_.empty() || existed_) {
        discard();
        return false;
    }
    (void)::fsync(fd_);
    ::close(fd_);
    fd_ = -1;
    // link() refuses an existing name, so a file made there meanwhile is never replaced.
    bool kept = ::link(temp_.c_str(), target_.c_str()) == 0;
    if (!kept && errno != EEXIST) {
        // File systems without hard links (a FAT stick): look, then rename.
        struct stat st {};
        kept = ::lstat(target_.c_str(), &st) != 0 && errno == ENOENT &&
               ::rename(temp_.c_str(), target_.c_str()) == 0;
        if (kept)
            temp_ = FilePath();
    }
    discard();
    return kept;
}

void WriteWholeFile(const FilePath& target, std::string_view bytes, TLinkRule links) {
    TReplacement replacement(target, links);
    replacement.Write(bytes);
    replacement.Commit();
}
