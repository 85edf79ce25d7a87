#include "DbfMemo.h"

#include "ByteOrder.h"
#include "ByteSource.h"

#include <algorithm>
#include <cstring>

namespace {} // namespace

TDbfMemo::TDbfMemo(std::unique_ptr<TByteSource> file, TMemoFormat format)
    : file_(std::move(file)), format_(format) {
    unsigned char header[32] = {};
    if (!file_->ReadAt(0, header, sizeof header))
        return; // too short for any memo: every read fails its bounds check
    if (format_ == TMemoFormat::FoxPro) {
        // Visual FoxPro allows block size 0 for byte-addressed memos.
        blockSize_ = std::max<std::uint32_t>(LoadBe16(header + 6), 1);
    } else if (format_ == TMemoFormat::DBase4) {
        const std::uint32_t size = LoadLe16(header + 20);
        blockSize_ = size >= 64 ? size : 512;
    }
}

TDbfMemo::~TDbfMemo() = default;

bool TDbfMemo::Read(std::uint64_t block, std::string& out) {
    // Block 0 holds the header in every format.
    if (block == 0 || block > file_->Size() / blockSize_)
        return false;
    const std::uint64_t offset = block * blockSize_;
    unsigned char head[8];
    switch (format_) {
    case TMemoFormat::FoxPro:
        if (!file_->ReadAt(offset, head, sizeof head))
            return false;
        return readCounted(offset + 8, LoadBe32(head + 4), out);
    case TMemoFormat::DBase4:
        if (file_->ReadAt(offset, head, sizeof head) && head[0] == 0xFF && head[1] == 0xFF &&
            head[2] == 0x08 && head[3] == 0x00) {
            const std::uint32_t length = LoadLe32(head + 4);
            return length >= 8 && readCounted(offset + 8, length - 8, out);
        }
        // Without the block header the memo is in dBASE III form.
        return readUntilEnd(offset, out);
    case TMemoFormat::DBase3:
        return readUntilEnd(offset, out);
    }
    return false;
}

bool TDbfMemo::Whole(std::uint64_t block) {
    if (block == 0 || block > file_->Size() / blockSize_ || block * blockSize_ >= file_->Size())
        return false;
    const std::uint64_t offset = block * blockSize_;
    unsigned char head[8];
    const bool counted = format_ == TMemoFormat::FoxPro ||
                         (format_ == TMemoFormat::DBase4 && file_->ReadAt(offset, head, 4) &&
                          head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 && head[3] == 0);
    if (counted) {
        if (!file_->ReadAt(offset, head, sizeof head))
            return false;
        const std::uint64_t length = format_ == TMemoFormat::FoxPro
                                         ? LoadBe32(head + 4)
                                         : std::max<std::uint64_t>(LoadLe32(head + 4), 8) - 8;
        return length <= file_->Size() - offset - 8;
    }
    // A text ended by 0x1A: the end mark must be there (a memo longer than the limit counts as
    // whole; only its first part is read).
    char chunk[512];
    for (std::uint64_t at = offset; at < file_->Size() && at - offset < kMaxMemoBytes;) {
        const auto n =
            static_cast<size_t>(std::min<std::uint64_t>(sizeof chunk, file_->Size() - at));
        if (!file_->ReadAt(at, chunk, n))
            return false;
        if (std::memchr(chunk, 0x1A, n))
            return true;
        at += n;
        if (at - offset >= kMaxMemoBytes)
            return true;
    }
    return false;
}

bool TDbfMemo::readCounted(std::uint64_t offset, std::uint64_t length, std::string& out) {
    // A length past the file's end means a damaged memo: no value rather than a part of one.
    if (offset > file_->Size() || length > file_->Size() - offset)
        return false;
    length = std::min<std::uint64_t>(length, kMaxMemoBytes);
    const size_t start = out.size();
    out.resize(start + length);
    if (!file_->ReadAt(offset, out.data() + start, length)) {
        out.resize(start);
        return false;
    }
    return true;
}

bool TDbfMemo::readUntilEnd(std::uint64_t offset, std::string& out) {
    const size_t start = out.size();
    char chunk[512];
    while (offset < file_->Size() && out.size() - start < kMaxMemoBytes) {
        const auto n =
            static_cast<size_t>(std::min<std::uint64_t>(sizeof chunk, file_->Size() - offset));
        if (!file_->ReadAt(offset, chunk, n)) {
            out.resize(start);
            return false;
        }
        const void* end = std::memchr(chunk, 0x1A, n);
        const size_t take = end ? static_cast<size_t>(static_cast<const char*>(end) - chunk) : n;
        out.append(chunk, std::min<size_t>(take, kMaxMemoBytes - (out.size() - start)));
        if (end)
            break;
        offset += n;
    }
    return true;
}
