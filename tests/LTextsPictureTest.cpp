// PutPicture: the picture group, the metafile inside it, the markers it replaces.
#include "DibWriter.h"
#include "LTextsFixture.h"
#include "MetafileTestParse.h"
#include "MetafileWriter.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>

#include <regex>

namespace {

// Painted in RGB32 and converted afterwards, because setPixel expects a table index and not a
// colour in indexed and one-bit pictures. The remainders keep the channels in range: red starts
// again at x = 128.
QImage Picture(int width, int height, QImage::Format format = QImage::Format_RGB888) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 2 % 256, y * 3 % 256, (x + y) % 256));
    return image.convertToFormat(format);
}

// The space at the end closes the last control word and belongs to the prefix. The digits start
// right after it.
const std::string kPrefix120x80 =
    "{\\pict\\wmetafile8\\picw120\\pich80\\picwgoal1800\\pichgoal1200\\picscalex100\\picscaley100 ";

// Splits the document into the text around the picture groups and the groups' metafiles.
struct Groups {
    // Holds one entry more than metafiles. Two groups side by side have an empty string between
    // them.
    std::vector<std::string> between;
    std::vector<std::vector<std::uint8_t>> metafiles;
};

Groups SplitGroups(const std::string& doc) {
    // (std::regex recurses per character and would overflow the stack on the long digit runs.)
    static const std::regex controlWords(
        R"(\{\\pict\\wmetafile8\\picw\d+\\pich\d+\\picwgoal-?\d+\\pichgoal-?\d+\\picscalex100\\picscaley100 )");
    Groups out;
    size_t at = 0;
    for (size_t start = doc.find("{\\pict"); start != std::string::npos;
         start = doc.find("{\\pict", at)) {
        // The regular expression sees just the part up to this space, and the long run of digits
        // is skipped with find.
        const size_t space = doc.find(' ', start);
        if (space == std::string::npos)
            break;
        const size_t digits = space + 1;
        const size_t close = doc.find('}', digits);
        // A group that is unclosed or has other control words ends the loop. It then stays in the
        // last piece of text, where the tests' comparisons show it.
        if (close == std::string::npos ||
            !std::regex_match(doc.begin() + static_cast<std::ptrdiff_t>(start),
                              doc.begin() + static_cast<std::ptrdiff_t>(digits), controlWords))
            break;
        out.between.push_back(doc.substr(at, start - at));
        const auto bytes = HexToBytes(std::string_view(doc).substr(digits, close - digits));
        // Digits that can't be decoded give an empty entry, so the metafiles still line up with
        // the text pieces.
        out.metafiles.push_back(bytes ? *bytes : std::vector<std::uint8_t>{});
        at = close + 1;
    }
    out.between.push_back(doc.substr(at));
    return out;
}

} // namespace

TEST(PutPicture, GroupCharacterForCharacter) {
    LTextFixture T;
    T.SetDocument("A<_Logo>B");
    const QImage picture = Picture(120, 80);
    T.Text->PutPicture("logo", &picture, 1800, 1200);
    const std::string doc = T.Doc();
    ASSERT_EQ(doc.compare(0, 1 + kPrefix120x80.size(), "A" + kPrefix120x80), 0)
        << doc.substr(0, 120);
    ASSERT_EQ(doc.substr(doc.size() - 2), "}B");
    // Three characters are not part of prefix or digits: the A, the closing brace and the B. Hence
    // the length is the document's size less the prefix and 3.
    const std::string hex =
        doc.substr(1 + kPrefix120x80.size(), doc.size() - 3 - kPrefix120x80.size());
    const auto bytes = HexToBytes(hex);
    ASSERT_TRUE(bytes) << "upper-case hexadecimal pairs only";

    // The metafile: header, the four drawing records, the end record.
    const auto wmf = ParseWmf(*bytes);
    ASSERT_TRUE(wmf);
    EXPECT_EQ(wmf->Type, 1);
    EXPECT_EQ(wmf->HeaderSize, 9);
    EXPECT_EQ(wmf->Version, 0x0300);
    // Metafile sizes count 16-bit words, not bytes.
    EXPECT_EQ(wmf->SizeWords, bytes->size() / 2);
    EXPECT_EQ(wmf->Objects, 0);
    ASSERT_EQ(wmf->Records.size(), 5u);
    const std::vector<std::uint16_t> functions = {
        META_SETWINDOWORG, META_SETWINDOWEXT, META_SETSTRETCHBLTMODE, META_STRETCHDIB, META_EOF};
    for (size_t i = 0; i < functions.size(); ++i)
        EXPECT_EQ(wmf->Records[i].Function, functions[i]) << i;
    // The header names the size of the largest record, which is the one that carries the bitmap.
    EXPECT_EQ(wmf->MaxRecord, wmf->Records[3].SizeWords);
    EXPECT_EQ(wmf->Records[0].Params, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // Metafile records store their parameters in reverse, so the height 80 comes before the width
    // 120.
    EXPECT_EQ(wmf->Records[1].Params, (std::vector<std::uint8_t>{80, 0, 120, 0}));
    EXPECT_EQ(wmf->Records[2].Params, (std::vector<std::uint8_t>{3, 0}));
    const auto& stretch = wmf->Records[3].Params;
    EXPECT_EQ(DWord(stretch, 0), SRCCOPY);
    EXPECT_EQ(Word(stretch, 4), DIB_RGB_COLORS);
    // Source height, width, y and x, then the same four for the destination, as eight words from
    // offset 6. They end at 6 + 16 = 22, where the DIB begins.
    const std::vector<int> rect = {80, 120, 0, 0, 80, 120, 0, 0};
    for (size_t i = 0; i < rect.size(); ++i)
        EXPECT_EQ(Word(stretch, 6 + 2 * i), rect[i]) << i;
    // The DIB inside is the picture in 24 bits.
    const std::vector<std::uint8_t> dib(stretch.begin() + 22, stretch.end());
    EXPECT_EQ(Word(dib, 14), 24);
    EXPECT_EQ(DibToImage(dib).convertToFormat(QImage::Format_RGB888), picture);
    EXPECT_TRUE(T.BoxTexts().empty());
}

TEST(PutPicture, GoalsAreWrittenUnchanged) {
    // Zero, negative values and both ends of int are passed through. The smallest int is written
    // as a subtraction because 2147483648 itself does not fit an int literal.
    const struct {
        int w, h;
        std::string words;
    } cases[] = {{0, 0, "\\picwgoal0\\pichgoal0\\"},
                 {-15, 7, "\\picwgoal-15\\pichgoal7\\"},
                 {2147483647, -2147483647 - 1, "\\picwgoal2147483647\\pichgoal-2147483648\\"}};
    const QImage picture = Picture(3, 2);
    for (const auto& c : cases) {
        LTextFixture T;
        T.SetDocument("<_P>");
        T.Text->PutPicture("P", &picture, c.w, c.h);
        // Looking for picw3 and pich2 in front of the goals also shows that the goals leave the
        // picture's own size alone.
        EXPECT_NE(T.Doc().find("\\picw3\\pich2" + c.words + "picscalex100"), std::string::npos)
            << c.words;
    }
}

TEST(PutPicture, EveryMarkerOfTheNameAndNoOther) {
    LTextFixture T;
    // Three spellings of the marker must be replaced. The name without the underscore, the longer
    // name and the umlaut marker must stay.
    T.SetDocument("a<_LOGO>b<_logo><_Logo>c<LOGO><_LOGOS><_\xE4>");
    const QImage picture = Picture(5, 4, QImage::Format_Indexed8);
    T.Text->PutPicture("Logo", &picture, 10, 10);
    const Groups g = SplitGroups(T.Doc());
    EXPECT_EQ(g.between, (std::vector<std::string>{"a", "b", "", "c<LOGO><_LOGOS><_\xE4>"}));
    ASSERT_EQ(g.metafiles.size(), 3u);
    EXPECT_EQ(g.metafiles[0], g.metafiles[1]);
    EXPECT_EQ(g.metafiles[0], g.metafiles[2]);
    ASSERT_TRUE(ParseWmf(g.metafiles[0]));
    // Umlauts match their capitals.
    T.Text->PutPicture("\xC4", &picture, 1, 1);
    EXPECT_EQ(SplitGroups(T.Doc()).metafiles.size(), 4u);
    EXPECT_TRUE(T.BoxTexts().empty());
}

TEST(PutPicture, NothingHappensWithoutAPicture) {
    LTextFixture T;
    const std::string doc = "x<_A>y<_A>";
    // A width of 40000 is beyond 32767, the largest signed 16-bit coordinate of a metafile. One
    // bit per pixel keeps the test picture small.
    const QImage tooWide = Picture(40000, 1, QImage::Format_Mono);
    const QImage none;
    // The cast gives the list a single element type. With a bare nullptr beside the addresses it
    // could not be deduced.
    for (const QImage* picture : {static_cast<const QImage*>(nullptr), &none, &tooWide}) {
        T.SetDocument(doc);
        T.Text->PutPicture("A", picture, 1, 1);
        // No unfinished group is left behind.
        EXPECT_EQ(T.Doc(), doc);
        EXPECT_TRUE(T.BoxTexts().empty());
    }
}

TEST(PutPicture, AGroupThatWouldNotFitIsRefused) {
    LTextFixture T;
    T.Text->SetBufferSize(5000);
    // The template is loaded so that the error message has a path to name. Its text is replaced by
    // SetDocument below.
    const std::string path = T.Template("t.rtf", "{\\rtf1 x}");
    ASSERT_TRUE(T.Text->LoadTextfile("t.rtf"));
    const QImage picture = Picture(50, 10, QImage::Format_RGB32);
    const std::string group = *TLText::PictureGroup(picture, 0, 0);
    // Makes sure two groups can't fit into 5000. A row of 50 pixels takes 150 bytes, padded to
    // 152, so 10 rows are 1520 bytes or 3040 digits.
    ASSERT_GT(group.size(), 3000u);
    // Two groups need more than the buffer, one fits.
    T.SetDocument("<_A>" + std::string(5000 - group.size(), '.') + "<_A>");
    const std::string before = T.Doc();
    T.Text->PutPicture("A", &picture, 0, 0);
    // Refusal is all or nothing: the first marker stays as well, although its group alone would
    // have fitted.
    EXPECT_EQ(T.Doc(), before);
    // The size reported is what the finished text would need: two groups and 5000 less one group
    // of dots, together 5000 plus one group.
    EXPECT_EQ(T.BoxTexts(),
              std::vector<std::string>{"~ERROR_LTEXT_BUFFER_TOO_SMALL:" + path + " (BufferSize " +
                                       std::to_string(5000 + group.size()) + ")"});
    T.SetDocument("<_A>" + std::string(5000 - group.size(), '.'));
    T.Text->PutPicture("A", &picture, 0, 0);
    // One group and the dots make exactly 5000, so a text that fills the buffer to the last
    // character is still accepted.
    EXPECT_EQ(T.Text->TextLength(), 5000);
    EXPECT_EQ(T.Doc(), group + std::string(5000 - group.size(), '.'));
}

TEST(PutPicture, WindowMessagesRunDuringTheConversion) {
    // QCoreApplication keeps references to argc and argv, so both must outlive it and are declared
    // before it.
    int argc = 1;
    char name[] = "ltexts_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    LTextFixture T;
    T.SetDocument("A<_P>B");
    const QImage picture = Picture(64, 64);
    // A handler that runs once per message processing, and edits the document the first time.
    int runs = 0;
    // A named std::function, captured by reference, lets the handler post itself again. The queued
    // connection defers that run until events are next processed, so it does not recurse.
    std::function<void()> handler = [&] {
        // The insertion at the start moves the marker by two characters while PutPicture is at
        // work, so a position remembered from before would be wrong.
        if (++runs == 1)
            T.Text->InsertText("ZZ", 0);
        QMetaObject::invokeMethod(&app, handler, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&app, handler, Qt::QueuedConnection);
    T.Text->PutPicture("P", &picture, 1, 1);
    const int runsDuring = runs;
    // The group went where the marker had moved to.
    const Groups g = SplitGroups(T.Doc());
    EXPECT_EQ(g.between, (std::vector<std::string>{"ZZA", "B"}));
    ASSERT_EQ(g.metafiles.size(), 1u);
    EXPECT_TRUE(ParseWmf(g.metafiles[0]));
    // Once after every 100 bytes of picture data.
    EXPECT_EQ(runsDuring, static_cast<int>(g.metafiles[0].size() / 100));
}

namespace {
class PictureDepthTest : public ::testing::TestWithParam<QImage::Format> {};
} // namespace

// Qt reads a 24-bit file as 32-bit pixels without alpha, and a picture with alpha is put onto
// white: the metafile carries 24 bits for all of them.
TEST_P(PictureDepthTest, ColourPicturesStay24Bit) {
    LTextFixture T;
    T.SetDocument("<_P>");
    // Picture paints opaque colours, so the ARGB32 case has full alpha everywhere and blending
    // with white must leave each colour as it was.
    const QImage picture = Picture(30, 20, GetParam());
    T.Text->PutPicture("p", &picture, 1, 1);
    const Groups g = SplitGroups(T.Doc());
    ASSERT_EQ(g.metafiles.size(), 1u);
    const auto wmf = ParseWmf(g.metafiles[0]);
    ASSERT_TRUE(wmf);
    const auto& stretch = wmf->Records[3].Params;
    // The DIB starts after the 22 bytes of raster operation, colour usage and rectangles.
    const std::vector<std::uint8_t> dib(stretch.begin() + 22, stretch.end());
    EXPECT_EQ(Word(dib, 14), 24);
    EXPECT_EQ(DibToImage(dib).convertToFormat(QImage::Format_RGB888),
              picture.convertToFormat(QImage::Format_RGB888));
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureDepthTest,
                         ::testing::Values(QImage::Format_RGB32, QImage::Format_RGB888,
                                           QImage::Format_ARGB32));
