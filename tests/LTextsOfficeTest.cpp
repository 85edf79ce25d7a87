// Print files read by LibreOffice: hostile values show as written and nothing behind them is
// lost, a template saved by LibreOffice is filled, pictures with alpha show on white, and both
// picture formats look alike. All documents of the run are converted in one LibreOffice call.
#include "CodePage.h"
#include "LTextsFixture.h"
#include "OfficeConverter.h"

#include <QImage>

#include <cmath>
#include <functional>
#include <map>

namespace {

// How a hostile value gets into the letter.
enum class Way { PutString, PutStrings, Walk, KeyText };

// The label is also the document's key in the batch and part of its print file's name, so it must
// be unique and fit for a file name.
struct HostileCase {
    std::string label;
    Way way;
    std::string value;    // CP1252
    std::string expected; // UTF-8, as pdftotext shows it
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.label;
}

// Some literals are split before an "e" because a hexadecimal escape takes every hexadecimal digit
// that follows: "\xDFe" would be read as one escape, not as two characters.
const std::vector<HostileCase> kHostile = {
    {"firm", Way::PutString, "M\xFCller {Holding} GmbH", "Müller {Holding} GmbH"},
    {"note", Way::PutStrings, "5% off} for {you", "5% off} for {you"},
    {"path", Way::Walk, "C:\\temp\\new\\report.rtf", "C:\\temp\\new\\report.rtf"},
    {"key text", Way::KeyText, "Preis {netto} \\ brutto", "Preis {netto} \\ brutto"},
    {"address", Way::PutString, "Hauptstr. 1\r\n12345 Berlin\nDE\rEU",
     "Hauptstr. 1\n12345 Berlin\nDE\nEU"},
    {"8-bit bytes", Way::PutStrings,
     "\x80 100 \x96 Gr\xF6\xDF"
     "e \xE4\xF6\xFC",
     "€ 100 – Größe äöü"},
    {"tab", Way::Walk, "Betrag:\t12,50 \x80", "Betrag: 12,50 €"},
    // Word's line break (VT) breaks the line; ESC, BEL and NUL-free control bytes show nothing.
    {"control characters", Way::PutStrings, "J\xFCrgen\x0BZeile 2\x1B\x07\x01 Ende",
     "Jürgen\nZeile 2 Ende"},
    {"8-bit key text", Way::KeyText,
     "Stra\xDF"
     "e \x96 {1} \x80",
     "Straße – {1} €"}};

// The value stands between BEGIN and END, with a key text in the next paragraph. A brace or
// backslash taken as RTF would therefore cost END, the key text or the letters that follow, and
// the search in the test would fail.
const std::string kLetter = "{\\rtf1\\ansi\\ansicpg1252\\deff0"
                            "{\\fonttbl{\\f0\\fswiss\\fcharset0 Liberation Sans;}}\n"
                            "\\pard\\plain\\f0\\fs22 <TITLE>\\par\n"
                            "\\pard\\f0\\fs22 BEGIN <V> END\\par\n"
                            "\\pard\\f0\\fs22 <~AFTER>\\par\n}\n";

// A picture with alpha: left half opaque blue, right half transparent but for a red square in
// its lower right corner.
QImage AlphaPicture() {
    QImage image(200, 100, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the loop below sets just the blue half and the red
    // square, so the transparent rest has to come from here.
    image.fill(qRgba(0, 0, 0, 0));
    // The red square covers x 160 to 199 and y 60 to 99. Everything else right of x 99 stays
    // transparent.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (x < 100)
                image.setPixel(x, y, qRgb(0, 0, 200));
            else if (x >= 160 && y >= 60)
                image.setPixel(x, y, qRgb(220, 0, 0));
    return image;
}

// Two slow colour ramps with a fine pattern in blue. Pixel (299, 199) gets red 299 * 255 / 300 =
// 254 and green 199 * 255 / 200 = 253, so no channel leaves its range.
QImage Photo() {
    QImage image(300, 200, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 300, y * 255 / 200, (x * y) % 256));
    return image;
}

// The margins leave 11906 - 2 * 1134 = 9638 twips of text width, enough for the widest picture of
// the batch at 4500.
const std::string kPictureLetter =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\n"
    "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\n"
    "\\pard\\plain\\f0\\fs22 <_P>\\par\n}\n";

// What one document of the batch became.
struct Converted {
    std::string problem; // why the print file was not written as meant; empty when it was
    std::string pdf;     // empty when LibreOffice gave none
};

// Builds every print file of this file's tests and converts them together.
class Batch {
public:
    // The batch is built at the first call and kept until the process ends, so the slow conversion
    // runs once however many tests ask. Tests must check for LibreOffice before they come here.
    static const Batch& Get() {
        static const Batch batch;
        return batch;
    }
    // A name that was not added makes at() throw, so a mistyped test parameter can't pass as an
    // empty result.
    const Converted& operator[](const std::string& name) const { return converted_.at(name); }

private:
    // The print files are all written first and converted together afterwards. A document whose
    // build failed is converted too; its problem text is what tells the tests.
    Batch() {
        for (const auto& c : kHostile)
            add("hostile " + c.label, [&](LTextFixture& T) { return hostile(T, c); });
        for (const auto format : {TPictureFormat::Metafile, TPictureFormat::Png}) {
            const std::string suffix = format == TPictureFormat::Png ? " png" : " metafile";
            add("alpha" + suffix,
                [=](LTextFixture& T) { return picture(T, AlphaPicture(), format, 3000, 1500); });
            add("photo" + suffix,
                [=](LTextFixture& T) { return picture(T, Photo(), format, 4500, 3000); });
        }
        // This build calls LibreOffice on its own to obtain the template, before the common
        // conversion below.
        add("libreoffice template", [this](LTextFixture& T) { return savedTemplate(T); });
        // Both loops walk the same sorted map, so the n-th PDF belongs to the n-th name: "alpha
        // metafile" comes first and takes pdfs[0]. That holds as long as files_ does not change
        // between them and OfficeConvert returns one entry per file in the order given.
        std::vector<std::string> files;
        for (const auto& [name, file] : files_)
            files.push_back(file);
        const std::vector<std::string> pdfs = OfficeConvert(files, "pdf");
        size_t i = 0;
        for (const auto& [name, file] : files_)
            converted_[name].pdf = pdfs[i++];
    }

    // Each document gets its own fixture, so no language, buffer size or message carries over to
    // the next. The print file name must be set before build runs, because build already adds
    // letters to it. A message box counts as a problem even when build reports success, but
    // build's own reason comes first.
    void add(const std::string& name, const std::function<std::string(LTextFixture&)>& build) {
        LTextFixture T;
        const std::string print = Dir.File(name + ".rtf");
        T.Text->SetPrintFilename(FilePath(print));
        std::string problem = build(T);
        if (problem.empty() && !T.BoxTexts().empty())
            problem = "box: " + T.BoxTexts()[0];
        converted_[name].problem = problem;
        files_[name] = print;
    }

    // Three letters; the second holds the value.
    static std::string hostile(LTextFixture& T, const HostileCase& c) {
        // The text of ~AFTER follows the value in each letter. For a KeyText case the value itself
        // becomes the text of ~VALUE, so it enters the letter as language text and not through a
        // Put call.
        std::vector<std::string> language = {"~AFTER=Text after the value."};
        if (c.way == Way::KeyText)
            language.push_back("~VALUE=" + c.value);
        T.LoadLanguage(language);
        T.Template("letter.rtf", kLetter);
        std::string keyLetter = kLetter;
        // The 3 is the length of "<V>". If the marker were missing from kLetter, find would give
        // npos and replace would throw.
        keyLetter.replace(keyLetter.find("<V>"), 3, "<~VALUE>");
        T.Template("key.rtf", keyLetter);
        T.Text->ChangeLanguage();
        // The plain letters around the second one show whether the value harms what was printed
        // before it or what comes after it.
        for (const std::string title : {"Letter one", "Letter two", "Letter three"}) {
            const bool second = title == "Letter two";
            // key.rtf has no <V> marker, so in this letter the value can come from the language
            // text alone, although PutString is still called below.
            const bool key = second && c.way == Way::KeyText;
            if (!T.Text->LoadTextfile(key ? "key.rtf" : "letter.rtf"))
                return "not loaded";
            const std::string value = second ? c.value : "plain";
            if (second && c.way == Way::PutStrings) {
                // The names are given here as "v" and "Title" while the markers are <V> and
                // <TITLE>, so the case also relies on names matching without regard to case.
                T.Text->PutStrings({{"v", value}, {"Title", title}});
            } else if (second && c.way == Way::Walk) {
                // An empty name ends the walk. ReplaceVariable takes no name and fills the
                // variable the walk has just reached, so each step must replace before it moves
                // on.
                for (std::string n = T.Text->GetFirstVariable(); !n.empty();
                     n = T.Text->GetNextVariable())
                    T.Text->ReplaceVariable(n == "V" ? value : title);
            } else {
                T.Text->PutString("V", value);
                T.Text->PutString("title", title);
            }
            // This must come before AddRtf, as a marker left over would otherwise be printed as
            // part of the letter.
            if (!T.Text->UnfilledMarkers().empty())
                return "marker left: " + T.Text->UnfilledMarkers()[0];
            if (!T.Text->AddRtf())
                return "not added";
        }
        return {};
    }

    static std::string picture(LTextFixture& T, const QImage& image, TPictureFormat format,
                               int widthGoal, int heightGoal) {
        // The picture group has to fit into the text buffer. As a metafile the photo alone needs
        // 300 * 200 * 3 = 180000 bytes, which are 360000 hexadecimal digits.
        T.Text->SetBufferSize(4 * 1024 * 1024);
        T.SetDocument(kPictureLetter);
        T.Text->SetPictureFormat(format);
        T.Text->PutPicture("p", &image, widthGoal, heightGoal);
        return T.Text->AddRtf() ? "" : "not added";
    }

    // A template LibreOffice saved from plain text: its umlauts come as \uN\'hh.
    std::string savedTemplate(LTextFixture& T) {
        // Written as UTF-8 with plain line feeds, which the import options below must name, or the
        // umlauts and the euro sign would be misread. The last marker also has a space inside its
        // name.
        Dir.Write("saved.txt", "Kunde: <Kunde>\nGr\xC3\xB6\xC3\x9F"
                               "e: <GR\xC3\x96SSE>\n"
                               "Preis: <Preis \xE2\x82\xAC> netto\n");
        const auto rtf = OfficeConvert({Dir.File("saved.txt")}, "rtf", "Text (encoded):UTF8,LF,,,");
        if (rtf[0].empty())
            return "LibreOffice saved no template";
        // LoadTextfile gets the bare file name, so the directory LibreOffice saved to must be set
        // first.
        T.Text->SetDirectory(ExtractFilePath(FilePath(rtf[0])));
        if (!T.Text->LoadTextfile(ExtractFileName(FilePath(rtf[0])).Bytes()))
            return "not loaded";
        if (T.Doc().find("<GR\\u214\\'d6SSE>") == std::string::npos)
            return "no escaped marker in " + T.Doc();
        // The names are CP1252 and partly in lower case: byte F6 has to match the escaped capital
        // in the template, and byte 80 the euro sign.
        T.Text->PutString("gr\xF6sse", "42 cm");
        T.Text->PutStrings({{"KUNDE", "M\xFCller {Holding} GmbH"}, {"preis \x80", "10 \x80"}});
        if (!T.Text->UnfilledMarkers().empty())
            return "marker left: " + T.Text->UnfilledMarkers()[0];
        return T.Text->AddRtf() ? "" : "not added";
    }

    TempDir Dir;
    std::map<std::string, std::string> files_;
    std::map<std::string, Converted> converted_;
};

// The PDF's text, or why there is none.
std::string TextOf(const std::string& name) {
    // The brackets make the reason differ from any expected text, so the comparison fails and its
    // message shows why there is nothing to compare. A problem wins even when a PDF exists.
    const Converted& c = Batch::Get()[name];
    if (!c.problem.empty())
        return "[" + c.problem + "]";
    return c.pdf.empty() ? "[no PDF]" : PdfText(c.pdf);
}

// GTEST_SKIP returns from the function it stands in, so this has to be a macro. It must stand
// before the first use of the batch.
#define SKIP_WITHOUT_OFFICE()                                                                      \
    if (!OfficeAvailable())                                                                        \
    GTEST_SKIP() << "LibreOffice or poppler-utils not installed"

class HostileValueTest : public ::testing::TestWithParam<HostileCase> {};

} // namespace

TEST_P(HostileValueTest, ShowsAsWrittenAndNothingIsLost) {
    SKIP_WITHOUT_OFFICE();
    const HostileCase& c = GetParam();
    const std::string text = TextOf("hostile " + c.label);
    // In order: the letters before, the value, and everything behind it.
    size_t at = 0;
    // Each search starts where the last match ended. Without that the third letter's "BEGIN plain
    // END" would be found in the first letter, and a lost ending would go unnoticed.
    for (const std::string& part : std::vector<std::string>{
             "Letter one\n", "BEGIN plain END\n", "Text after the value.\n", "Letter two\n",
             "BEGIN " + c.expected + " END\n", "Text after the value.\n", "Letter three\n",
             "BEGIN plain END\n", "Text after the value.\n"}) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << "[" << part << "] in\n" << text;
        at = found + part.size();
    }
}

// The batch loops over the same list, so a new entry in kHostile gets both its document and its
// test.
INSTANTIATE_TEST_SUITE_P(Values, HostileValueTest, ::testing::ValuesIn(kHostile));

TEST(LibreOfficeSavedTemplate, UmlautMarkersAreFilled) {
    SKIP_WITHOUT_OFFICE();
    const std::string text = TextOf("libreoffice template");
    // The whole text is compared, so leftover escape characters or a stray fallback byte would
    // show too.
    EXPECT_EQ(text, "Kunde: Müller {Holding} GmbH\nGröße: 42 cm\nPreis: 10 € netto\n");
}

namespace {

// The tolerance holds for each channel by itself, and alpha is ignored: (30, 30, 170) is near (0,
// 0, 200), while white is not, its red being 255 off.
bool Near(QRgb a, QRgb b, int tolerance = 40) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QImage PageOf(const std::string& name) {
    const Converted& c = Batch::Get()[name];
    // An ASSERT can't be used in a function that returns a value, so callers must test for the
    // null image themselves.
    EXPECT_EQ(c.problem, "");
    return c.pdf.empty() ? QImage() : PdfPage(c.pdf, 96).convertToFormat(QImage::Format_RGB32);
}

class AlphaPictureTest : public ::testing::TestWithParam<std::string> {};
class PictureFormatTest : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(AlphaPictureTest, TransparentPixelsShowWhite) {
    SKIP_WITHOUT_OFFICE();
    const QImage page = PageOf("alpha " + GetParam());
    ASSERT_FALSE(page.isNull());
    // The opaque blue half gives the picture's place and scale.
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    // Finds the box around the blue pixels. With none on the page, right stays -1 and left stays
    // at the page width, so the width check below fails before a scale is computed.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (Near(page.pixel(x, y), qRgb(0, 0, 200))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GT(right - left, 20) << "no picture on the page";
    // The blue half is 100 picture pixels wide. If it covers page columns 76 to 175, the scale is
    // 100 / 100.0 = 1 page pixel per picture pixel.
    const double scale = (right - left + 1) / 100.0;
    // Takes picture coordinates. An x of 100 or more reaches beyond the blue box into the right
    // half.
    const auto at = [&](int x, int y) {
        return page.pixel(left + static_cast<int>(x * scale), top + static_cast<int>(y * scale));
    };
    // The width's scale is applied to the height, so a picture stretched in one direction fails.
    EXPECT_NEAR((bottom - top + 1) / scale, 100, 3);
    // The transparent pixels are stored as black, so merely dropping the alpha would show black
    // here. This point lies above the red square, the next one between the blue half and the
    // square.
    EXPECT_TRUE(Near(at(190, 5), qRgb(255, 255, 255), 8)) << std::hex << at(190, 5);
    EXPECT_TRUE(Near(at(130, 50), qRgb(255, 255, 255), 8)) << std::hex << at(130, 50);
    EXPECT_TRUE(Near(at(180, 80), qRgb(220, 0, 0))) << std::hex << at(180, 80);
    EXPECT_TRUE(Near(at(50, 50), qRgb(0, 0, 200))) << std::hex << at(50, 50);
}

TEST_P(PictureFormatTest, PngLooksLikeTheMetafile) {
    SKIP_WITHOUT_OFFICE();
    const QImage metafile = PageOf(GetParam() + " metafile");
    const QImage png = PageOf(GetParam() + " png");
    ASSERT_FALSE(metafile.isNull());
    // The loop reads both pages at the same coordinates and so needs equal sizes. A missing PNG
    // page fails here as well.
    ASSERT_EQ(metafile.size(), png.size());
    double difference = 0;
    long coloured = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const QRgb a = metafile.pixel(x, y);
            const QRgb b = png.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b));
            // Counts the metafile page's pixels that are not white, so the empty paper does not
            // water down the mean below.
            coloured += a != qRgb(255, 255, 255);
        }
    // The picture covers a good part of the page, and both renderings agree on it.
    EXPECT_GT(coloured, 10000);
    // The mean difference per channel: a sum of 120000 over 10000 coloured pixels gives 120000 /
    // 10000 / 3 = 4.0, which already fails.
    EXPECT_LT(difference / coloured / 3, 4.0);
}

// These values complete the batch's names: "alpha " plus the format here, the picture plus "
// metafile" or " png" in the next line.
INSTANTIATE_TEST_SUITE_P(Formats, AlphaPictureTest, ::testing::Values("metafile", "png"));
INSTANTIATE_TEST_SUITE_P(Pictures, PictureFormatTest, ::testing::Values("alpha", "photo"));
