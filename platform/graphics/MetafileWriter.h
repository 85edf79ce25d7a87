#pragma once
// A Windows metafile recorded in memory, as the published Windows Metafile Format lays it
// out: the 18-byte header of a memory metafile, one record per drawing call, the end record.
// All numbers little-endian; sizes count 16-bit words.
#include "DibWriter.h"

#include <cstdint>
#include <vector>

constexpr std::uint16_t COLORONCOLOR = 3;
constexpr std::uint16_t DIB_RGB_COLORS = 0;
constexpr std::uint32_t SRCCOPY = 0x00CC0020;

// Record functions.
constexpr std::uint16_t META_EOF = 0x0000;
constexpr std::uint16_t META_SETSTRETCHBLTMODE = 0x0107;
constexpr std::uint16_t META_SETWINDOWORG = 0x020B;
constexpr std::uint16_t META_SETWINDOWEXT = 0x020C;
constexpr std::uint16_t META_STRETCHDIB = 0x0F43;

constexpr int MetafileHeaderSize = 18;

class TMetafileWriter {
public:
    void SetWindowOrg(int x, int y);
    void SetWindowExt(int x, int y);
    void SetStretchBltMode(int mode);
    void StretchDIBits(int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                       int srcWidth, int srcHeight, const TDib& dib, std::uint16_t usage,
                       std::uint32_t rop);

    // Appends the end record and puts the header in front. False (and no bytes) when a value
    // did not fit its 16-bit field or the metafile outgrew its 32-bit sizes.
    bool Close(std::vector<std::uint8_t>& bytes);

private:
    // A record: size, function, then the 16-bit words in the order given, then data.
    void record(std::uint16_t function, const std::vector<int>& words,
                const std::vector<const std::vector<std::uint8_t>*>& data = {});
    void putWord(int value);

    std::vector<std::uint8_t> records_;
    std::uint64_t maxRecordWords_ = 0;
    bool valid_ = true;
};
