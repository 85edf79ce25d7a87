#include "ByteSource.h"

#include "MappedFile.h"
#include "SysUtils.h"
#include "Table.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileSource::TFileSource(const FilePath& path) {
    // Without O_NONBLOCK a pipe named like a table would block here until someone writes to it;
    // reads of regular files are not affected by it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw EDatabaseError("Table does not exist.");
        throw EDatabaseError(std::string("Cannot open the file: ") + std::strerror(errno) + ".");
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EDatabaseError("Not a table file.");
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
}

TFileSource::~TFileSource() {
    mapping_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

const TMappedFile* TFileSource::Mapping() {
    if (!mapping_)
        mapping_ = std::make_unique<TMappedFile>(fd_, size_);
    return mapping_->Data() ? mapping_.get() : nullptr;
}

bool TFileSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t n) {
    if (offset > size_ || n > size_ - offset)
        return false;
    auto* out = static_cast<char*>(buffer);
    while (n > 0) {
        const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EDatabaseError(std::string("Read error: ") + std::strerror(errno) + ".");
        }
        if (got == 0)
            return false; // the file shrank under us
        out += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

TMemorySource::TMemorySource(const void* data, std::size_t size)
    : data_(static_cast<const unsigned char*>(data)) {
    size_ = size;
}

bool TMemorySource::ReadAt(std::uint64_t offset, void* buffer, std::size_t n) {
    if (offset > size_ || n > size_ - offset)
        return false;
    if (n > 0)
        std::memcpy(buffer, data_ + offset, n);
    return true;
}
