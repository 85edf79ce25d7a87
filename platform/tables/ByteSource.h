#pragma once
// Random access to the bytes of a table or memo file: from disk for the programs, from memory
// for the fuzz targets. Readers check every offset against Size() before they read.
#include "FilePath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TByteSource {
public:
    virtual ~TByteSource() = default;
    std::uint64_t Size() const { return size_; }
    // Reads exactly n bytes at offset; false when they lie (partly) past the end.
    // Throws EDatabaseError when the medium fails.
    virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) = 0;
    // Reads up to n bytes at offset into buffer; fewer only at the end of the file (also where it
    // became shorter since it was opened). Throws EDatabaseError when the medium fails.
    virtual std::size_t ReadUpTo(std::uint64_t offset, void* buffer, std::size_t n) = 0;
    // The file's name for messages (empty for bytes in memory).
    virtual FilePath Name() const { return {}; }

protected:
    std::uint64_t size_ = 0;
};

// A regular file, read with pread (no shared file position, no stdio buffering).
class TFileSource : public TByteSource {
public:
    // Throws EDatabaseError when the file does not exist, is no regular file or cannot be read.
    explicit TFileSource(const FilePath& path);
    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override;
    std::size_t ReadUpTo(std::uint64_t offset, void* buffer, std::size_t n) override;
    FilePath Name() const override { return path_; }

private:
    int fd_ = -1;
    FilePath path_;
};

// Bytes held by the caller; they must outlive the source.
class TMemorySource : public TByteSource {
public:
    TMemorySource(const void* data, std::size_t size);
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override;
    std::size_t ReadUpTo(std::uint64_t offset, void* buffer, std::size_t n) override;

private:
    const unsigned char* data_;
};
