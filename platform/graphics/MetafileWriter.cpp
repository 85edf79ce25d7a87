/*
 * Builds a metafile as one growing byte buffer. The drawing methods put their parameters into file
 * order and pass them to record, which appends the size, the function number, the words through
 * putWord and then the data. A value that does not fit clears valid_, which stays cleared, so
 * callers can make a whole series of calls and learn of a failure from Close.
 */
#include "MetafileWriter.h"

#include "ByteOrder.h"

#include <algorithm>

namespace {

constexpr std::uint64_t MaxWords = 0xFFFFFFFFu;

} // namespace

// A value out of range is still written, cut to 16 bits, so the record keeps the length it has
// announced.
void TMetafileWriter::putWord(int value) {
    // Coordinates are signed 16-bit; modes and usages are small unsigned numbers.
    if (value < -32768 || value > 65535)
        valid_ = false;
    AppendLe16(records_, static_cast<std::uint16_t>(value));
}

void TMetafileWriter::record(std::uint16_t function, const std::vector<int>& words,
                             const std::vector<const std::vector<std::uint8_t>*>& data) {
    std::uint64_t dataBytes = 0;
    for (const auto* block : data)
        dataBytes += block->size();
    // Three words for size and function, then the parameters, then the data rounded up to whole
    // words: 11 words and 1001 bytes give 3 + 11 + 501 = 515.
    const std::uint64_t sizeWords = 3 + words.size() + (dataBytes + 1) / 2;
    if (records_.empty())
        records_.resize(MetafileHeaderSize); // the header, filled in by Close
    if (sizeWords > MaxWords || records_.size() / 2 + sizeWords > MaxWords) {
        valid_ = false;
        return;
    }
    maxRecordWords_ = std::max(maxRecordWords_, sizeWords);
    AppendLe32(records_, static_cast<std::uint32_t>(sizeWords));
    AppendLe16(records_, function);
    for (const int word : words)
        putWord(word);
    for (const auto* block : data)
        records_.insert(records_.end(), block->begin(), block->end());
    if (dataBytes % 2)
        records_.push_back(0);
}

// Parameters of the window records are stored y first.
void TMetafileWriter::SetWindowOrg(int x, int y) {
    // putWord would take 40000 as an unsigned word, but read back as a signed coordinate it would
    // be negative, so coordinates are checked here.
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
        valid_ = false;
    record(META_SETWINDOWORG, {y, x});
}

void TMetafileWriter::SetWindowExt(int x, int y) {
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
        valid_ = false;
    record(META_SETWINDOWEXT, {y, x});
}

void TMetafileWriter::SetStretchBltMode(int mode) {
    record(META_SETSTRETCHBLTMODE, {mode});
}

void TMetafileWriter::StretchDIBits(int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                                    int ySrc, int srcWidth, int srcHeight, const TDib& dib,
                                    std::uint16_t usage, std::uint32_t rop) {
    for (const int v : {xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight})
        if (v < -32768 || v > 32767)
            valid_ = false;
    // The raster operation comes first, low word first; then the usage and the rectangles,
    // last parameter first; then the DIB.
    record(META_STRETCHDIB,
           {static_cast<int>(rop & 0xFFFF), static_cast<int>(rop >> 16), usage, srcHeight, srcWidth,
            ySrc, xSrc, destHeight, destWidth, yDest, xDest},
           {&dib.Header, &dib.Bits});
}

bool TMetafileWriter::Close(std::vector<std::uint8_t>& bytes) {
    record(META_EOF, {});
    // Includes the header's room: with no drawing calls it is 9 header words plus 3 for the end
    // record, 12 in all.
    const std::uint64_t totalWords = records_.size() / 2;
    if (!valid_ || totalWords > MaxWords) {
        bytes.clear();
        return false;
    }
    std::vector<std::uint8_t> header;
    AppendLe16(header, 1);                      // in memory
    AppendLe16(header, MetafileHeaderSize / 2); // header size in words
    AppendLe16(header, 0x0300);                 // version
    AppendLe32(header, static_cast<std::uint32_t>(totalWords));
    AppendLe16(header, 0); // objects
    AppendLe32(header, static_cast<std::uint32_t>(maxRecordWords_));
    AppendLe16(header, 0); // unused
    // The fields above add up to the 18 bytes that record left free, so no record is overwritten.
    std::copy(header.begin(), header.end(), records_.begin());
    bytes = std::move(records_);
    records_.clear();
    return true;
}
