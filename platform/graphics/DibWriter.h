#pragma once
// The device-independent bitmap (DIB) of a QImage, the platform bitmap: a BITMAPINFOHEADER
// with the colour table, and the pixel rows bottom row first, each padded to four bytes,
// in the image's own colour depth.
#include <QImage>

#include <cstdint>
#include <vector>

struct TDib {
    std::vector<std::uint8_t> Header; // BITMAPINFOHEADER followed by the colour table
    std::vector<std::uint8_t> Bits;   // the pixel rows
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
};

constexpr int BitmapInfoHeaderSize = 40;

// Bits per pixel of the image's DIB: 1 for monochrome images, 4 for indexed images whose
// pixels use at most 16 colours, 8 for other indexed and for grey images, 24 for colour
// images without alpha of up to 24 bits, 32 for the rest; 0 for a null image.
int DibBitCount(const QImage& image);

// Fills dib; false for a null image and for one too large for the DIB's 32-bit fields.
bool GetDIB(const QImage& image, TDib& dib);
