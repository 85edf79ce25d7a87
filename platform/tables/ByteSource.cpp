/*
 * Serves byte ranges at absolute offsets, from an open file or from a block of memory. Both
 * constructors fix size_ once, and every read is bounded by that figure, not by the file's present
 * length. For files, ReadAt is all or nothing on top of ReadUpTo, which clips the request and
 * repeats pread until it is filled.
 */
#include "ByteSource.h"

#include "SysUtils.h"
#include "TableTypes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileSource::TFileSource(const FilePath& path) : path_(path) {
    // Without O_NONBLOCK a pipe named like a table would block here until someone writes to it;
    // reads of regular files are not affected by it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw EDatabaseError("Table does not exist.");
        throw EDatabaseError(std::string("Cannot open the file: ") + std::strerror(errno) + ".");
    }
    struct stat st {};
    // A constructor that throws gets no destructor call, so the descriptor is closed here.
    // Checking the descriptor, not the path, tests the very file that is read later.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EDatabaseError("Not a table file.");
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
}

TFileSource::~TFileSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool TFileSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t n) {
    // Subtracting avoids a sum that could wrap: with size 100, offset 90 and n 20, 20 > 10
    // refuses.
    if (offset > size_ || n > size_ - offset)
        return false;
    return ReadUpTo(offset, buffer, n) == n; // fewer: the file shrank under us
}

std::size_t TFileSource::ReadUpTo(std::uint64_t offset, void* buffer, std::size_t n) {
    if (offset >= size_)
        return 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    // pread may deliver less than asked, so each round resumes at offset + done.
    while (done < n) {
        const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EDatabaseError(std::string("Read error: ") + std::strerror(errno) + ".");
        }
        if (got == 0)
            break; // the file shrank under us
        done += static_cast<std::size_t>(got);
    }
    return done;
}

TMemorySource::TMemorySource(const void* data, std::size_t size)
    : data_(static_cast<const unsigned char*>(data)) {
    size_ = size;
}

bool TMemorySource::ReadAt(std::uint64_t offset, void* buffer, std::size_t n) {
    if (offset > size_ || n > size_ - offset)
        return false;
    // memcpy must not get a null pointer even for zero bytes.
    if (n > 0)
        std::memcpy(buffer, data_ + offset, n);
    return true;
}

std::size_t TMemorySource::ReadUpTo(std::uint64_t offset, void* buffer, std::size_t n) {
    if (offset >= size_)
        return 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
    std::memcpy(buffer, data_ + offset, n);
    return n;
}
