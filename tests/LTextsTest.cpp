// TLText in memory: creation, properties, searches, edits, PutString and the variable walk.
#include "LTextsFixture.h"

#include <QMetaObject>
#include <QPointer>

namespace {

// Passes the variant under test to LTextFixture, so each TEST_P of this suite runs once per
// variant on a freshly built TLText.
class LTextVariantTest : public ::testing::TestWithParam<TVariant> {
protected:
    LTextVariantTest() : T(GetParam()) {}
    LTextFixture T;
};

// Gives each instance a readable name. GoogleTest accepts letters, digits and underscores there
// and needs the names to be unique, so VariantName must keep to that for a new variant too.
std::string ParamName(const ::testing::TestParamInfo<TVariant>& row) {
    return VariantName(row.param);
}

} // namespace

TEST_P(LTextVariantTest, CreationStateAndOwnership) {
    TLText& text = *T.Text;
    EXPECT_EQ(text.BufferSize(), 100000);
    EXPECT_TRUE(text.HasBuffer());
    EXPECT_TRUE(text.CollectingKeys());
    EXPECT_EQ(text.TextLength(), 0);
    EXPECT_EQ(text.CurrentTextfile(), "");
    EXPECT_EQ(text.Directory(), "");
    EXPECT_EQ(text.PrintFilename(), "");
    EXPECT_EQ(text.RtfList().Count(), 0);
    EXPECT_EQ(text.VariablePos(), -1);
    // The converter's component has no leFileInUse entry.
    const size_t entries = GetParam() == TVariant::Installer ? 7 : 6;
    // The expected list is a prefix of kLTextKeys, so the entry that just the installer has must
    // stay the last of the seven. A new key behind it, or a reordering, would make the six-entry
    // list wrong.
    const std::vector<std::string> expected(kLTextKeys.begin(), kLTextKeys.begin() + entries);
    EXPECT_EQ(text.ErrorMessages().Lines(), expected);
    EXPECT_TRUE(T.F.Boxes.Boxes().empty());

    // The form translation finds it by class name and calls ChangeLanguage by name.
    QPointer<TLText> watch(&text);
    EXPECT_TRUE(text.inherits("TLText"));
    // invokeMethod returns false when the meta-object knows no such method, so this fails as soon
    // as ChangeLanguage can no longer be called by name. The object lives in the calling thread,
    // which makes the call direct: CollectingKeys has already changed on the next line.
    EXPECT_TRUE(QMetaObject::invokeMethod(&text, "ChangeLanguage"));
    EXPECT_FALSE(text.CollectingKeys());
    // Destroying the owner destroys the text with it, and the QPointer turns null at that moment.
    // The reference text dangles from here on, so no check on it may follow.
    T.Owner.reset();
    EXPECT_TRUE(watch.isNull());
}

// In the converter the walk is inert: both getters return an empty name, the position stays -1 and
// ReplaceVariable leaves the document alone. The installer's walk returns names in upper case and
// ends with an empty one.
TEST_P(LTextVariantTest, VariableWalkIsTheInstallersOnly) {
    T.SetDocument("Dear <Name>, <amount>.");
    TLText& text = *T.Text;
    if (GetParam() == TVariant::Converter) {
        EXPECT_EQ(text.GetFirstVariable(), "");
        EXPECT_EQ(text.GetNextVariable(), "");
        text.ReplaceVariable("x");
        EXPECT_EQ(text.VariablePos(), -1);
        EXPECT_EQ(T.Doc(), "Dear <Name>, <amount>.");
        return;
    }
    EXPECT_EQ(text.GetFirstVariable(), "NAME");
    // The five characters of "Dear " put the "<" at index 5. Replacing <Name> by the shorter Ann
    // moves <amount> to index 10, and the next step still has to find it there.
    EXPECT_EQ(text.VariablePos(), 5);
    text.ReplaceVariable("Ann");
    EXPECT_EQ(text.GetNextVariable(), "AMOUNT");
    text.ReplaceVariable("5 \x80");
    EXPECT_EQ(text.GetNextVariable(), "");
    // Values go in as RTF text.
    // The fallback is the byte of the default code page (CP1252).
    EXPECT_EQ(T.Doc(), "Dear Ann, 5 \\u8364\\'80.");
    EXPECT_TRUE(T.BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, LTextVariantTest,
                         ::testing::Values(TVariant::Converter, TVariant::Installer), ParamName);

// Asks for sizes around the lower limit: 4999 and a negative value are raised to 5000, while 5000
// and above are taken as given. The getter reports the size in force, not the one asked for.
TEST(LTextProperties, BufferSizeNeverBelow5000) {
    LTextFixture T;
    for (const auto& [value, expected] : std::vector<std::pair<int, int>>{
             {1000, 5000}, {-7, 5000}, {4999, 5000}, {5000, 5000}, {123456, 123456}}) {
        T.Text->SetBufferSize(value);
        EXPECT_EQ(T.Text->BufferSize(), expected) << value;
        EXPECT_TRUE(T.Text->HasBuffer());
    }
    // The block is exactly that large: a document fills it and no more.
    T.Text->SetBufferSize(5000);
    EXPECT_TRUE(T.Text->InsertText(std::string(5000, 'x'), 0));
    EXPECT_EQ(T.Text->TextLength(), 5000);
}

TEST(LTextProperties, BufferSizeChangeReloadsTheTemplate) {
    LTextFixture T;
    T.Template("t.rtf", "{\\rtf1 <A>}");
    ASSERT_TRUE(T.Text->LoadTextfile("t.rtf"));
    T.Text->PutString("A", "filled");
    ASSERT_EQ(T.Doc(), "{\\rtf1 filled}");
    // The size is raised to 5000, and the call also loads the template anew. The value that
    // PutString filled in is lost and <A> is back, so a size has to be set before the document is
    // filled.
    T.Text->SetBufferSize(1000);
    EXPECT_EQ(T.Text->BufferSize(), 5000);
    EXPECT_EQ(T.Doc(), "{\\rtf1 <A>}");
    // Without a template the document is simply gone.
    T.Make(TVariant::Installer);
    T.SetDocument("abc");
    T.Text->SetBufferSize(8000);
    EXPECT_EQ(T.Text->TextLength(), 0);
    EXPECT_TRUE(T.BoxTexts().empty());
}

// Blanks are trimmed at both ends, a tab is not, and a separator is added if there is none. An
// empty result stays empty, since a lone separator would mean the root folder.
TEST(LTextProperties, DirectoryIsTrimmedAndEndsWithSeparator) {
    LTextFixture T;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  /tmp/Vorlagen  ", "/tmp/Vorlagen/"},
        {"/tmp/Vorlagen/", "/tmp/Vorlagen/"},
        {"", ""},
        {"    ", ""},
        {"rel", "rel/"},
        {"\t/x", "\t/x/"}};
    for (const auto& [value, expected] : cases) {
        T.Text->SetDirectory(FilePath(value));
        EXPECT_EQ(T.Text->Directory(), expected) << "[" << value << "]";
    }
    T.Text->SetDirectory(FilePath(" /v "));
    EXPECT_EQ(T.Text->TextfilePath("a.rtf"), "/v/a.rtf");
    // Unlike the directory, the print file name keeps its blanks.
    T.Text->SetPrintFilename(FilePath(" out.rtf "));
    EXPECT_EQ(T.Text->PrintFilename(), " out.rtf ");
    TStringList list;
    list.Add("a.rtf");
    list.Add("b.rtf");
    T.Text->SetRtfList(list);
    // Clearing the caller's list shows that SetRtfList took a copy.
    list.Clear();
    EXPECT_EQ(T.Text->RtfList().Lines(), (std::vector<std::string>{"a.rtf", "b.rtf"}));
}

// The start index itself is searched: from 2 the "<" at 2 is found, from 3 the one at 6. A
// negative start counts as 0, and a start at or past the length of 7 finds nothing.
TEST(LTextSearch, FindChar) {
    LTextFixture T;
    T.SetDocument("ab<c>d<");
    const struct {
        char c;
        int from;
        int expected;
    } cases[] = {{'<', 0, 2},  {'<', 2, 2},  {'<', 3, 6},   {'>', 5, -1}, {'<', -5, 2},
                 {'x', 0, -1}, {'<', 7, -1}, {'<', 99, -1}, {'a', 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(T.Text->FindChar(c.c, c.from), c.expected) << c.c << " from " << c.from;
}

namespace {
struct MarkerCase {
    std::string doc;
    bool key; // FindKeyMarker, else FindMarker
    // Start index passed in; the call overwrites the same variable with the position found.
    int from;
    int position;
    std::string name;
    int entry; // message shown, or -1
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// MarkerCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << (c.key ? "key " : "var ") << Shown(c.doc) << " from " << c.from;
}
class MarkerSearchTest : public ::testing::TestWithParam<MarkerCase> {};
} // namespace

TEST_P(MarkerSearchTest, FindsMarkersAndReportsMalformedOnes) {
    const MarkerCase& c = GetParam();
    LTextFixture T;
    T.SetDocument(c.doc);
    int position = c.from;
    // A wrong name to begin with, so that a search without a result has to clear it and not just
    // leave it alone.
    std::string name = "stale";
    if (c.key)
        T.Text->FindKeyMarker(position, name);
    else
        T.Text->FindMarker(position, name);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(name, c.name);
    const auto boxes = T.BoxTexts();
    if (c.entry < 0) {
        EXPECT_TRUE(boxes.empty());
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], kLTextKeys[static_cast<size_t>(c.entry)]);
    }
}

// A variable's name runs from the first "<" to the next ">", so "<<A>" yields "<A". A text without
// "<" is no error, but an unclosed marker is, and so is a start outside the text: "abc" from 3 or
// -1, or an empty document. The key search needs "<~": in "a<B>c<~k x>" it passes <B> and returns
// 6, the index of the "~" after the "<" at 5. A lone "<" at the end, as in "ab<", is passed
// silently.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerSearchTest,
    ::testing::Values(
        // Variables: position stays on the "<".
        MarkerCase{"x<A>y", false, 0, 1, "A", -1}, MarkerCase{"x<A>y<B>", false, 2, 5, "B", -1},
        MarkerCase{"<<A>", false, 0, 0, "<A", -1}, MarkerCase{"<>", false, 0, 0, "", -1},
        MarkerCase{"no marker", false, 0, -1, "", -1}, MarkerCase{"<A> <B", false, 1, -1, "", 4},
        MarkerCase{"abc", false, 3, -1, "", 4}, MarkerCase{"abc", false, -1, -1, "", 4},
        MarkerCase{"", false, 0, -1, "", 4},
        // Keys: position one past the "<"; other markers are passed over.
        MarkerCase{"x<~K>y", true, 0, 2, "~K", -1},
        MarkerCase{"a<B>c<~k x>", true, 0, 6, "~k x", -1}, MarkerCase{"a<B>", true, 0, -1, "", -1},
        MarkerCase{"ab<", true, 0, -1, "", -1}, MarkerCase{"<B <~K", true, 0, -1, "", 3},
        MarkerCase{"abc", true, 5, -1, "", 3}, MarkerCase{"", true, 0, -1, "", 3}));

namespace {
struct EditCase {
    std::string doc;
    std::string text;
    int from;
    // Otherwise the index of the last character to be replaced, which is included: 6..10 covers
    // five characters.
    int to; // -2: InsertText at from
    std::string expected;
    // Expected message; empty means that the call returns true and shows nothing.
    std::string box;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << Shown(c.doc) << " " << Shown(c.text) << " " << c.from << ".." << c.to;
}
class EditTest : public ::testing::TestWithParam<EditCase> {};
} // namespace

TEST_P(EditTest, ReplaceAndInsert) {
    const EditCase& c = GetParam();
    LTextFixture T;
    T.SetDocument(c.doc);
    const bool done =
        c.to == -2 ? T.Text->InsertText(c.text, c.from) : T.Text->ReplaceText(c.text, c.from, c.to);
    EXPECT_EQ(T.Doc(), c.expected);
    EXPECT_EQ(done, c.box.empty());
    if (c.box.empty())
        EXPECT_TRUE(T.BoxTexts().empty());
    else
        EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{c.box});
}

// Replace cuts its range to the text: -3..0 replaces just the "a", and 2..99 just the "c". It is
// refused when the range holds no character: in an empty document, with a start past the end, or
// for 2..1. Insert is more lenient: position 99 is cut to the length, so the text is appended, -4
// becomes 0, and an empty document takes the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTest,
    ::testing::Values(
        EditCase{"Hello World", "Earth", 6, 10, "Hello Earth", ""},
        EditCase{"abcdef", "X", 1, 4, "aXf", ""}, EditCase{"abc", "XYZW", 1, 1, "aXYZWc", ""},
        EditCase{"abc", "X", -3, 0, "Xbc", ""}, EditCase{"abc", "X", 2, 99, "abX", ""},
        EditCase{"abc", "", 0, 2, "", ""},
        EditCase{"", "new", 0, 0, "", "~ERROR_LTEXT_REPLACE_TEXT:new"},
        EditCase{"abc", "X", 2, 1, "abc", "~ERROR_LTEXT_REPLACE_TEXT:X"},
        EditCase{"abc", "X", 5, 9, "abc", "~ERROR_LTEXT_REPLACE_TEXT:X"},
        EditCase{"abc", "X", 0, -2, "Xabc", ""}, EditCase{"abc", "X", 2, -2, "abXc", ""},
        EditCase{"abc", "X", 3, -2, "abcX", ""}, EditCase{"abc", "XY", 99, -2, "abcXY", ""},
        EditCase{"abc", "X", -4, -2, "Xabc", ""}, EditCase{"", "X", 0, -2, "X", ""},
        EditCase{"abc", "", 1, -2, "abc", ""}));

namespace {
struct PutStringCase {
    std::string doc;
    std::string name;
    std::string value;
    std::string expected;
    int boxes;
};

void PrintTo(const PutStringCase& c, std::ostream* os) {
    *os << Shown(c.doc) << " " << Shown(c.name) << "=" << Shown(c.value);
}
class PutStringTest : public ::testing::TestWithParam<PutStringCase> {};
} // namespace

// One call has to deal with all markers of the name, whatever their case. The "<" of a value is
// written as \'3c, so a value that looks like a marker is not taken for one.
TEST_P(PutStringTest, ReplacesEveryMarkerOfTheName) {
    const PutStringCase& c = GetParam();
    LTextFixture T;
    T.SetDocument(c.doc);
    T.Text->PutString(c.name, c.value);
    EXPECT_EQ(T.Doc(), c.expected);
    const auto boxes = T.BoxTexts();
    EXPECT_EQ(static_cast<int>(boxes.size()), c.boxes);
    for (const auto& box : boxes)
        EXPECT_EQ(box, "~ERROR_LTEXT_GETVAR");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PutStringTest,
    ::testing::Values(
        PutStringCase{"<A>-<a>-<A>", "a", "v", "v-v-v", 0},
        // Upper-casing covers the umlauts only: ß stays, as does é.
        PutStringCase{"<GR\xD6\xDF"
                      "E> <gr\xF6\xDF"
                      "e> <GR\xC9>",
                      "gr\xF6\xDF"
                      "e",
                      "42", "42 42 <GR\xC9>", 0},
        // A value holding its own marker is put in once, not again and again.
        PutStringCase{"<A>x<A>", "A", "<A>", "\\'3cA>x\\'3cA>", 0},
        PutStringCase{"<A>x<A>", "A", "[<A><A>]", "[\\'3cA>\\'3cA>]x[\\'3cA>\\'3cA>]", 0},
        PutStringCase{"<A><A>", "A", "1", "11", 0}, PutStringCase{"x<A>y<A>", "A", "", "xy", 0},
        PutStringCase{"<AB> <A B>", "A", "v", "<AB> <A B>", 0},
        // The search goes on inside a marker of another name.
        PutStringCase{"<Z<A>", "A", "v", "<Zv", 0}, PutStringCase{"<A> <B", "A", "v", "v <B", 0},
        PutStringCase{"x<A>", "A", "", "x", 0}, PutStringCase{"", "A", "v", "", 0},
        // Names are at most 255 characters: longer ones are text.
        PutStringCase{"<" + std::string(256, 'N') + ">|<" + std::string(255, 'N') + ">",
                      std::string(255, 'n'), "long", "<" + std::string(256, 'N') + ">|long", 0},
        PutStringCase{"<" + std::string(256, 'N') + ">", std::string(256, 'n'), "long",
                      "<" + std::string(256, 'N') + ">", 0},
        // Values are written as RTF text: braces, backslashes, 8-bit bytes, line breaks, tabs.
        PutStringCase{"{<FIRMA>}", "Firma", "M\xFCller {Holding} GmbH",
                      "{M\\u252\\'fcller \\{Holding\\} GmbH}", 0},
        PutStringCase{"{<N>}", "N", "5% off} for {you", "{5% off\\} for \\{you}", 0},
        PutStringCase{"{<P>}", "P", "C:\\temp\\new\\report.rtf",
                      "{C:\\\\temp\\\\new\\\\report.rtf}", 0},
        PutStringCase{"<A>", "A", "Hauptstr. 1\r\n12345 Berlin\nDE\rEU",
                      "Hauptstr. 1\\line 12345 Berlin\\line DE\\line EU", 0},
        PutStringCase{"<A>", "A", "\n\r\r\n", "\\line \\line \\line ", 0},
        PutStringCase{"<A>", "A", "1\t2", "1\\tab 2", 0},
        PutStringCase{"<A>", "A", "\x80 \x96 \xE4\xFF",
                      "\\u8364\\'80 \\u8211\\'96 \\u228\\'e4\\u255\\'ff", 0},
        // Marker names match through the escapes word processors write.
        PutStringCase{"<GR\\u214\\'d6SSE>", "gr\xF6sse", "1", "1", 0},
        PutStringCase{"<GR\\'D6SSE> <GR\\'d6SSE>", "GR\xD6SSE", "1", "1 1", 0},
        PutStringCase{"<\\u8364\\'80 \\u-3999?>", "\x80 ?", "1", "<\\u8364\\'80 \\u-3999?>", 0},
        PutStringCase{"<\\u8364\\'80 \\u228?>", "\x80 \xC4", "1", "1", 0},
        // The fallback's length follows \ucN, also from an enclosing group.
        PutStringCase{"{\\uc2 <\\u8364 EUX>}{\\uc0 <\\u8364 EUX>}<\\u8364 EUX>", "\x80X", "1",
                      "{\\uc2 1}{\\uc0 <\\u8364 EUX>}<\\u8364 EUX>", 0},
        PutStringCase{"{\\uc0 <\\u8364 EUX>}<\\u8364 EUX>",
                      "\x80"
                      "EUX",
                      "1", "{\\uc0 1}<\\u8364 EUX>", 0},
        // Control words and groups inside a marker stay (they may matter behind it); names
        // are what a reader sees.
        PutStringCase{"<\\uc0\\u8364 X>", "\x80X", "1", "1\\uc0 ", 0},
        PutStringCase{"<A\\b B> <A{B}>", "AB", "1", "1\\b  1{}", 0},
        PutStringCase{"<A\\b B> <A{B}>", "a{b}", "1", "<A\\b B> <A{B}>", 0},
        PutStringCase{"<\\u321\\'3fODZ>", "?ODZ", "1", "<\\u321\\'3fODZ>", 0},
        PutStringCase{"<A\\{B\\}\\\\>", "A{B}\\", "1", "1", 0}));

TEST(LTextCapacity, EditsThatWouldNotFitAreRefused) {
    LTextFixture T;
    T.Text->SetBufferSize(5000);
    const std::string path = T.Template("t.rtf", "{\\rtf1 " + std::string(1993, 'x'));
    ASSERT_TRUE(T.Text->LoadTextfile("t.rtf"));
    // 4980 characters plus the seven of "<A>-<A>" make 4987, which leaves 13 bytes free. Each
    // refused edit below would end at 5001, the size named in the message: 14 more, twice 7 more,
    // and 16 in place of 2. PutString must add up the growth of all markers before it touches the
    // first.
    const std::string full = std::string(4980, 'x') + "<A>-<A>";
    T.SetDocument(full);
    const std::string refused = "~ERROR_LTEXT_BUFFER_TOO_SMALL:" + path + " (BufferSize 5001)";

    EXPECT_FALSE(T.Text->InsertText(std::string(14, 'y'), 3));
    // Two markers growing by 7 each need 14 bytes, one more than is free: none is replaced.
    T.Text->PutString("A", "1234567890");
    EXPECT_EQ(T.Doc(), full);
    EXPECT_FALSE(T.Text->ReplaceText(std::string(16, 'y'), 0, 1));
    EXPECT_EQ(T.Doc(), full);
    EXPECT_EQ(T.BoxTexts(), std::vector<std::string>(3, refused));

    T.F.Boxes.Clear();
    // One character less per value adds 12 bytes and gives 4999, so a single "!" still fits.
    T.Text->PutString("A", "123456789");
    EXPECT_EQ(T.Doc(), std::string(4980, 'x') + "123456789-123456789");
    EXPECT_TRUE(T.Text->InsertText("!", 4997));
    EXPECT_EQ(T.Text->TextLength(), 5000);
    EXPECT_TRUE(T.BoxTexts().empty());
}

TEST(LTextCapacity, WithoutABlockEveryEditIsRefused) {
    LTextFixture T;
    // The allocator is shared by the class and must be set before Make, since creation already
    // asks for the block. It has to be put back before the test ends, or later tests would get no
    // memory either.
    TLText::SetBlockAllocator([](std::size_t) -> void* { return nullptr; });
    T.Make(TVariant::Installer);
    EXPECT_EQ(T.BoxTexts(), (std::vector<std::string>{"LText-Buffer couldn\xB4t be allocated!",
                                                      "Buffer couldn\xB4t be locked!"}));
    EXPECT_FALSE(T.Text->HasBuffer());
    T.F.Boxes.Clear();
    T.Template("t.rtf", "{\\rtf1 <A>}");
    // Loading fails, yet the template's name is remembered: the message about the refused edit
    // names t.rtf, and the later SetBufferSize loads it.
    EXPECT_FALSE(T.Text->LoadTextfile("t.rtf"));
    EXPECT_FALSE(T.Text->InsertText("x", 0));
    T.Text->PutString("A", "v");
    EXPECT_EQ(T.Text->GetFirstVariable(), "");
    EXPECT_EQ(T.Text->TextLength(), 0);
    EXPECT_EQ(T.BoxTexts(),
              (std::vector<std::string>{"Buffer couldn\xB4t be locked!",
                                        "~ERROR_LTEXT_BUFFER_TOO_SMALL:" + T.F.Dir.File("t.rtf")}));

    // A new size brings a block once memory is there again.
    TLText::SetBlockAllocator(nullptr);
    T.Text->SetBufferSize(6000);
    EXPECT_TRUE(T.Text->HasBuffer());
    EXPECT_EQ(T.Doc(), "{\\rtf1 <A>}");
}

namespace {
struct WalkCase {
    std::string doc;
    std::vector<std::string> names;  // every name the walk returns
    // Used in the order of the walk; when they run out, the markers that remain are passed
    // unchanged.
    std::vector<std::string> values; // values put in place of them ("" entries included)
    std::string expected;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << Shown(c.doc);
}
class VariableWalkTest : public ::testing::TestWithParam<WalkCase> {};
} // namespace

TEST_P(VariableWalkTest, WalksAndReplaces) {
    const WalkCase& c = GetParam();
    LTextFixture T(TVariant::Installer);
    T.SetDocument(c.doc);
    std::vector<std::string> names;
    size_t i = 0;
    // An empty name ends the loop. ReplaceVariable acts on the marker returned last, so it has to
    // come before the next GetNextVariable.
    for (std::string name = T.Text->GetFirstVariable(); !name.empty();
         name = T.Text->GetNextVariable()) {
        names.push_back(name);
        if (i < c.values.size())
            T.Text->ReplaceVariable(c.values[i++]);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(T.Doc(), c.expected);
    EXPECT_EQ(T.Text->VariablePos(), -1);
    EXPECT_TRUE(T.BoxTexts().empty());
}

// Key markers such as <~K> are walked like variables, and names come back in upper case, \xE4 as
// \xC4. An empty document ends the walk at once without a message, although FindMarker reports one
// for it. In the third case the value "<a>" goes in as \'3ca>, so the next name is B and not A
// again.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariableWalkTest,
    ::testing::Values(
        WalkCase{"<a>b<~K><\xE4>", {"A", "~K", "\xC4"}, {}, "<a>b<~K><\xE4>"},
        WalkCase{"<a>b<c>", {"A", "C"}, {"1", "2"}, "1b2"},
        // Values are not walked into; a marker right behind an empty value is found.
        WalkCase{"<a><b>x<c>", {"A", "B", "C"}, {"<a>", "", "<c><c>"}, "\\'3ca>x\\'3cc>\\'3cc>"},
        WalkCase{"<a>", {"A"}, {"v"}, "v"}, WalkCase{"", {}, {}, ""},
        // Values go in as RTF text; names are read through their escapes.
        WalkCase{"<GR\\u214\\'d6SSE>x<b>", {"GR\xD6SSE", "B"}, {"a\tb", "{}"}, "a\\tab bx\\{\\}"},
        WalkCase{"no markers", {}, {}, "no markers"}));

// ReplaceVariable needs a marker that the walk has just returned and that has not been replaced
// yet. In the other states tried here it changes nothing and shows nothing.
TEST(VariableWalk, ReplaceOnlyOnTheCurrentMarker) {
    LTextFixture T(TVariant::Installer);
    T.SetDocument("<a> <b>");
    // Before any walk, twice on one marker, and after the walk ended: nothing happens.
    T.Text->ReplaceVariable("x");
    EXPECT_EQ(T.Text->GetFirstVariable(), "A");
    T.Text->ReplaceVariable("1");
    T.Text->ReplaceVariable("2");
    EXPECT_EQ(T.Doc(), "1 <b>");
    EXPECT_EQ(T.Text->GetNextVariable(), "B");
    EXPECT_EQ(T.Text->GetNextVariable(), "");
    T.Text->ReplaceVariable("3");
    EXPECT_EQ(T.Doc(), "1 <b>");
    // After the end the walk starts again at the beginning.
    EXPECT_EQ(T.Text->GetNextVariable(), "B");
    EXPECT_EQ(T.Text->VariablePos(), 2);
    // A "<" that starts no marker is text: the walk passes it without a message.
    T.SetDocument("<a> <b");
    EXPECT_EQ(T.Text->GetFirstVariable(), "A");
    EXPECT_EQ(T.Text->GetNextVariable(), "");
    EXPECT_TRUE(T.BoxTexts().empty());
}
