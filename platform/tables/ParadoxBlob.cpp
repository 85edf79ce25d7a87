#include "ParadoxBlob.h"

#include "ByteOrder.h"
#include "ByteSource.h"
#include "TableReader.h"

#include <algorithm>

namespace {

constexpr unsigned kSingleBlob = 2;
constexpr unsigned kSubAllocated = 3;

} // namespace

TParadoxBlob::TParadoxBlob(std::unique_ptr<TByteSource> file) : file_(std::move(file)) {}

TParadoxBlob::~TParadoxBlob() = default;

bool TParadoxBlob::Read(std::uint32_t reference, std::uint32_t length, std::string& out) {
    const std::uint64_t block = reference & 0xFFFFFF00u;
    const unsigned index = reference & 0xFFu;
    if (block == 0 || length == 0)
        return false; // block 0 is the file's header
    unsigned char head[12];
    if (!file_->ReadAt(block, head, sizeof head))
        return false;
    std::uint64_t start = 0;
    if (head[0] == kSingleBlob) {
        if (index != 0xFF || LoadLe32(head + 3) != length)
            return false;
        start = block + 9;
    } else if (head[0] == kSubAllocated) {
        if (index >= 64)
            return false;
        unsigned char entry[5];
        if (!file_->ReadAt(block + 12 + index * 5, entry, sizeof entry))
            return false;
        // Offset and length in 16-byte units; the last byte says how much of the last unit is used.
        const unsigned offset16 = entry[0];
        const unsigned length16 = entry[1];
        if (offset16 == 0 || length16 == 0 || (length16 - 1) * 16u + entry[4] != length)
            return false;
        start = block + offset16 * 16u;
        if (offset16 * 16u + length > 4096)
            return false;
    } else {
        return false; // header, free or unknown block
    }
    if (start > file_->Size() || length > file_->Size() - start)
        return false;
    const std::uint32_t take = std::min(length, kMaxMemoBytes);
    const size_t at = out.size();
    out.resize(at + take);
    if (!file_->ReadAt(start, out.data() + at, take)) {
        out.resize(at);
        return false;
    }
    return true;
}
