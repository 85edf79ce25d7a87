#pragma once
// The ".MB" file of a Paradox table, which holds the memo and BLOb values too long for their
// record: 4 KiB blocks, either one value per block run (type 2) or up to 64 small values in a
// sub-allocated block (type 3).
#include <cstdint>
#include <memory>
#include <string>

class TByteSource;

class TParadoxBlob {
public:
    explicit TParadoxBlob(std::unique_ptr<TByteSource> file);
    ~TParadoxBlob();
    TParadoxBlob(const TParadoxBlob&) = delete;
    TParadoxBlob& operator=(const TParadoxBlob&) = delete;

    // Appends the value a record refers to (offset and index word, length) to out; false when the
    // reference does not lead to a value of that length (out is then unchanged). Values longer
    // than kMaxMemoBytes are cut there.
    bool Read(std::uint32_t reference, std::uint32_t length, std::string& out);

private:
    std::unique_ptr<TByteSource> file_;
};
