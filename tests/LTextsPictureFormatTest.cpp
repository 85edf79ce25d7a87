// Pictures with alpha go onto white paper; PNG as the compact picture format.
#include "DibWriter.h"
#include "LTextsFixture.h"
#include "MetafileTestParse.h"

#include <QImage>

namespace {

// The pixel is given with plain, not premultiplied, colour values, whatever format the picture is
// stored in.
struct AlphaCase {
    std::string label;
    QImage::Format format;
    QRgb pixel;
    QRgb expected; // as it shows on white
    int bitCount;  // of the DIB written
};

void PrintTo(const AlphaCase& c, std::ostream* os) {
    *os << c.label;
}

// Gives a 4 x 3 picture of one colour. The plain colour is filled in as ARGB32 and then converted,
// because fill takes the raw pixel value, which would mean something else in a premultiplied or
// RGBA8888 picture.
QImage Filled(QImage::Format format, QRgb pixel) {
    if (format == QImage::Format_Indexed8) {
        QImage image(4, 3, QImage::Format_Indexed8);
        // The pixels use entry 1 and not entry 0, so an index lost on the way would show the other
        // colour.
        image.setColorTable({qRgb(10, 20, 30), pixel});
        image.fill(1);
        return image;
    }
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(pixel);
    return image.convertToFormat(format);
}

class OntoWhiteTest : public ::testing::TestWithParam<AlphaCase> {};

// The DIB inside the picture group PutPicture writes for the image.
std::vector<std::uint8_t> GroupDib(const QImage& image) {
    LTextFixture T;
    T.SetDocument("<_P>");
    T.Text->PutPicture("P", &image, 100, 100);
    const std::string doc = T.Doc();
    // The document is nothing but the group, whose control words end at the first space. The
    // digits run from there to the closing brace, which the - 1 leaves out.
    const size_t digits = doc.find(' ') + 1;
    const auto bytes = HexToBytes(std::string_view(doc).substr(digits, doc.size() - digits - 1));
    if (!bytes)
        return {};
    const auto wmf = ParseWmf(*bytes);
    if (!wmf || wmf->Records.size() != 5)
        return {};
    // Record 3 is the one that draws the bitmap. Its parameters open with 4 bytes of raster
    // operation, 2 of colour usage and 8 words of rectangles, 4 + 2 + 16 = 22 bytes, and the DIB
    // follows.
    const auto& stretch = wmf->Records[3].Params;
    return {stretch.begin() + 22, stretch.end()};
}

} // namespace

TEST_P(OntoWhiteTest, PixelsAsOnPaper) {
    const AlphaCase& c = GetParam();
    const QImage image = Filled(c.format, c.pixel);
    // The blending is checked twice, by a direct call and through the group that PutPicture
    // writes.
    const QImage flat = OntoWhite(image);
    EXPECT_FALSE(flat.hasAlphaChannel());
    EXPECT_EQ(flat.size(), image.size());
    EXPECT_EQ(flat.pixel(3, 2), c.expected);
    const auto dib = GroupDib(image);
    // A DIB's information header takes 40 bytes, with the bit count at offset 14. The empty result
    // of a failed GroupDib stops here, before those bytes are read.
    ASSERT_GT(dib.size(), 40u);
    EXPECT_EQ(Word(dib, 14), c.bitCount);
    const QImage read = DibToImage(dib);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.pixel(0, 0), c.expected);
    EXPECT_EQ(read.pixel(3, 2), c.expected);
}

// Each channel becomes colour * a + 255 * (1 - a). With alpha 51, a is 0.2: green is 200 * 0.2 +
// 255 * 0.8 = 244, red and blue are 204. Half red keeps red at 255, and white adds 127 to the
// other two.
INSTANTIATE_TEST_SUITE_P(
    Cases, OntoWhiteTest,
    ::testing::Values(
        AlphaCase{"transparent", QImage::Format_ARGB32, qRgba(0, 0, 0, 0), qRgb(255, 255, 255), 24},
        AlphaCase{"half red", QImage::Format_ARGB32, qRgba(255, 0, 0, 128), qRgb(255, 127, 127),
                  24},
        AlphaCase{"premultiplied", QImage::Format_ARGB32_Premultiplied, qRgba(0, 0, 255, 255),
                  qRgb(0, 0, 255), 24},
        AlphaCase{"RGBA8888", QImage::Format_RGBA8888, qRgba(0, 200, 0, 51), qRgb(204, 244, 204),
                  24},
        // An indexed picture keeps its indices; its colours are blended.
        AlphaCase{"indexed", QImage::Format_Indexed8, qRgba(0, 0, 0, 0), qRgb(255, 255, 255), 4},
        // Pictures without alpha keep their depth: RGB32 is how Qt holds a 24-bit picture.
        AlphaCase{"RGB32", QImage::Format_RGB32, qRgb(1, 2, 3), qRgb(1, 2, 3), 24},
        AlphaCase{"RGB888", QImage::Format_RGB888, qRgb(1, 2, 3), qRgb(1, 2, 3), 24}));

TEST(PictureFormat, PngGroupHoldsThePictureOnWhite) {
    LTextFixture T;
    EXPECT_EQ(T.Text->PictureFormat(), TPictureFormat::Metafile);
    T.Text->SetPictureFormat(TPictureFormat::Png);
    EXPECT_EQ(T.Text->PictureFormat(), TPictureFormat::Png);
    QImage picture(120, 80, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 0));
    // The opaque part spans x 30 to 89 and y 20 to 59, so the largest values are 178 and 177 and
    // stay within a channel.
    for (int y = 20; y < 60; ++y)
        for (int x = 30; x < 90; ++x)
            picture.setPixel(x, y, qRgba(x * 2, y * 3, 200, 255));
    T.SetDocument("A<_Logo>B<_LOGO>");
    T.Text->PutPicture("logo", &picture, 1800, 1200);
    const std::string prefix = "A{\\pict\\pngblip\\picw120\\pich80\\picwgoal1800\\pichgoal1200"
                               "\\picscalex100\\picscaley100 ";
    const std::string doc = T.Doc();
    ASSERT_EQ(doc.compare(0, prefix.size(), prefix), 0) << doc.substr(0, 100);
    // Hexadecimal digits contain no brace, so the first one found closes the first group.
    const size_t close = doc.find('}');
    ASSERT_EQ(doc.substr(close, 2), "}B");
    // The document is A, group, B, group. The characters from 1 to close are the first group, so
    // this demands that the second marker received the very same one.
    EXPECT_EQ(doc.substr(close + 1), "B" + doc.substr(1, close));
    const auto png = HexToBytes(std::string_view(doc).substr(prefix.size(), close - prefix.size()));
    ASSERT_TRUE(png) << "upper-case hexadecimal pairs only";
    const QImage read = QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG");
    ASSERT_FALSE(read.isNull());
    EXPECT_FALSE(read.hasAlphaChannel());
    // Both sides are brought to one format first, since QImage's comparison depends on the format
    // and the PNG reader picks its own.
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB888),
              OntoWhite(picture).convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(read.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_TRUE(T.BoxTexts().empty());
}

TEST(PictureFormat, PngOfAPhotoIsAFractionOfTheMetafile) {
    QImage photo(400, 300, QImage::Format_RGB888);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 255 / 400, y * 255 / 300, 128));
    // PictureGroup is static and needs no document, so no buffer size limits the result.
    const auto metafile = TLText::PictureGroup(photo, 0, 0, TPictureFormat::Metafile);
    const auto png = TLText::PictureGroup(photo, 0, 0, TPictureFormat::Png);
    ASSERT_TRUE(metafile && png);
    // Pixel data alone are 360000 bytes, 720000 digits.
    EXPECT_GT(metafile->size(), 720000u);
    // Holds for this smooth picture, with constant blue and slow ramps in red and green. Noise
    // would hardly compress.
    EXPECT_LT(png->size() * 10, metafile->size());
    // A null picture yields no group at all, not an empty one.
    EXPECT_EQ(TLText::PictureGroup(QImage(), 0, 0, TPictureFormat::Png), std::nullopt);
}
