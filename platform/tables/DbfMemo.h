#pragma once
// The memo file of a dBASE table: ".dbt" of dBASE III (texts ended by 0x1A) and of dBASE IV and
// later (blocks with a length), ".fpt" of FoxPro (big-endian block headers).
#include "TableReader.h"

#include <cstdint>
#include <memory>
#include <string>

class TByteSource;

enum class TMemoFormat { DBase3, DBase4, FoxPro };

class TDbfMemo {
public:
    TDbfMemo(std::unique_ptr<TByteSource> file, TMemoFormat format);
    ~TDbfMemo();
    TDbfMemo(const TDbfMemo&) = delete;
    TDbfMemo& operator=(const TDbfMemo&) = delete;

    // Appends the raw bytes of the memo starting at that block; false when the block is not a
    // memo (past the file's end, block 0, a broken header), out is then unchanged.
    bool Read(std::uint64_t block, std::string& out);
    // Whether the memo starting at that block lies whole in the file (a file cut short does not
    // hold the memos past the cut, nor the end of the one it cuts).
    bool Whole(std::uint64_t block);

private:
    bool readUntilEnd(std::uint64_t offset, std::string& out);
    bool readCounted(std::uint64_t offset, std::uint64_t length, std::string& out);

    std::unique_ptr<TByteSource> file_;
    TMemoFormat format_;
    std::uint32_t blockSize_ = 512;
};
