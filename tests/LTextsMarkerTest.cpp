// Markers as a reader sees them (split by formatting, revision runs, line breaks and escapes),
// "<" in letter text, and values in any script written so that the template's code page and
// font do not matter.
#include "LTextsFixture.h"
#include "RtfText.h"

#include <QString>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

namespace {

struct SplitCase {
    std::string label;
    std::string doc;
    std::string name;   // the visible name UnfilledMarkers reports (CP1252)
    std::string filled; // the document after PutString(name, "Wert")
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.label;
}

class SplitMarkerTest : public ::testing::TestWithParam<SplitCase> {};

} // namespace

TEST_P(SplitMarkerTest, FoundByItsVisibleTextAndFilledInPlace) {
    const SplitCase& c = GetParam();
    LTextFixture T;
    T.SetDocument(c.doc);
    EXPECT_EQ(T.Text->UnfilledMarkers(), std::vector<std::string>{c.name});
    T.Text->PutString(c.name, "Wert");
    EXPECT_EQ(T.Doc(), c.filled);
    EXPECT_TRUE(T.Text->UnfilledMarkers().empty());
    EXPECT_TRUE(T.BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SplitMarkerTest,
    ::testing::Values(
        SplitCase{"plain", "{\\rtf1 a <NAME> b}", "NAME", "{\\rtf1 a Wert b}"},
        // The value keeps the formatting of the "<"; the name's groups stay, empty.
        SplitCase{"bold name", "{\\rtf1 a <{\\b NAME}> b}", "NAME", "{\\rtf1 a Wert{\\b } b}"},
        SplitCase{"revision runs", "{\\rtf1 {\\insrsid3 a <}{\\insrsid1 NAME}{\\insrsid2 >} b}",
                  "NAME", "{\\rtf1 {\\insrsid3 a Wert}{\\insrsid1 }{\\insrsid2 } b}"},
        SplitCase{"CR LF inside", "{\\rtf1 <NA\r\nME>}", "NAME", "{\\rtf1 Wert\r\n}"},
        SplitCase{"LibreOffice runs", "{\\rtf1 {\\loch <}{\\loch\\b\\loch\r\nNAME}{\\loch\r\n>}}",
                  "NAME", "{\\rtf1 {\\loch Wert}{\\loch\\b\\loch\r\n}{\\loch\r\n}}"},
        SplitCase{"escaped byte", "{\\rtf1 <GR\\'d6SSE>.}", "GR\xD6SSE", "{\\rtf1 Wert.}"},
        SplitCase{"unicode with fallback", "{\\rtf1 <GR\\u214\\'d6SSE>.}", "GR\xD6SSE",
                  "{\\rtf1 Wert.}"},
        SplitCase{"fallback after a line break", "{\\rtf1 <GR\\u214\r\n\\'d6SSE>.}", "GR\xD6SSE",
                  "{\\rtf1 Wert.}"},
        SplitCase{"bookmark inside", "{\\rtf1 <NA{\\*\\bkmkstart x}ME>}", "NAME",
                  "{\\rtf1 Wert{\\*\\bkmkstart x}}"},
        // A control word without a delimiter before the "<" or before a removed character
        // keeps one, so that the text behind does not join it.
        SplitCase{"after a control word", "{\\rtf1\\b<N>x}", "N", "{\\rtf1\\b Wertx}"},
        SplitCase{"control word inside", "{\\rtf1 <N\\b>x}", "N", "{\\rtf1 Wert\\b x}"},
        SplitCase{"key marker", "{\\rtf1 <~{\\i KEY}>}", "~KEY", "{\\rtf1 Wert{\\i }}"}));

namespace {

struct TextCase {
    std::string doc;
    std::vector<std::string> markers;
};

class LetterTextTest : public ::testing::TestWithParam<TextCase> {};

} // namespace

// The rule: a "<" written as such, 1 to 255 characters that are none of "<", ">", "@" nor a
// break, the first not a blank, then ">". Anything else is letter text, without a message.
TEST_P(LetterTextTest, LessThanIsTextUnlessItStartsAMarker) {
    const TextCase& c = GetParam();
    LTextFixture T;
    T.SetDocument(c.doc);
    EXPECT_EQ(T.Text->UnfilledMarkers(), c.markers);
    T.Text->PutString("N", "1");
    T.Text->PutStrings({{"N", "1"}});
    for (std::string n = T.Text->GetFirstVariable(); !n.empty(); n = T.Text->GetNextVariable())
        ;
    EXPECT_TRUE(T.BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LetterTextTest,
    ::testing::Values(
        TextCase{"{Preis 3 < 4}", {}}, TextCase{"{a < b > c}", {}},
        TextCase{"{Mail <info@firma.de>}", {}}, TextCase{"{<>}", {}}, TextCase{"{x <", {}},
        TextCase{"{<<N>>}", {"N"}}, TextCase{"{<A\\par B>}", {}}, TextCase{"{<A\\tab B>}", {}},
        TextCase{"{\\'3cN> \\u60?N>}", {}}, TextCase{"{3 < 4 <N>}", {"N"}},
        TextCase{"{<Preis \\'80>}", {"Preis \x80"}},
        TextCase{"{{\\*\\fldinst <N>}{\\fldrslt <M>}}", {"M"}},
        TextCase{"{{\\fonttbl{\\f0 A<B>;}}<C>}", {"C"}},
        // Hidden destinations stay skipped; those a reader shows are scanned.
        TextCase{"{{\\*\\annotation <A>}{\\*\\atnauthor <B>}{\\*\\x <C>}<D>}", {"D"}},
        TextCase{"{{\\*\\ftnsep <A>}{\\*\\bkmkstart <B>}{\\*\\fldinst <C>}}", {}},
        TextCase{"{{\\*\\footnote\\chftn <F>}{\\*\\fldrslt <R>}}", {"F", "R"}},
        TextCase{"{{\\shp{\\*\\shpinst{\\sp{\\sn n}{\\sv <S>}}{\\shptxt <T>}}"
                 "{\\shprslt{\\*\\do{\\dptxbxtext <T>}}}}}",
                 {"T"}},
        TextCase{"{{\\headerf <H>}{\\footerr <F>}{\\upr{<U>}{\\*\\ud{<U>}}}}", {"H", "F", "U"}},
        TextCase{"{{\\*\\footnote{\\*\\annotation <A>}{\\pict <P>}<F>}}", {"F"}},
        // URLs, HTML and comparisons are letter text.
        TextCase{"{<https://firma.de/x> <C:\\\\temp> <a href=\"x\">L</a>}", {}},
        TextCase{"{<b>fett</b> <B2> <br> <hr/> <!-- c -->}", {"B2"}},
        TextCase{"{a <= b, c >= d; x <- y > z; <&amp;>}", {}}, TextCase{"{<b> ohne Ende}", {"b"}},
        TextCase{"{<" + std::string(256, 'x') + ">}", {}},
        TextCase{"{<" + std::string(255, 'x') + ">}", {std::string(255, 'x')}}));

TEST(MarkerValues, AValueNeverBecomesAMarker) {
    LTextFixture T;
    T.SetDocument("{<A> <B>}");
    T.Text->PutString("A", "<B> <A>");
    EXPECT_EQ(T.Doc(), "{\\'3cB> \\'3cA> <B>}");
    T.Text->PutString("B", "2");
    EXPECT_EQ(T.Doc(), "{\\'3cB> \\'3cA> 2}");
    EXPECT_TRUE(T.Text->UnfilledMarkers().empty());
}

TEST(MarkerValues, TheWalkReplacesSplitMarkers) {
    LTextFixture T;
    T.SetDocument("{<{\\b A}> <B\r\n> <C>}");
    std::vector<std::string> names;
    for (std::string n = T.Text->GetFirstVariable(); !n.empty(); n = T.Text->GetNextVariable()) {
        names.push_back(n);
        if (n != "B")
            T.Text->ReplaceVariableUnicode(QString::fromUtf8(n == "A" ? "Łódź" : "x<y>"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    // ó has a byte in the template's code page (CP1252 by default): the fallback is that byte.
    EXPECT_EQ(T.Doc(), "{\\u321?\\u243\\'f3d\\u378?{\\b } <B\r\n> x\\'3cy>}");
}

namespace {

struct UnicodeCase {
    std::string label;
    std::string utf8;
    std::string rtf; // under \uc1
    // In a CP1252 template, where the fallback is the character's byte; empty: as rtf.
    std::string in1252 = {};
};

void PrintTo(const UnicodeCase& c, std::ostream* os) {
    *os << c.label;
}

class UnicodeValueTest : public ::testing::TestWithParam<UnicodeCase> {};

} // namespace

TEST_P(UnicodeValueTest, WrittenAsUnicodeWithASkippedFallback) {
    const UnicodeCase& c = GetParam();
    EXPECT_EQ(EscapeRtfUtf8(c.utf8), c.rtf);
    LTextFixture T;
    T.SetDocument("{\\rtf1 <V>}");
    const std::string expected = c.in1252.empty() ? c.rtf : c.in1252;
    const QString value = QString::fromUtf8(c.utf8.data(), static_cast<qsizetype>(c.utf8.size()));
    T.Text->PutUnicode("v", value);
    EXPECT_EQ(T.Doc(), "{\\rtf1 " + expected + "}");
    T.SetDocument("{\\rtf1 <V>}");
    T.Text->PutStringsUnicode({{"V", value}});
    EXPECT_EQ(T.Doc(), "{\\rtf1 " + expected + "}");
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, UnicodeValueTest,
    ::testing::Values(
        UnicodeCase{"Polish", "Łódź Żółć", "\\u321?\\u243?d\\u378? \\u379?\\u243?\\u322?\\u263?",
                    "\\u321?\\u243\\'f3d\\u378? \\u379?\\u243\\'f3\\u322?\\u263?"},
        UnicodeCase{"Cyrillic", "Дмитрий",
                    "\\u1044?\\u1084?\\u1080?\\u1090?\\u1088?\\u1080?\\u1081?"},
        UnicodeCase{"CJK", "東京", "\\u26481?\\u20140?"},
        // Past U+7FFF the number is negative; past the basic plane a surrogate pair.
        UnicodeCase{"Hangul", "한", "\\u-10916?"},
        UnicodeCase{"emoji", "a😀b", "a\\u-10179?\\u-8704?b"},
        UnicodeCase{"German", "Müller € äöß", "M\\u252?ller \\u8364? \\u228?\\u246?\\u223?",
                    "M\\u252\\'fcller \\u8364\\'80 \\u228\\'e4\\u246\\'f6\\u223\\'df"},
        // Word's line break (VT) and the Unicode separators are line breaks; other control
        // characters show nothing and are left out.
        UnicodeCase{"control characters",
                    std::string("a\vb\0c\x1b[0m\x7f\xc2\x85\xe2\x80\xa8"
                                "d\xe2\x80\xa9"
                                "e\ff",
                                22),
                    "a\\line bc[0m\\line d\\line ef"},
        UnicodeCase{"not UTF-8",
                    "a\xFF"
                    "b",
                    "a\\u-3?b"},
        UnicodeCase{"RTF syntax", "{\\}\r\n\t<", "\\{\\\\\\}\\line \\tab \\'3c"}));

TEST(MarkerValues, FallbackFollowsTheUcInForce) {
    LTextFixture T;
    T.SetDocument("{\\uc2 <A> {\\uc0 <A>} <A>}");
    T.Text->PutUnicode("A", QString::fromUtf8("ü1"));
    EXPECT_EQ(T.Doc(), "{\\uc2 \\u252??1 {\\uc0 \\u252 1} \\u252??1}");
}

TEST(MarkerValues, Cp1252ValuesAreWrittenAsUnicode) {
    LTextFixture T;
    T.SetDocument("{\\rtf1\\ansi\\ansicpg1251 <A>}");
    T.Text->PutString("a", "M\xFCller \x80 \x96");
    // The fallbacks are the template's bytes where code page 1251 has the character.
    EXPECT_EQ(T.Doc(), "{\\rtf1\\ansi\\ansicpg1251 M\\u252?ller \\u8364\\'88 \\u8211\\'96}");
}

// A font in another code page than the document's: a reader blind to \uN would read a byte
// in the font's code page, so the fallback is "?" there.
TEST(MarkerValues, FallbackIsAQuestionMarkWhenAFontHasAnotherCodePage) {
    LTextFixture T;
    T.SetDocument("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset161 G;}}"
                  "\\f1 <A>}");
    T.Text->PutUnicode("A", QString::fromUtf8("ü"));
    EXPECT_EQ(T.Doc(),
              "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset161 G;}}"
              "\\f1 \\u252?}");
    T.SetDocument("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset2 Symbol;}}<A>}");
    T.Text->PutUnicode("A", QString::fromUtf8("ü"));
    EXPECT_EQ(T.Doc(), "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset2 Symbol;}}"
                       "\\u252\\'fc}");
}

TEST(MarkerValues, NamesOutsideCp1252AreSpelledAsUnicode) {
    LTextFixture T;
    T.SetDocument("{<\\u321?ODZ> <\\u214?L>}");
    EXPECT_EQ(T.Text->UnfilledMarkers(), (std::vector<std::string>{"\\u321ODZ", "\xD6L"}));
    T.Text->PutString("\\u321odz", "1");
    T.Text->PutString("\xF6l", "2");
    EXPECT_EQ(T.Doc(), "{1 2}");
}

// Hand-made templates of other code pages: the value's bytes do not depend on them.
namespace {
class CodePageTemplateTest : public ::testing::TestWithParam<std::string> {};
} // namespace

TEST_P(CodePageTemplateTest, ValueIsTheSameUnicodeText) {
    LTextFixture T;
    T.Text->SetDirectory(LTEXTS_DATA_DIR);
    ASSERT_TRUE(T.Text->LoadTextfile(GetParam()));
    EXPECT_EQ(T.Text->UnfilledMarkers(), std::vector<std::string>{"NAME"});
    T.Text->PutUnicode("name", QString::fromUtf8("Müller € Łódź Дмитрий 東京"));
    const std::string doc = T.Doc();
    // The fallbacks depend on the template's code page; the \uN do not.
    const std::string units =
        std::regex_replace(doc, std::regex("(\\\\u[0-9]+)(\\?|\\\\'[0-9a-f]{2})"), "$1");
    EXPECT_NE(units.find("M\\u252ller \\u8364 \\u321\\u243d\\u378 "
                         "\\u1044\\u1084\\u1080\\u1090\\u1088\\u1080\\u1081 "
                         "\\u26481\\u20140"),
              std::string::npos)
        << doc;
    EXPECT_TRUE(T.Text->UnfilledMarkers().empty());
}

INSTANTIATE_TEST_SUITE_P(Templates, CodePageTemplateTest,
                         ::testing::Values("cp1251.rtf", "cp936.rtf", "mac.rtf", "greek-font.rtf"),
                         [](const auto& row) {
                             std::string n = row.param.substr(0, row.param.find('.'));
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

TEST(PathProperties, TakeStringsLiteralsAndFilePaths) {
    LTextFixture T;
    T.Text->SetPrintFilename("out/print.rtf");
    EXPECT_EQ(T.Text->PrintFilename(), FilePath("out/print.rtf"));
    const std::string polish = "/tmp/\xC5\x81\xC3\xB3"
                               "d\xC5\xBA.rtf";
    T.Text->SetPrintFilename(polish);
    EXPECT_EQ(T.Text->PrintFilename().Bytes(), polish);
    T.Text->SetPrintFilename(FilePath("x.rtf"));
    EXPECT_EQ(T.Text->PrintFilename(), FilePath("x.rtf"));
    T.Text->SetDirectory(" vorlagen ");
    EXPECT_EQ(T.Text->Directory(), FilePath("vorlagen/"));
    T.Text->SetDirectory(std::string("a"));
    EXPECT_EQ(T.Text->Directory(), FilePath("a/"));
}

namespace {

// Depth changes of the document's groups, in order: what filling must keep.
std::string GroupShape(const std::string& doc) {
    std::string shape;
    for (size_t i = 0; i < doc.size(); ++i) {
        if (doc[i] == '\\') {
            if (doc.compare(i, 4, "\\bin") == 0 && i + 4 < doc.size() && doc[i + 4] >= '0' &&
                doc[i + 4] <= '9') {
                i += 4 + static_cast<size_t>(doc[i + 4] - '0') + 1; // one digit, the space, data
                continue;
            }
            ++i;
        } else if (doc[i] == '{' || doc[i] == '}') {
            shape += doc[i];
        }
    }
    return shape;
}

} // namespace

// Documents made of the pieces word processors write around markers: filling every marker
// keeps the groups as they were, and leaves no marker of those names behind.
TEST(MarkerValues, FillingKeepsTheGroupsOfAnyDocument) {
    const std::vector<std::string> pieces = {
        "<",      ">",         "{",   "}",   "\\b ",  "\\b",    "\\'d6",    "\\u214?",
        "\\uc0 ", "\\uc2 ",    "A",   "N",   " ",     "\r\n",   "{\\*\\x ", "\\par ",
        "@",      "\\bin2 {}", "\\{", "\\}", "\\'3c", "\\u60?", "~",        "_"};
    std::uint32_t seed = 26;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 400; ++round) {
        std::string doc = "{\\rtf1 ";
        const std::uint32_t length = 5 + next(40);
        for (std::uint32_t i = 0; i < length; ++i)
            doc += pieces[next(static_cast<std::uint32_t>(pieces.size()))];
        doc += "}";
        LTextFixture T;
        T.SetDocument(doc);
        const std::vector<std::string> names = T.Text->UnfilledMarkers();
        std::map<std::string, std::string> values;
        for (const auto& n : names)
            values[n] = "W";
        T.Text->PutStrings(values);
        EXPECT_EQ(GroupShape(T.Doc()), GroupShape(doc)) << Shown(doc);
        for (const auto& n : T.Text->UnfilledMarkers())
            EXPECT_EQ(values.count(n), 0u) << Shown(doc) << " left " << n;
        EXPECT_TRUE(T.BoxTexts().empty());
    }
}

namespace {

struct PlacesCase {
    std::string file;
    // Each visible marker and how many copies of it the writer put in (a text box's copy for
    // readers without shapes, LibreOffice's copy of the headers in its page styles).
    std::map<std::string, int> copies;
    std::vector<std::string> hidden; // markers in hidden destinations, left as they are
};

void PrintTo(const PlacesCase& c, std::ostream* os) {
    *os << c.file;
}

class WriterPlacesTest : public ::testing::TestWithParam<PlacesCase> {};

} // namespace

// Templates with a marker in a footnote, a text frame, a link, the header and footer, a list
// and a table cell: places.fodt saved as RTF by LibreOffice, places.md by pandoc (which has no
// frames, headers or footers), and an excerpt in the form AbiWord writes (a text box with its
// copy for readers without shapes, a comment and a shape description that stay hidden).
TEST_P(WriterPlacesTest, MarkersInEveryVisiblePlaceAreListedAndFilled) {
    const PlacesCase& c = GetParam();
    LTextFixture T;
    T.Text->SetDirectory(LTEXTS_DATA_DIR);
    ASSERT_TRUE(T.Text->LoadTextfile(c.file));
    const auto names = T.Text->UnfilledMarkers();
    std::set<std::string> expected;
    std::map<std::string, QString> values;
    for (const auto& [name, count] : c.copies) {
        expected.insert(name);
        values[name] = QString::fromUtf8("v-" + name + "-\xC5\x81");
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    T.Text->PutStringsUnicode(values);
    EXPECT_TRUE(T.Text->UnfilledMarkers().empty());
    const std::string doc = T.Doc();
    for (const auto& [name, count] : c.copies) {
        const std::string value = "v-" + name + "-\\u321";
        int found = 0;
        for (size_t at = doc.find(value); at != std::string::npos; at = doc.find(value, at + 1))
            ++found;
        EXPECT_EQ(found, count) << name;
    }
    for (const auto& h : c.hidden)
        EXPECT_NE(doc.find(h), std::string::npos) << h;
    EXPECT_TRUE(T.BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WriterPlacesTest,
    ::testing::Values(PlacesCase{"places-libreoffice.rtf",
                                 {{"KOPF", 2},
                                  {"FUSS", 2},
                                  {"RAHMEN", 1},
                                  {"NAME", 1},
                                  {"FN", 1},
                                  {"LINK", 1},
                                  {"PUNKT", 1},
                                  {"ZELLE", 1}},
                                 {}},
                      PlacesCase{"places-pandoc.rtf",
                                 {{"NAME", 1}, {"FN", 1}, {"LINK", 1}, {"PUNKT", 1}, {"ZELLE", 1}},
                                 {}},
                      PlacesCase{"places-abiword.rtf",
                                 {{"KOPF", 1},
                                  {"FUSS", 1},
                                  {"RAHMEN", 2},
                                  {"NAME", 1},
                                  {"FN", 1},
                                  {"LINK", 1},
                                  {"PUNKT", 1},
                                  {"ZELLE", 1}},
                                 {"c=<x>", "<VERSTECKT>", "<BESCHREIBUNG>"}}),
    [](const auto& row) {
        const std::string& f = row.param.file;
        return f.substr(7, f.find('.') - 7);
    });

// Names in any script: read through \uN and through the template's code page, given and listed
// in UTF-8, matched by their Unicode upper case.
TEST(MarkerNames, AnyScriptThroughTheUnicodeNameCalls) {
    LTextFixture T;
    T.SetDocument("{\\rtf1\\ansi\\ansicpg1251 <\\'c8\\'cc\\'df> <\\u1060?\\u1048?\\u1054?> "
                  "<\\u26481?\\u20140?> <\\u-10179?\\u-8704?X> <\\u321?\\u243?d\\u378?>}");
    EXPECT_EQ(T.Text->UnfilledMarkersUtf8(),
              (std::vector<std::string>{"ИМЯ", "ФИО", "東京", "😀X", "Łódź"}));
    // The CP1252 names spell what CP1252 lacks as \uN, as before.
    EXPECT_EQ(T.Text->UnfilledMarkers()[1], "\\u1060\\u1048\\u1054");
    T.Text->PutUnicodeByName("имя", QString::fromUtf8("Иван"));
    T.Text->PutUnicodeByName("фио", QString::fromUtf8("Пётр"));
    T.Text->PutUnicodeByName("東京", QString::fromUtf8("x"));
    T.Text->PutUnicodeByName("😀x", QString::fromUtf8("y"));
    T.Text->PutUnicodeByName("ŁÓDŹ", QString::fromUtf8("z"));
    EXPECT_TRUE(T.Text->UnfilledMarkersUtf8().empty());
    // The fallbacks are the template's bytes (code page 1251), "?" where it lacks the letter.
    EXPECT_EQ(T.Doc(),
              "{\\rtf1\\ansi\\ansicpg1251 \\u1048\\'c8\\u1074\\'e2\\u1072\\'e0\\u1085\\'ed "
              "\\u1055\\'cf\\u1105\\'b8\\u1090\\'f2\\u1088\\'f0 x y z}");
    EXPECT_TRUE(T.BoxTexts().empty());
}
