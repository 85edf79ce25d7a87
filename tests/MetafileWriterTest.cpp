// The device-independent bitmap of each kind of QImage, and the metafile records around it.
#include "MetafileWriter.h"
#include "DibWriter.h"
#include "MetafileTestParse.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int W = 13; // odd, so that rows need padding at every depth
constexpr int H = 5;

// Builds an 8-bit image with a table of the given size. Green is 255 - i, so no two entries share
// a colour and a wrong index shows up as a wrong pixel.
QImage indexed(int colours, const std::function<int(int, int)>& index) {
    QImage image(W, H, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table.append(qRgb(i * 37 % 256, 255 - i, i * 11 % 256));
    image.setColorTable(table);
    // Writes the indexes straight into the rows, because setPixel rejects an index outside the
    // colour table, and one case needs exactly that.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.scanLine(y)[x] = static_cast<uchar>(index(x, y));
    return image;
}

// Neither colour is black or white, so the test fails if the table is not carried over. setPixel
// hides the bit order, so Mono and MonoLSB get the same picture.
QImage mono(QImage::Format format) {
    QImage image(W, H, format);
    image.setColor(0, qRgb(10, 20, 30));
    image.setColor(1, qRgb(200, 100, 50));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.setPixel(x, y, (x * y + x + y) % 3 == 0 ? 1 : 0);
    return image;
}

// Every format is converted from one ARGB32 picture. Alpha runs from 128 to 236, so each pixel is
// partly transparent and premultiplying really changes the stored values.
QImage colour(QImage::Format format) {
    QImage image(W, H, QImage::Format_ARGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.setPixel(x, y, qRgba(x * 19, y * 50, (x * y * 7) % 256, 128 + x * 9));
    return image.convertToFormat(format);
}

// The colour the DIB must show for a pixel: for indexed images an index outside the table
// shows black; premultiplied pixels show their own colour.
QRgb expectedColour(const QImage& image, int x, int y) {
    // Reads the raw index, as it may lie outside the table: index 20 with three colours is
    // expected to be black.
    if (image.format() == QImage::Format_Indexed8) {
        const int index = image.constScanLine(y)[x];
        return index < image.colorCount() ? image.color(index) : qRgb(0, 0, 0);
    }
    // Going through ARGB32 undoes premultiplication and brings grey and 16-bit pixels to eight
    // bits per channel.
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// One kind of image with the depth and table size expected for it. The image is given as a
// function, so it is built when the test runs and not when the suite is registered.
struct DibCase {
    std::string name;
    std::function<QImage()> make;
    int bitCount;
    int colours;
};

// GoogleTest finds this through the namespace of DibCase and prints the name in messages, instead
// of the bytes of the struct.
void PrintTo(const DibCase& c, std::ostream* os) {
    *os << c.name;
}
class DibTest : public ::testing::TestWithParam<DibCase> {};

} // namespace

TEST_P(DibTest, OwnDepthColourTableAndPixels) {
    const DibCase& c = GetParam();
    const QImage image = c.make();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(DibBitCount(image), c.bitCount);
    TDib dib;
    ASSERT_TRUE(GetDIB(image, dib));
    EXPECT_EQ(dib.BitCount, c.bitCount);
    // Rows are rounded up to whole 32-bit units. At 4 bits, 13 pixels take 52 bits, and (52 + 31)
    // / 32 * 4 gives 8 bytes; at 24 bits, 312 bits give 40.
    const int rowBytes = (W * c.bitCount + 31) / 32 * 4;
    // The 40-byte header with four bytes per colour behind it: 21 colours make 124 bytes.
    ASSERT_EQ(dib.Header.size(), 40u + 4u * static_cast<unsigned>(c.colours));
    const auto& h = dib.Header;
    EXPECT_EQ(DWord(h, 0), 40u);
    EXPECT_EQ(DWord(h, 4), static_cast<std::uint32_t>(W));
    EXPECT_EQ(DWord(h, 8), static_cast<std::uint32_t>(H)); // bottom row first
    EXPECT_EQ(Word(h, 12), 1u);
    EXPECT_EQ(Word(h, 14), static_cast<unsigned>(c.bitCount));
    EXPECT_EQ(DWord(h, 16), 0u); // BI_RGB
    EXPECT_EQ(DWord(h, 20), static_cast<std::uint32_t>(rowBytes * H));
    EXPECT_EQ(DWord(h, 32), static_cast<std::uint32_t>(c.colours));
    ASSERT_EQ(dib.Bits.size(), static_cast<size_t>(rowBytes * H));
    // Padding bits and bytes behind each row are zero.
    const int used = (W * c.bitCount + 7) / 8;
    // At 1 bit the 13 pixels fill 2 bytes of a 4-byte row, so bytes 2 and 3 are checked here.
    for (int row = 0; row < H; ++row)
        for (int i = used; i < rowBytes; ++i)
            EXPECT_EQ(dib.Bits[static_cast<size_t>(row * rowBytes + i)], 0) << row << "/" << i;
    // The last used byte may be filled only in part. At 1 bit, 13 % 8 = 5 bits are used, so the
    // lowest 3 are spare and the mask is 7; at 4 bits it is 15.
    if (c.bitCount < 8 && (W * c.bitCount) % 8) {
        const int spare = 8 - (W * c.bitCount) % 8;
        for (int row = 0; row < H; ++row)
            EXPECT_EQ(dib.Bits[static_cast<size_t>(row * rowBytes + used - 1)] & ((1 << spare) - 1),
                      0);
    }
    // The fourth byte of each pixel has to be zero even when the image has an alpha channel.
    if (c.bitCount == 32) {
        for (size_t i = 3; i < dib.Bits.size(); i += 4)
            EXPECT_EQ(dib.Bits[i], 0) << "reserved byte " << i;
    }

    // Qt's own BMP reader sees the picture we started from.
    std::vector<std::uint8_t> whole = dib.Header;
    // Header, table and pixels in one piece are what DibToImage expects; it only puts the BMP file
    // header in front.
    whole.insert(whole.end(), dib.Bits.begin(), dib.Bits.end());
    const QImage back = DibToImage(whole);
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back.size(), image.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Only red, green and blue are compared, since alpha is not carried into the DIB.
            const QRgb want = expectedColour(image, x, y);
            const QRgb got = back.pixel(x, y);
            EXPECT_EQ(qRed(got), qRed(want)) << x << "," << y;
            EXPECT_EQ(qGreen(got), qGreen(want)) << x << "," << y;
            EXPECT_EQ(qBlue(got), qBlue(want)) << x << "," << y;
        }
}

// The last two values of a case are bits per pixel and table entries. Five colours need 4 bits,
// but the table keeps 5 entries and is not filled up to 16. The function at the end names each
// test after its case, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DibTest,
    ::testing::Values(
        DibCase{"Mono", [] { return mono(QImage::Format_Mono); }, 1, 2},
        DibCase{"MonoLSB", [] { return mono(QImage::Format_MonoLSB); }, 1, 2},
        DibCase{"Indexed16", [] { return indexed(16, [](int x, int y) { return (x + y) % 16; }); },
                4, 16},
        DibCase{"Indexed5", [] { return indexed(5, [](int x, int y) { return (3 * x + y) % 5; }); },
                4, 5},
        // An index beyond a small table: 8 bits, the table filled up to that index.
        DibCase{
            "IndexOutsideTable",
            [] { return indexed(3, [](int x, int y) { return x == 4 && y == 2 ? 20 : x % 3; }); },
            8, 21},
        DibCase{"Indexed200",
                [] { return indexed(200, [](int x, int y) { return (7 * x + 13 * y) % 200; }); }, 8,
                200},
        DibCase{"Grayscale8", [] { return colour(QImage::Format_Grayscale8); }, 8, 256},
        DibCase{"Grayscale16", [] { return colour(QImage::Format_Grayscale16); }, 8, 256},
        DibCase{"RGB888", [] { return colour(QImage::Format_RGB888); }, 24, 0},
        DibCase{"BGR888", [] { return colour(QImage::Format_BGR888); }, 24, 0},
        DibCase{"RGB16", [] { return colour(QImage::Format_RGB16); }, 24, 0},
        DibCase{"RGB32", [] { return colour(QImage::Format_RGB32); }, 32, 0},
        DibCase{"ARGB32", [] { return colour(QImage::Format_ARGB32); }, 32, 0},
        DibCase{"ARGB32Premultiplied", [] { return colour(QImage::Format_ARGB32_Premultiplied); },
                32, 0},
        DibCase{"RGBA8888", [] { return colour(QImage::Format_RGBA8888); }, 32, 0}),
    [](const ::testing::TestParamInfo<DibCase>& row) { return row.param.name; });

TEST(DibWriter, NullImageHasNoDib) {
    TDib dib;
    EXPECT_EQ(DibBitCount(QImage()), 0);
    EXPECT_FALSE(GetDIB(QImage(), dib));
}

TEST(MetafileWriter, RecordsByteForByte) {
    QImage image(2, 1, QImage::Format_RGB888);
    // Six different channel values, so a swapped order is visible: the pixels are expected as 33
    // 22 11 66 55 44, then two zero bytes that fill the row to 8.
    image.setPixel(0, 0, qRgb(0x11, 0x22, 0x33));
    image.setPixel(1, 0, qRgb(0x44, 0x55, 0x66));
    TDib dib;
    ASSERT_TRUE(GetDIB(image, dib));
    TMetafileWriter writer;
    writer.SetWindowOrg(0, 0);
    writer.SetWindowExt(2, 1);
    writer.SetStretchBltMode(COLORONCOLOR);
    // The largest record: 3 words of size and function, 11 of parameters, 20 of bitmap header and
    // 4 of pixels make 38, or 26 in hexadecimal.
    writer.StretchDIBits(0, 0, 2, 1, 0, 0, 2, 1, dib, DIB_RGB_COLORS, SRCCOPY);
    std::vector<std::uint8_t> bytes;
    // Close adds the end record and the totals. The header's 9 words and records of 5, 5, 4, 38
    // and 3 words make 64, or 40 in hexadecimal.
    ASSERT_TRUE(writer.Close(bytes));
    const std::string expected =
        // header: memory metafile, 9 words, version 3.0, 64 words, no objects, largest 38 words
        "0100"
        "0900"
        "0003"
        "40000000"
        "0000"
        "26000000"
        "0000"
        // SetWindowOrg 0,0 and SetWindowExt 2,1: y first
        "05000000"
        "0B02"
        "0000"
        "0000"
        "05000000"
        "0C02"
        "0100"
        "0200"
        // SetStretchBltMode COLORONCOLOR
        "04000000"
        "0701"
        "0300"
        // StretchDIBits: SRCCOPY, DIB_RGB_COLORS, source 1 high 2 wide at 0,0, destination alike
        "26000000"
        "430F"
        "2000CC00"
        "0000"
        "0100"
        "0200"
        "0000"
        "0000"
        "0100"
        "0200"
        "0000"
        "0000"
        // BITMAPINFOHEADER: 2 x 1, 1 plane, 24 bits, BI_RGB, 8 bytes of pixels, no colour table
        "28000000"
        "02000000"
        "01000000"
        "0100"
        "1800"
        "00000000"
        "08000000"
        "00000000"
        "00000000"
        "00000000"
        "00000000"
        "3322116655440000"
        // end record
        "03000000"
        "0000";
    EXPECT_EQ(bytes, *HexToBytes(expected));
}

TEST(MetafileWriter, ValuesBeyondTheirFieldsFail) {
    // The metafile's coordinates are 16-bit: an image 40000 pixels wide has a DIB but no metafile.
    const QImage wide(40000, 1, QImage::Format_Mono);
    TDib dib;
    ASSERT_TRUE(GetDIB(wide, dib));
    TMetafileWriter writer;
    // The call itself reports nothing; a value that does not fit in 16 bits shows only when Close
    // returns false.
    writer.SetWindowExt(dib.Width, dib.Height);
    writer.StretchDIBits(0, 0, dib.Width, 1, 0, 0, dib.Width, 1, dib, DIB_RGB_COLORS, SRCCOPY);
    // Filled beforehand, so the check below proves that a failed Close empties the vector and does
    // not merely leave it alone.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(writer.Close(bytes));
    EXPECT_TRUE(bytes.empty());

    TMetafileWriter origin;
    origin.SetWindowOrg(-40000, 0);
    EXPECT_FALSE(origin.Close(bytes));
    TMetafileWriter fine;
    // Both ends of the signed 16-bit range are still accepted.
    fine.SetWindowOrg(-32768, 32767);
    ASSERT_TRUE(fine.Close(bytes));
    const auto wmf = ParseWmf(bytes);
    ASSERT_TRUE(wmf);
    // The origin and the end record, which Close wrote without being asked.
    ASSERT_EQ(wmf->Records.size(), 2u);
    // y comes first, low byte first: 32767 is 7FFF and gives FF 7F, -32768 is 8000 and gives 00
    // 80.
    EXPECT_EQ(wmf->Records[0].Params, (std::vector<std::uint8_t>{0xFF, 0x7F, 0x00, 0x80}));
    EXPECT_EQ(wmf->Records[1].Function, META_EOF);
}
