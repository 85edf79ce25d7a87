/*
 * Turns a QImage into the header, colour table and bottom-up pixel rows of an uncompressed DIB.
 * GetDIB drives the work: DibBitCount chooses the depth, sourceFor converts the image to a layout
 * that fits it, colourTable builds the palette and writeRow packs one row at a time. The depth
 * chosen first governs the later steps, so a change to one switch has to agree with the others.
 * The result is built aside and handed over only when complete.
 */
#include "DibWriter.h"

#include "ByteOrder.h"

#include <algorithm>

namespace {

// Larger pixel data would not fit the 32-bit fields of the DIB and of the metafile around it.
constexpr std::int64_t MaxBitsSize = 0x3FFFFFFF;

// Highest colour index an indexed image's pixels use, or -1 for an empty image.
int maxIndex(const QImage& image) {
    // Reads one byte per pixel, so it suits 8-bit formats only; colourTable keeps mono images away
    // from it.
    int highest = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        highest = std::max(highest, static_cast<int>(*std::max_element(row, row + image.width())));
    }
    return highest;
}

bool isMono(const QImage& image) {
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

// The image in the format whose rows the writer copies for that bit count.
QImage sourceFor(const QImage& image, int bitCount) {
    switch (bitCount) {
    case 1:
        return image;
    case 4:
    case 8:
        if (image.format() == QImage::Format_Indexed8 ||
            image.format() == QImage::Format_Grayscale8)
            return image;
        // Grey values then serve directly as indices into the grey ramp that colourTable builds.
        return image.convertToFormat(QImage::Format_Grayscale8);
    case 24:
        return image.convertToFormat(QImage::Format_RGB888);
    default:
        // Both formats hold one QRgb per pixel, as the default branch of writeRow expects.
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
    }
}

QList<QRgb> colourTable(const QImage& source, int bitCount) {
    if (bitCount > 8)
        return {};
    QList<QRgb> table;
    if (source.format() == QImage::Format_Grayscale8) {
        for (int i = 0; i < 256; ++i)
            table.append(qRgb(i, i, i));
        return table;
    }
    table = source.colorTable();
    // Pixels may name entries the image's table lacks; they get black ones, so that every
    // index of the DIB stays inside its table.
    const int needed = isMono(source) ? 2 : maxIndex(source) + 1;
    while (table.size() < needed)
        table.append(qRgb(0, 0, 0));
    // Two entries at 1 bit, 16 at 4 and 256 at 8; a pixel could not name more.
    const int limit = 1 << bitCount;
    if (table.size() > limit)
        table.resize(limit);
    return table;
}

void writeRow(const QImage& source, int bitCount, int y, std::uint8_t* dst) {
    const uchar* src = source.constScanLine(y);
    const int width = source.width();
    switch (bitCount) {
    case 1: {
        const bool lsbFirst = source.format() == QImage::Format_MonoLSB;
        for (int x = 0; x < width; ++x) {
            // Mono keeps the leftmost pixel in the top bit, as the DIB does, MonoLSB in the
            // lowest. For MonoLSB and x = 10, bit 2 of byte 1 is read and goes to bit 5 of byte 1.
            const int shift = lsbFirst ? (x & 7) : 7 - (x & 7);
            const int bit = (src[x >> 3] >> shift) & 1;
            dst[x >> 3] = static_cast<std::uint8_t>(dst[x >> 3] | (bit << (7 - (x & 7))));
        }
        break;
    }
    case 4:
        for (int x = 0; x < width; ++x) {
            const int index = src[x] & 0x0F;
            // The left pixel of a pair takes the high half: indices 3 and 10 make 0x3A.
            dst[x >> 1] = static_cast<std::uint8_t>(dst[x >> 1] | ((x & 1) ? index : index << 4));
        }
        break;
    case 8:
        std::copy(src, src + width, dst);
        break;
    case 24:
        for (int x = 0; x < width; ++x) {
            // RGB888 stores red first, the DIB blue first.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
        break;
    default: {
        const auto* pixels = reinterpret_cast<const QRgb*>(src);
        for (int x = 0; x < width; ++x) {
            dst[4 * x] = static_cast<std::uint8_t>(qBlue(pixels[x]));
            dst[4 * x + 1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
            dst[4 * x + 2] = static_cast<std::uint8_t>(qRed(pixels[x]));
            dst[4 * x + 3] = 0; // reserved
        }
        break;
    }
    }
}

} // namespace

int DibBitCount(const QImage& image) {
    if (image.isNull())
        return 0;
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
        // Both tests are needed: the table must fit 16 entries, and a pixel above 15 would lose
        // its high bits in writeRow.
        return image.colorCount() <= 16 && maxIndex(image) < 16 ? 4 : 8;
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return 8;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
    case QImage::Format_RGB666:
        return 24;
    default:
        return 32;
    }
}

bool GetDIB(const QImage& image, TDib& dib) {
    const int bitCount = DibBitCount(image);
    if (bitCount == 0 || image.width() <= 0 || image.height() <= 0)
        return false;
    // Rounds the row up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
    // 4 units, so 16 bytes. The 64-bit arithmetic keeps a large image from overflowing before the
    // size check.
    const std::int64_t rowBytes =
        (static_cast<std::int64_t>(image.width()) * bitCount + 31) / 32 * 4;
    const std::int64_t bitsSize = rowBytes * image.height();
    if (bitsSize > MaxBitsSize)
        return false;
    const QImage source = sourceFor(image, bitCount);
    if (source.isNull())
        return false;
    const QList<QRgb> table = colourTable(source, bitCount);

    TDib out;
    out.Width = image.width();
    out.Height = image.height();
    out.BitCount = bitCount;
    out.Header.reserve(BitmapInfoHeaderSize + 4 * static_cast<size_t>(table.size()));
    AppendLe32(out.Header, BitmapInfoHeaderSize);
    AppendLe32(out.Header, static_cast<std::uint32_t>(out.Width));
    AppendLe32(out.Header, static_cast<std::uint32_t>(out.Height)); // positive: bottom row first
    AppendLe16(out.Header, 1);                                      // planes
    AppendLe16(out.Header, static_cast<std::uint16_t>(bitCount));
    AppendLe32(out.Header, 0); // BI_RGB
    AppendLe32(out.Header, static_cast<std::uint32_t>(bitsSize));
    AppendLe32(out.Header, 0); // pixels per metre, horizontal and vertical: not given
    AppendLe32(out.Header, 0);
    AppendLe32(out.Header, static_cast<std::uint32_t>(table.size())); // colours used
    AppendLe32(out.Header, 0);                                        // all colours important
    for (const QRgb colour : table) {
        out.Header.push_back(static_cast<std::uint8_t>(qBlue(colour)));
        out.Header.push_back(static_cast<std::uint8_t>(qGreen(colour)));
        out.Header.push_back(static_cast<std::uint8_t>(qRed(colour)));
        out.Header.push_back(0);
    }

    // Zeroed because writeRow ORs the 1-bit and 4-bit pixels into place and leaves the padding
    // bytes untouched.
    out.Bits.assign(static_cast<size_t>(bitsSize), 0);
    for (int y = 0; y < out.Height; ++y) {
        // With three rows, image row 0 goes to DIB row 2 and image row 2 to DIB row 0.
        const auto row = static_cast<size_t>(out.Height - 1 - y) * static_cast<size_t>(rowBytes);
        writeRow(source, bitCount, y, out.Bits.data() + row);
    }
    dib = std::move(out);
    return true;
}
