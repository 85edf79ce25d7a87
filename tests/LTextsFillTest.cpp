// TLText filling many variables: PutStrings against PutString, the walk when the document
// changes under it, the names left unfilled, and RTF text helpers.
#include "LTextsFixture.h"
#include "RtfText.h"

#include <functional>
#include <map>

namespace {

// Checks TLText by comparing exact document bytes. Apart from the escape cases, the tests build an
// LTextFixture, put raw RTF in with SetDocument or load a template, fill markers and then compare
// Doc() and the message boxes. SetDocument empties the box list, so boxes seen later come from the
// calls under test. The walk tests depend on state inside the component: GetFirstVariable picks a
// marker, ReplaceVariable fills that one, and GetNextVariable moves on from there. Case structs
// carry input and expected result into the parameterized tests.
struct FillCase {
    std::string label;
    std::string doc;
    std::map<std::string, std::string> values;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside FillCase. It
// prints the label in place of a whole letter.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.label;
}

std::string Letter() {
    std::string doc = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\uc1\n";
    for (int i = 0; i < 40; ++i)
        doc += "\\par <Name> <PLZ\\'c4> <ort> <GR\\u214\\'d6SSE> <~K> <a<Name>> <Z" +
               std::to_string(i % 7) + "> " + std::to_string(i) + "\n";
    return doc + "}";
}

class PutStringsTest : public ::testing::TestWithParam<FillCase> {};

} // namespace

TEST_P(PutStringsTest, SameDocumentAsPutStringForEachPair) {
    const FillCase& c = GetParam();
    LTextFixture one;
    one.SetDocument(c.doc);
    // The map iterates in byte order, upper case before lower. For "spellings" N therefore fills
    // both markers with "upper", and n then finds nothing left.
    for (const auto& [name, value] : c.values)
        one.Text->PutString(name, value);
    LTextFixture all;
    all.SetDocument(c.doc);
    all.Text->PutStrings(c.values);
    EXPECT_EQ(all.Doc(), one.Doc());
    // Without this, the comparison above would also pass if neither call had filled anything.
    EXPECT_NE(all.Doc(), c.doc);
    EXPECT_EQ(all.BoxTexts(), one.BoxTexts());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PutStringsTest,
    ::testing::Values(
        FillCase{"letter",
                 Letter(),
                 {{"name", "M\xFCller {Holding} GmbH"},
                  {"PLZ\xE4", "12345"},
                  {"Ort", "C:\\temp\\new"},
                  {"gr\xF6sse", "5% off} for {you"},
                  {"Z3", "line\r\nbreak\tand tab"},
                  {"missing", "x"}}},
        // Growing, shrinking and unchanged lengths side by side.
        FillCase{"mixed", "<a>1<b>2<c>3<a><c>", {{"a", ""}, {"B", "long value"}, {"c", "<c>"}}},
        // Of two spellings of one name the first in order wins, as with PutString.
        FillCase{"spellings", "<n><N>", {{"N", "upper"}, {"n", "lower"}}},
        FillCase{"malformed", "<a> <b", {{"a", "1"}}},
        FillCase{"values with markers", "<a><b>", {{"a", "<a>"}, {"b", "<b><b>"}}}));

// The size is judged on the finished document: 4990 dots plus values of 8 and 9 bytes make 5007,
// over the limit of 5000, so neither marker is filled and one box names the needed size. Two
// values of 5 bytes give exactly 5000, which still fits.
TEST(PutStrings, AllOrNoneWhenTheResultWouldNotFit) {
    LTextFixture T;
    T.Text->SetBufferSize(5000);
    // The template is loaded only so that the message has a file path to name; SetDocument then
    // replaces its text.
    const std::string path = T.Template("t.rtf", "{\\rtf1 x}");
    ASSERT_TRUE(T.Text->LoadTextfile("t.rtf"));
    const std::string doc = std::string(4990, '.') + "<A><B>";
    T.SetDocument(doc);
    T.Text->PutStrings({{"A", "12345678"}, {"B", "123456789"}});
    EXPECT_EQ(T.Doc(), doc);
    EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{"~ERROR_LTEXT_BUFFER_TOO_SMALL:" + path +
                                                     " (BufferSize 5007)"});
    T.F.Boxes.Clear();
    T.Text->PutStrings({{"A", "12345"}, {"B", "12345"}});
    EXPECT_EQ(T.Text->TextLength(), 5000);
    EXPECT_TRUE(T.BoxTexts().empty());
}

TEST(UnfilledMarkers, NamesEachOnceAsFirstWritten) {
    LTextFixture T;
    T.SetDocument("<Name> <b> <NAME> <GR\\'d6SSE> <~K> <gr\\u214\\'d6sse> <_LOGO> <x");
    EXPECT_EQ(T.Text->UnfilledMarkers(),
              (std::vector<std::string>{"Name", "b", "GR\xD6SSE", "~K", "_LOGO"}));
    // Asking shows no box, also for the "<" without ">".
    EXPECT_TRUE(T.BoxTexts().empty());
    T.Text->PutStrings({{"name", "1"}, {"Gr\xF6sse", "2"}});
    EXPECT_EQ(T.Text->UnfilledMarkers(), (std::vector<std::string>{"b", "~K", "_LOGO"}));
    T.SetDocument("no markers");
    EXPECT_TRUE(T.Text->UnfilledMarkers().empty());
}

namespace {

// One change made while <A> is the current marker of a walk. With walkEnds false, <A> must still
// be current afterwards and take the next replacement.
struct ChangeCase {
    std::string label;
    std::function<void(TLText&)> change;
    std::string changed; // the document after the change
    bool walkEnds;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.label;
}

class WalkChangeTest : public ::testing::TestWithParam<ChangeCase> {};

} // namespace

TEST_P(WalkChangeTest, AChangeEndsTheWalk) {
    const ChangeCase& c = GetParam();
    LTextFixture T(TVariant::Installer);
    T.SetDocument("<A><B> rest");
    ASSERT_EQ(T.Text->GetFirstVariable(), "A");
    c.change(*T.Text);
    ASSERT_EQ(T.Doc(), c.changed);
    // If the change ended the walk, this must do nothing: a remembered position could now point
    // into other text.
    T.Text->ReplaceVariable("x");
    if (c.walkEnds) {
        EXPECT_EQ(T.Doc(), c.changed);
        EXPECT_EQ(T.Text->VariablePos(), -1);
        // The next step starts a new walk at the beginning.
        const std::string first = T.Text->GetNextVariable();
        EXPECT_EQ(T.Text->VariablePos(), 0);
        // Works because the changed documents of these cases begin with a marker. For "<B> rest"
        // the '>' is at 2, so substr(1, 1) gives "B".
        EXPECT_EQ(first, c.changed.substr(1, c.changed.find('>') - 1));
    } else {
        EXPECT_EQ(T.Doc(), "x<B> rest");
        EXPECT_EQ(T.Text->GetNextVariable(), "B");
        EXPECT_EQ(T.Text->VariablePos(), 1);
    }
    // Replacing after the walk has ended is silent, not an error.
    EXPECT_TRUE(T.BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkChangeTest,
    ::testing::Values(
        ChangeCase{"PutString", [](TLText& text) { text.PutString("a", ""); }, "<B> rest", true},
        ChangeCase{"PutStrings",
                   [](TLText& text) {
                       // Fills only <B>, behind the current marker. <A> keeps its place, yet the
                       // walk ends all the same.
                       text.PutStrings({{"b", "1"}});
                   },
                   "<A>1 rest", true},
        ChangeCase{"InsertText", [](TLText& text) { text.InsertText("<C>", 0); }, "<C><A><B> rest",
                   true},
        ChangeCase{"ReplaceText", [](TLText& text) { text.ReplaceText("R", 6, 6); }, "<A><B>Rrest",
                   true},
        // What leaves the document as it was keeps the walk.
        ChangeCase{"PutString without marker", [](TLText& text) { text.PutString("none", "1"); },
                   "<A><B> rest", false},
        ChangeCase{"reading", [](TLText& text) { (void)text.Text(); }, "<A><B> rest", false},
        ChangeCase{"empty insertion", [](TLText& text) { text.InsertText("", 2); }, "<A><B> rest",
                   false}));

// Positions refer to the document as already filled, not to the original. "{1}" is escaped to the
// 5 bytes \{1\}, so the length goes from 11 to 13 and <b> starts at 6. Emptying <b> then puts <c>
// at 7. The walk returns names in upper case, unlike UnfilledMarkers, which keeps the spelling.
TEST(VariableWalk, ReadingMidWalkSeesTheReplacements) {
    LTextFixture T(TVariant::Installer);
    T.SetDocument("<a>-<b>-<c>");
    ASSERT_EQ(T.Text->GetFirstVariable(), "A");
    T.Text->ReplaceVariable("{1}");
    EXPECT_EQ(T.Text->TextLength(), 13);
    EXPECT_EQ(T.Doc(), "\\{1\\}-<b>-<c>");
    EXPECT_EQ(T.Text->GetNextVariable(), "B");
    EXPECT_EQ(T.Text->VariablePos(), 6);
    T.Text->ReplaceVariable("");
    EXPECT_EQ(T.Text->GetNextVariable(), "C");
    EXPECT_EQ(T.Text->VariablePos(), 7);
    EXPECT_EQ(T.Text->FindChar('<', 0), 7);
    T.Text->ReplaceVariable("3");
    EXPECT_EQ(T.Text->GetNextVariable(), "");
    EXPECT_EQ(T.Doc(), "\\{1\\}--3");
}

// The limit applies at each step of the walk. The document starts at 4996 bytes, and 4 bytes for
// <a> make 4997. Then 8 for the 3 of <b> would need 5002, so the value is refused with a box, but
// <b> stays current and accepts a shorter value, ending at 4998.
TEST(VariableWalk, AValueThatDoesNotFitIsRefused) {
    LTextFixture T(TVariant::Installer);
    T.Text->SetBufferSize(5000);
    const std::string path = T.Template("t.rtf", "{\\rtf1 x}");
    ASSERT_TRUE(T.Text->LoadTextfile("t.rtf"));
    T.SetDocument(std::string(4990, '.') + "<a><b>");
    ASSERT_EQ(T.Text->GetFirstVariable(), "A");
    T.Text->ReplaceVariable("1234"); // 4997 bytes
    EXPECT_EQ(T.Text->GetNextVariable(), "B");
    T.Text->ReplaceVariable("12345678"); // would need 5002
    EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{"~ERROR_LTEXT_BUFFER_TOO_SMALL:" + path +
                                                     " (BufferSize 5002)"});
    T.Text->ReplaceVariable("1234");
    EXPECT_EQ(T.Text->GetNextVariable(), "");
    EXPECT_EQ(T.Doc(), std::string(4990, '.') + "12341234");
}

namespace {

struct EscapeCase {
    std::string value;
    std::string escaped;
};

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

} // namespace

TEST_P(EscapeTest, RtfText) {
    EXPECT_EQ(EscapeRtfText(GetParam().value), GetParam().escaped);
    // NeedsRtfEscape must be true exactly when escaping changes the value, including for the empty
    // string, where it is false.
    EXPECT_EQ(NeedsRtfEscape(GetParam().value), GetParam().value != GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTest,
    ::testing::Values(EscapeCase{"plain text & 100%", "plain text & 100%"},
                      EscapeCase{"<a> > b", "\\'3ca> > b"}, EscapeCase{"", ""},
                      EscapeCase{"\\{}", "\\\\\\{\\}"}, EscapeCase{"a\r", "a\\line "},
                      EscapeCase{"\r\r\n\n", "\\line \\line \\line "},
                      EscapeCase{"\x7F\x80\xA0\x0B\x01", "\\u8364?\\u160?\\line "},
                      EscapeCase{"\t9", "\\tab 9"}));

TEST(KeyMarkers, ValuesAreRtfTextAndKeysAreReadThroughEscapes) {
    LTextFixture T;
    // The literal is split before "e" because a C++ hex escape takes in every hex digit that
    // follows, and \xDFe would be a single escape.
    T.LoadLanguage({"~PRICE=Preis {netto} \\ brutto", "~GR\xD6SSE=Gr\xF6\xDF"
                                                      "e"});
    T.Template("t.rtf", "{\\rtf1 <~price> <~GR\\'d6SSE> <~GR\\u214\\'d6SSE> <~plain>}");
    TStringList list;
    list.Add("t.rtf");
    T.Text->SetRtfList(list);
    T.Text->ChangeLanguage();
    // The escaped spelling registers the key itself.
    EXPECT_GE(Translator->UsedKeys.IndexOf("~GR\xD6SSE=Gr\xF6\xDF"
                                           "e"),
              0);
    // Loading fills the key markers from the language. Braces and backslashes in its values come
    // out escaped, both spellings of the umlaut key give the same text, and a key the language
    // lacks becomes "Not found!".
    ASSERT_TRUE(T.Text->LoadTextfile("t.rtf"));
    EXPECT_EQ(
        T.Doc(),
        "{\\rtf1 Preis \\{netto\\} \\\\ brutto Gr\\u246\\'f6\\u223\\'dfe Gr\\u246\\'f6\\u223\\'dfe "
        "Not found!}");
    EXPECT_TRUE(T.BoxTexts().empty());
}

// A template as LibreOffice saves it (converted from plain text holding "Kunde: <Kunde>",
// "Größe: <GRÖSSE>" and "Preis: <Preis €> netto"): it writes non-ASCII letters as \uN\'hh.
TEST(LibreOfficeTemplate, MarkersWithUmlautsAreFound) {
    LTextFixture T;
    T.Text->SetDirectory(FilePath(LTEXTS_DATA_DIR));
    ASSERT_TRUE(T.Text->LoadTextfile("libreoffice-template.rtf"));
    ASSERT_NE(T.Doc().find("<GR\\u214\\'d6SSE>"), std::string::npos);
    EXPECT_EQ(T.Text->UnfilledMarkers(),
              (std::vector<std::string>{"Kunde", "GR\xD6SSE", "Preis \x80"}));
    T.Text->PutString("gr\xF6sse", "42 cm");
    T.Text->PutStrings({{"KUNDE", "M\xFCller"}, {"preis \x80", "10 \x80"}});
    EXPECT_TRUE(T.Text->UnfilledMarkers().empty());
    const std::string doc = T.Doc();
    // The closing brace in each text shows that the value ends where its group ends. "e: 42 cm}"
    // starts at the last letter of the label, which avoids spelling out its escaped umlauts.
    for (const std::string value :
         {"Kunde: M\\u252\\'fcller}", "e: 42 cm}", "Preis: 10 \\u8364\\'80 netto}"})
        EXPECT_NE(doc.find(value), std::string::npos) << value;
    EXPECT_EQ(doc.find('<'), std::string::npos);
    EXPECT_TRUE(T.BoxTexts().empty());
}
