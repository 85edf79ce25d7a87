// Templates of other code pages and fonts, markers split by formatting, and a letter written by
// LibreOffice (header, footer, table, formatted markers), filled with values in several scripts
// and read back by LibreOffice: as text (its text export) and as a PDF page.
#include "LTextsFixture.h"
#include "OfficeConverter.h"
#include "SysUtils.h"

#include <QString>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace {

// Latin, Polish, Cyrillic and Japanese letters and a character beyond 16 bits: none of the
// templates' code pages holds them all, so the value cannot be written as plain bytes of any one
// of them.
const std::string kValue = "Müller € äöß Łódź Дмитрий 東京 😀";

// The text LibreOffice exports (UTF-8 without its byte order mark), or why there is none.
std::string ExportedText(const std::string& rtf) {
    // OfficeConvert gives one path for each input, empty where the conversion failed. The failure
    // is returned as text, so the comparison in the test shows it instead of reading a file that
    // is not there.
    const auto txt = OfficeConvert({rtf}, "txt");
    if (txt[0].empty())
        return "[no text export]";
    std::string text = ReadFileBytes(txt[0]);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    // Without the carriage returns the expected texts can be written with \n alone.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// A macro, because GTEST_SKIP returns from the function it stands in: inside a helper function it
// would leave only the helper and the test would go on.
#define SKIP_WITHOUT_OFFICE()                                                                      \
    if (!OfficeAvailable())                                                                        \
    GTEST_SKIP() << "LibreOffice or poppler-utils not installed"

struct CodePageCase {
    std::string file;
    std::string shown; // the template's own text before the marker, UTF-8
};

void PrintTo(const CodePageCase& c, std::ostream* os) {
    *os << c.file;
}

class CodePageOfficeTest : public ::testing::TestWithParam<CodePageCase> {};

} // namespace

// Both halves of the line are compared: the template's own words, read in its code page and font,
// and the value filled in behind them.
TEST_P(CodePageOfficeTest, ValueReadsAsWritten) {
    SKIP_WITHOUT_OFFICE();
    LTextFixture T;
    T.Text->SetDirectory(LTEXTS_DATA_DIR);
    ASSERT_TRUE(T.Text->LoadTextfile(GetParam().file));
    T.Text->PutUnicode("NAME", QString::fromUtf8(kValue.c_str()));
    const std::string print = T.F.Dir.File("print.rtf");
    T.Text->SetPrintFilename(print);
    ASSERT_TRUE(T.Text->AddRtf());
    // Relies on each template being one paragraph of its own text, a colon, a blank and the marker
    // NAME.
    EXPECT_EQ(ExportedText(print), GetParam().shown + ": " + kValue + "\n");
}

INSTANTIATE_TEST_SUITE_P(Templates, CodePageOfficeTest,
                         ::testing::Values(CodePageCase{"cp1251.rtf", "Привет"},
                                           CodePageCase{"cp936.rtf", "你好"},
                                           CodePageCase{"mac.rtf", "Grüße"},
                                           CodePageCase{"greek-font.rtf", "Stadt: Αθήνα"}));

TEST(SplitMarkersOffice, FilledAsTheyShow) {
    SKIP_WITHOUT_OFFICE();
    LTextFixture T;
    T.Text->SetDirectory(LTEXTS_DATA_DIR);
    ASSERT_TRUE(T.Text->LoadTextfile("split-forms.rtf"));
    // Names come back in upper case, as single bytes (\xD6 is Ö), in the order of the text. The
    // marker that stands twice in the template is listed once.
    EXPECT_EQ(T.Text->UnfilledMarkers(), (std::vector<std::string>{"FETT", "REVISION", "ZEILE",
                                                                   "GR\xD6SSE", "MARKE", "ZWEI"}));
    // Lower case names fill the upper case markers, and this holds for the umlaut too: \xF6 finds
    // \xD6. The value with <X> in it is text, so it must not turn up as a new marker in the check
    // that follows.
    T.Text->PutStringsUnicode({{"fett", "Łódź"},
                               {"revision", "Дмитрий"},
                               {"zeile", "東京"},
                               {"gr\xF6sse", "42 cm <X>"},
                               {"marke", "Straße"},
                               {"zwei", "Żółć 😀"}});
    EXPECT_TRUE(T.Text->UnfilledMarkers().empty());
    EXPECT_TRUE(T.BoxTexts().empty());
    const std::string print = T.F.Dir.File("print.rtf");
    T.Text->SetPrintFilename(print);
    ASSERT_TRUE(T.Text->AddRtf());
    // The last line of the template holds angle brackets that are no markers, such as a mail
    // address, an empty pair and a comparison. They have to come through unchanged.
    EXPECT_EQ(ExportedText(print), "Bold: Łódź.\n"
                                   "Revisions: Дмитрий.\n"
                                   "Line break: 東京.\n"
                                   "Escaped: 42 cm <X> and 42 cm <X>.\n"
                                   "Bookmark: Straße.\n"
                                   "Two fallbacks: Żółć 😀.\n"
                                   "Text: Preis 3 < 4, Mail <info@firma.de>, a <> b, a < b > c.\n");
}

// The letter of tests/data/ltexts/letter.fodt, saved as RTF by LibreOffice.
TEST(LibreOfficeLetter, FormattedMarkersInHeaderFooterAndTableAreFilled) {
    SKIP_WITHOUT_OFFICE();
    // The template is made anew on each run, so the test follows the RTF that the installed
    // LibreOffice writes, not a stored sample of it.
    const auto rtf = OfficeConvert({std::string(LTEXTS_DATA_DIR) + "/letter.fodt"}, "rtf");
    ASSERT_FALSE(rtf[0].empty()) << "LibreOffice saved no template";
    LTextFixture T;
    // The converted file lies in a folder of its own. The component gets that folder as its
    // directory and then the bare file name.
    T.Text->SetDirectory(ExtractFilePath(FilePath(rtf[0])));
    ASSERT_TRUE(T.Text->LoadTextfile(ExtractFileName(FilePath(rtf[0])).Bytes()));
    const auto names = T.Text->UnfilledMarkers();
    // Compared as a set, because LibreOffice decides where in the file the header, the footer and
    // the table go.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"FIRMA", "BEARBEITER", "ANREDE", "NAME", "ORT", "DATUM",
                                     "ARTIKEL", "GR\xD6SSE", "UNTERSCHRIFT"}));
    T.Text->PutStringsUnicode({{"firma", "Łódzkie Zakłady Włókiennicze"},
                               {"bearbeiter", "Дмитрий Иванов"},
                               {"anrede", "Sehr geehrte Frau"},
                               {"name", "Müller-Lüdenscheidt"},
                               {"ort", "Gdańsk"},
                               {"datum", "15. Dezember 2026"},
                               {"artikel", "Schreibmaschine «Москва»"},
                               {"unterschrift", "Jürgen Weiß"}});
    // The name with ß is not the marker's name with SS: the case is folded, but ß is not spelled
    // out. The literal is split so that the e is not read as a digit of \xDF.
    T.Text->PutString("gr\xF6\xDF"
                      "e",
                      "x"); // no such marker: nothing happens
    // PutString takes bytes where the other calls take Unicode: \x80 is the euro sign of code page
    // 1252 and has to read as € in the export. The angle brackets stay text.
    T.Text->PutString("gr\xF6sse", "42 \x80 <netto>");
    EXPECT_TRUE(T.Text->UnfilledMarkers().empty());
    EXPECT_TRUE(T.BoxTexts().empty());
    const std::string print = T.F.Dir.File("letter.rtf");
    T.Text->SetPrintFilename(print);
    T.Text->SetNewPagePerDocument(true);
    ASSERT_TRUE(T.Text->AddRtf());
    // The document stays in the buffer after AddRtf, so the second call adds the same letter once
    // more.
    ASSERT_TRUE(T.Text->AddRtf());

    const std::string text = ExportedText(print);
    for (const std::string part :
         {"Sehr geehrte Frau Müller-Lüdenscheidt,",
          "wir liefern an Gdańsk am 15. Dezember 2026. Preis 3 < 4, Fragen an <info@firma.de>.",
          "Schreibmaschine «Москва»", "42 € <netto>", "Jürgen Weiß"}) {
        // The second search starts one place behind the first hit and so needs a second letter to
        // succeed. If the first search found nothing, first + 1 wraps to 0 and the second fails as
        // well.
        const size_t first = text.find(part);
        EXPECT_NE(first, std::string::npos) << part << " in\n" << text;
        EXPECT_NE(text.find(part, first + 1), std::string::npos) << "second letter: " << part;
    }
    // Header and footer show in the PDF; each letter has a page of its own.
    const auto pdf = OfficeConvert({print}, "pdf");
    ASSERT_FALSE(pdf[0].empty());
    const std::string shown = PdfText(pdf[0]);
    for (const std::string part :
         {"Firma Łódzkie Zakłady Włókiennicze · Kopfzeile", "Bearbeiter: Дмитрий Иванов"})
        EXPECT_NE(shown.find(part), std::string::npos) << part << " in\n" << shown;
    EXPECT_FALSE(PdfPage(pdf[0], 20).isNull());
    // With LTEXTS_LETTER_PDF set to a path, the PDF is kept there for a look by eye; a file of
    // that name is replaced.
    if (const char* keep = std::getenv("LTEXTS_LETTER_PDF"))
        std::filesystem::copy_file(pdf[0], keep, std::filesystem::copy_options::overwrite_existing);
}

namespace {

// Values of the letter of places.fodt (saved as RTF by LibreOffice) for letter i: Polish and
// Russian in turn.
std::map<std::string, QString> PlacesValues(int i) {
    // Even i gives Polish, odd i Russian. The number i + 1 ends each value, so letters 1 and 3
    // differ although they share their words: KOPF is "Łódzkie Zakłady 1" for i = 0 and "Łódzkie
    // Zakłady 3" for i = 2. Both maps need the same eight keys, as the test asks for each of them.
    const bool polish = i % 2 == 0;
    const std::string n = std::to_string(i + 1);
    const auto v = [](const std::string& text) { return QString::fromUtf8(text.c_str()); };
    return polish ? std::map<std::string, QString>{{"KOPF", v("Łódzkie Zakłady " + n)},
                                                   {"FUSS", v("Strona " + n)},
                                                   {"RAHMEN", v("Żółć " + n)},
                                                   {"NAME", v("Pani Małgorzata " + n)},
                                                   {"FN", v("Przypis źródłowy " + n)},
                                                   {"LINK", v("Łącze " + n)},
                                                   {"PUNKT", v("Pozycja ąę " + n)},
                                                   {"ZELLE", v("Komórka " + n)}}
                  : std::map<std::string, QString>{
                        {"KOPF", v("Завод Москва " + n)}, {"FUSS", v("Страница " + n)},
                        {"RAHMEN", v("Рамка " + n)},      {"NAME", v("Дмитрий Иванов " + n)},
                        {"FN", v("Сноска " + n)},         {"LINK", v("Ссылка " + n)},
                        {"PUNKT", v("Пункт " + n)},       {"ZELLE", v("Ячейка " + n)}};
}

} // namespace

// Four letters with a footnote, a text frame, a link, header and footer, filled in Polish and
// Russian, in one print file with a new page for each: four pages in LibreOffice, each showing
// its own values in every place.
TEST(PrintFileOffice, FourLettersOnFourPages) {
    SKIP_WITHOUT_OFFICE();
    LTextFixture T;
    T.Text->SetDirectory(LTEXTS_DATA_DIR);
    const std::string print = T.F.Dir.File("letters.rtf");
    T.Text->SetPrintFilename(print);
    T.Text->SetNewPagePerDocument(true);
    for (int i = 0; i < 4; ++i) {
        // Loaded again for each letter, since filling uses up the markers of the one before.
        ASSERT_TRUE(T.Text->LoadTextfile("places-libreoffice.rtf"));
        T.Text->PutStringsUnicode(PlacesValues(i));
        EXPECT_TRUE(T.Text->UnfilledMarkers().empty());
        ASSERT_TRUE(T.Text->AddRtf());
    }
    EXPECT_TRUE(T.BoxTexts().empty());
    const auto pdf = OfficeConvert({print}, "pdf");
    ASSERT_FALSE(pdf[0].empty());
    EXPECT_EQ(PdfPageCount(pdf[0]), 4);
    const std::string shown = PdfText(pdf[0]);
    // Each search starts behind the hit before, so the values have to come letter by letter and,
    // within a letter, in the order of the keys below: header first, footnote and footer last. If
    // the layout of the template changes, that list has to follow.
    size_t at = 0;
    for (int i = 0; i < 4; ++i)
        for (const std::string key :
             {"KOPF", "NAME", "RAHMEN", "LINK", "PUNKT", "ZELLE", "FN", "FUSS"}) {
            const std::string value = PlacesValues(i).at(key).toStdString();
            const size_t found = shown.find(value, at);
            ASSERT_NE(found, std::string::npos) << value << " in\n" << shown;
            at = found + value.size();
        }
    // None of the values contains this character, so one in the PDF would be a marker that was
    // left over.
    EXPECT_EQ(shown.find('<'), std::string::npos) << shown;
    // The component's own PDF call gives the same four pages.
    const std::string own = T.F.Dir.File("Łódź-Письма.pdf");
    ASSERT_TRUE(T.Text->PrintFileToPdf(FilePath(own)));
    EXPECT_TRUE(T.BoxTexts().empty());
    EXPECT_EQ(PdfPageCount(own), 4);
    // The same text in the same order as from the test's own conversion, so what was checked above
    // holds for this PDF too.
    EXPECT_EQ(PdfText(own), shown);
    if (const char* keep = std::getenv("LTEXTS_PLACES_PDF"))
        std::filesystem::copy_file(own, keep, std::filesystem::copy_options::overwrite_existing);
}

// A letter from a code page 1251 template after one from a 1252 template: both keep their own
// words in LibreOffice's reading of the print file.
TEST(PrintFileOffice, ALetterInAnotherCodePageKeepsItsWords) {
    SKIP_WITHOUT_OFFICE();
    LTextFixture T;
    const std::string print = T.F.Dir.File("print.rtf");
    T.Text->SetPrintFilename(print);
    // The first letter sets the print file's header, here code page 1252. The letters after it
    // lose their own headers, so their bytes would be read by this one if AddRtf did not convert
    // them.
    T.SetDocument("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Liberation Serif;}}"
                  "\\f0 Gr\\'fc\\'dfe: <NAME>\\par}");
    T.Text->PutUnicode("name", QString::fromUtf8("Jürgen"));
    ASSERT_TRUE(T.Text->AddRtf());
    for (const std::string file : {"cp1251.rtf", "greek-font.rtf", "mac.rtf"}) {
        T.Text->SetDirectory(LTEXTS_DATA_DIR);
        ASSERT_TRUE(T.Text->LoadTextfile(file));
        T.Text->PutUnicode("name", QString::fromUtf8("Дмитрий"));
        ASSERT_TRUE(T.Text->AddRtf());
    }
    // The last line reads like the start of the first, though its template is in another code
    // page: the same word from other bytes.
    EXPECT_EQ(ExportedText(print), "Grüße: Jürgen\nПривет: Дмитрий\nStadt: Αθήνα: Дмитрий\n"
                                   "Grüße: Дмитрий\n");
    EXPECT_TRUE(T.BoxTexts().empty());
}
