// Markers as a reader sees them (split by formatting, revision runs, line breaks and escapes),
// "<" in letter text, and values in any script written so that the template's code page and
// font do not matter.
#include "LTextsFixture.h"
#include "RtfText.h"

#include <QString>

#include <algorithm>
#include <map>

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
    ::testing::Values(TextCase{"{Preis 3 < 4}", {}}, TextCase{"{a < b > c}", {}},
                      TextCase{"{Mail <info@firma.de>}", {}}, TextCase{"{<>}", {}},
                      TextCase{"{x <", {}}, TextCase{"{<<N>>}", {"N"}},
                      TextCase{"{<A\\par B>}", {}}, TextCase{"{<A\\tab B>}", {}},
                      TextCase{"{\\'3cN> \\u60?N>}", {}}, TextCase{"{3 < 4 <N>}", {"N"}},
                      TextCase{"{<Preis \\'80>}", {"Preis \x80"}},
                      TextCase{"{{\\*\\fldinst <N>}{\\fldrslt <M>}}", {"M"}},
                      TextCase{"{{\\fonttbl{\\f0 A<B>;}}<C>}", {"C"}},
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
    EXPECT_EQ(T.Doc(), "{\\u321?\\u243?d\\u378?{\\b } <B\r\n> x\\'3cy>}");
}

namespace {

struct UnicodeCase {
    std::string label;
    std::string utf8;
    std::string rtf; // under \uc1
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
    T.Text->PutUnicode("v", QString::fromUtf8(c.utf8.c_str()));
    EXPECT_EQ(T.Doc(), "{\\rtf1 " + c.rtf + "}");
    T.SetDocument("{\\rtf1 <V>}");
    T.Text->PutStringsUnicode({{"V", QString::fromUtf8(c.utf8.c_str())}});
    EXPECT_EQ(T.Doc(), "{\\rtf1 " + c.rtf + "}");
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, UnicodeValueTest,
    ::testing::Values(
        UnicodeCase{"Polish", "Łódź Żółć", "\\u321?\\u243?d\\u378? \\u379?\\u243?\\u322?\\u263?"},
        UnicodeCase{"Cyrillic", "Дмитрий",
                    "\\u1044?\\u1084?\\u1080?\\u1090?\\u1088?\\u1080?\\u1081?"},
        UnicodeCase{"CJK", "東京", "\\u26481?\\u20140?"},
        // Past U+7FFF the number is negative; past the basic plane a surrogate pair.
        UnicodeCase{"Hangul", "한", "\\u-10916?"},
        UnicodeCase{"emoji", "a😀b", "a\\u-10179?\\u-8704?b"},
        UnicodeCase{"German", "Müller € äöß", "M\\u252?ller \\u8364? \\u228?\\u246?\\u223?"},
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
    EXPECT_EQ(T.Doc(), "{\\rtf1\\ansi\\ansicpg1251 M\\u252?ller \\u8364? \\u8211?}");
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
    EXPECT_NE(doc.find("M\\u252?ller \\u8364? \\u321?\\u243?d\\u378? "
                       "\\u1044?\\u1084?\\u1080?\\u1090?\\u1088?\\u1080?\\u1081? "
                       "\\u26481?\\u20140?"),
              std::string::npos)
        << doc;
    EXPECT_TRUE(T.Text->UnfilledMarkers().empty());
}

INSTANTIATE_TEST_SUITE_P(Templates, CodePageTemplateTest,
                         ::testing::Values("cp1251.rtf", "cp936.rtf", "mac.rtf", "greek-font.rtf"),
                         [](const auto& info) {
                             std::string n = info.param.substr(0, info.param.find('.'));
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
