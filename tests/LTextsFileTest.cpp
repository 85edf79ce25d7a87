// TLText and its files: templates, key markers, ChangeLanguage and the print file.
#include "LTextsFixture.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace {

const std::vector<std::string> kGerman = {"~TITLE=Rechnung",
                                          "~SELF=again <~SELF>",
                                          "~ERROR_LTEXT_READ_RICH_TEXT_FILE=Lesefehler",
                                          "~ERROR_LTEXT_WRITE_RICH_TEXT_FILE=Schreibfehler",
                                          "~ERROR_LTEXT_REPLACE_TEXT=Ersetzen",
                                          "~ERROR_LTEXT_GETDUMMY=Schl\xFCssel",
                                          "~ERROR_LTEXT_GETVAR=Variable",
                                          "~ERROR_LTEXT_BUFFER_TOO_SMALL=Zu klein",
                                          "~ERROR_LTEXT_RTF_FILE_IN_USE=In Gebrauch"};

class LTextFileTest : public ::testing::TestWithParam<TVariant> {
protected:
    LTextFileTest() : T(GetParam()) {}
    bool Installer() const { return GetParam() == TVariant::Installer; }
    LTextFixture T;
};

std::string ParamName(const ::testing::TestParamInfo<TVariant>& row) {
    return VariantName(row.param);
}

} // namespace

TEST_P(LTextFileTest, KeyMarkersAreRegisteredThenReplaced) {
    T.LoadLanguage(kGerman);
    T.Template("a.rtf", "{\\rtf1 <~title>}");
    T.Template("b.rtf", "{\\rtf1 <~MISSING> <~Self> <VAR>}");
    // Before the first ChangeLanguage key markers stay.
    ASSERT_TRUE(T.Text->LoadTextfile("a.rtf"));
    EXPECT_EQ(T.Doc(), "{\\rtf1 <~title>}");

    TStringList list;
    list.Add("a.rtf");
    list.Add("b.rtf");
    T.Text->SetRtfList(list);
    T.Text->ChangeLanguage();
    EXPECT_FALSE(T.Text->CollectingKeys());
    EXPECT_EQ(T.Text->ErrorMessages()[0], "Lesefehler");
    EXPECT_EQ(T.Text->ErrorMessages()[T.Text->ErrorMessages().Count() - 1],
              Installer() ? "In Gebrauch" : "Zu klein");
    // The last file stays loaded, its markers as they were.
    EXPECT_EQ(T.Text->CurrentTextfile(), "b.rtf");
    EXPECT_EQ(T.Doc(), "{\\rtf1 <~MISSING> <~Self> <VAR>}");
    const TStringList& used = Translator->UsedKeys;
    for (const std::string line : {"~TITLE=Rechnung", "~MISSING=", "~SELF=again <~SELF>"})
        EXPECT_GE(used.IndexOf(line), 0) << line;

    ASSERT_TRUE(T.Text->LoadTextfile("a.rtf"));
    EXPECT_EQ(T.Doc(), "{\\rtf1 Rechnung}");
    // A value holding its own marker is put in once, its "<" as text.
    ASSERT_TRUE(T.Text->LoadTextfile("b.rtf"));
    EXPECT_EQ(T.Doc(), "{\\rtf1 Not found! again \\'3c~SELF> <VAR>}");
    EXPECT_TRUE(T.BoxTexts().empty());
}

TEST_P(LTextFileTest, MessagesAndKeysFollowTheLanguage) {
    T.LoadLanguage(kGerman);
    T.Template("a.rtf", "{\\rtf1 <~TITLE>}");
    TStringList list;
    list.Add("a.rtf");
    T.Text->SetRtfList(list);
    T.Text->ChangeLanguage();
    ASSERT_EQ(T.Text->ErrorMessages()[2], "Ersetzen");
    // The messages hold German texts now; the next language finds their keys through them.
    T.LoadLanguage({"~TITLE=Invoice", "~ERROR_LTEXT_READ_RICH_TEXT_FILE=Read error",
                    "~ERROR_LTEXT_REPLACE_TEXT=Replace"},
                   "044");
    T.Text->ChangeLanguage();
    EXPECT_EQ(T.Text->ErrorMessages()[0], "Read error");
    EXPECT_EQ(T.Text->ErrorMessages()[2], "Replace");
    // A key the language lacks goes back to the key.
    EXPECT_EQ(T.Text->ErrorMessages()[4], "~ERROR_LTEXT_GETVAR");
    T.Text->LoadTextfile("a.rtf");
    EXPECT_EQ(T.Doc(), "{\\rtf1 Invoice}");
    T.Text->ReplaceText("x", 5, 1);
    EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{"Replace:x"});
}

TEST_P(LTextFileTest, KeyValuesThatDoNotFitAreRefusedOnce) {
    const std::string value(255, 'L');
    T.LoadLanguage({"~LONG=" + value, "~SHORT=s"});
    T.Text->SetBufferSize(5000);
    T.Text->ChangeLanguage();
    std::string text = "{\\rtf1 " + std::string(2293, '.') + "<~SHORT>";
    for (int i = 0; i < 12; ++i)
        text += "<~LONG>";
    const std::string path = T.Template("t.rtf", text);
    ASSERT_TRUE(T.Text->LoadTextfile("t.rtf"));
    // Ten values fit; the eleventh would pass the buffer's end: one box, the rest stays.
    std::string expected = "{\\rtf1 " + std::string(2293, '.') + "s";
    for (int i = 0; i < 10; ++i)
        expected += value;
    EXPECT_EQ(T.Doc(), expected + "<~LONG><~LONG>");
    // The size named takes the eleventh value (one marker of 7 bytes behind it).
    EXPECT_EQ(T.BoxTexts(),
              std::vector<std::string>{"~ERROR_LTEXT_BUFFER_TOO_SMALL:" + path + " (BufferSize " +
                                       std::to_string(2301 + 11 * 255 + 7) + ")"});
}

TEST_P(LTextFileTest, DirectoryTestOfTheInstaller) {
    T.LoadLanguage(kGerman);
    TStringList list;
    list.Add("surely-missing-template.rtf");
    T.Text->SetRtfList(list);
    T.Text->ChangeLanguage();
    EXPECT_EQ(T.Text->ErrorMessages()[0], "Lesefehler");
    if (Installer()) {
        // No directory yet and the first file is not at hand: wait for a directory.
        EXPECT_TRUE(T.Text->CollectingKeys());
        EXPECT_TRUE(T.BoxTexts().empty());
    } else {
        EXPECT_FALSE(T.Text->CollectingKeys());
        EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{"Lesefehler surely-missing-template.rtf"});
    }
    // With a directory the installer's component loads as well.
    T.F.Boxes.Clear();
    T.Text->SetDirectory(FilePath(T.F.Dir.Path()));
    T.Text->ChangeLanguage();
    EXPECT_FALSE(T.Text->CollectingKeys());
    EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{"Lesefehler " +
                                                     T.F.Dir.File("surely-missing-template.rtf")});
}

TEST_P(LTextFileTest, MissingTemplateKeepsTheDocument) {
    T.Template("t.rtf", "{\\rtf1 old}");
    ASSERT_TRUE(T.Text->LoadTextfile("t.rtf"));
    EXPECT_FALSE(T.Text->LoadTextfile("gone.rtf"));
    EXPECT_EQ(T.Doc(), "{\\rtf1 old}");
    EXPECT_EQ(T.Text->CurrentTextfile(), "gone.rtf");
    EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{"~ERROR_LTEXT_READ_RICH_TEXT_FILE " +
                                                     T.F.Dir.File("gone.rtf")});
    // Only the file name counts, trimmed; an empty name loads nothing.
    ASSERT_TRUE(T.Text->LoadTextfile("  /elsewhere/t.rtf  "));
    EXPECT_EQ(T.Text->CurrentTextfile(), "t.rtf");
    EXPECT_FALSE(T.Text->LoadTextfile("   "));
    EXPECT_EQ(T.Text->CurrentTextfile(), "");
    EXPECT_EQ(T.Doc(), "{\\rtf1 old}");
}

TEST_P(LTextFileTest, FolderNamesAreTheSystemsAndTemplateNamesTexts) {
    // The folder and the print file are names as the system has them (here Cyrillic); a
    // template's name in the list is a CP1252 text, on disk in UTF-8.
    const TestPath folder = T.F.Dir.Path() + "/\xD0\x94\xD0\xBE\xD0\xBC";
    std::filesystem::create_directory(folder);
    WriteFileBytes(folder + "/Rechnung-\xC3\xA4.rtf", "{\\rtf1{\\f0}x}");
    T.Text->SetDirectory(FilePath(folder));
    ASSERT_TRUE(T.Text->LoadTextfile("Rechnung-\xE4.rtf"));
    EXPECT_EQ(T.Doc(), "{\\rtf1{\\f0}x}");
    const TestPath print = folder + "/\xE6\x97\xA5.rtf";
    T.Text->SetPrintFilename(FilePath(print));
    EXPECT_TRUE(T.Text->AddRtf());
    EXPECT_TRUE(T.Text->AddRtf());
    EXPECT_EQ(ReadFileBytes(print), "{\\rtf1{\\f0}x{\\f0}x}");
    T.Text->EraseTextfile();
    EXPECT_FALSE(std::filesystem::exists(print));
    EXPECT_TRUE(T.BoxTexts().empty());
}

TEST_P(LTextFileTest, OpenModeOfTheBuild) {
    // A running program file can be read but not opened for writing (not even by root): the
    // converter's component, which opens templates for writing too, cannot open it; the
    // installer's opens it and finds it is no RTF.
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    T.Text->SetDirectory(ExtractFilePath(FilePath(self)));
    EXPECT_FALSE(T.Text->LoadTextfile(ExtractFileName(FilePath(self)).Bytes()));
    EXPECT_EQ(T.BoxTexts(),
              std::vector<std::string>{Installer() ? "~ERROR_LTEXT_NOT_RTF: " + self
                                                   : "~ERROR_LTEXT_READ_RICH_TEXT_FILE " + self});
    EXPECT_EQ(T.Text->TextLength(), 0);
}

TEST_P(LTextFileTest, ReadErrorKeepsWhatWasRead) {
    T.Template("t.rtf", "{\\rtf1 old}");
    ASSERT_TRUE(T.Text->LoadTextfile("t.rtf"));
    std::filesystem::create_directory(T.F.Dir.File("dir.rtf"));
    T.Text->LoadTextfile("dir.rtf");
    // A folder is no template: refused before anything is read, the document stays.
    EXPECT_EQ(T.Doc(), "{\\rtf1 old}");
    EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{"~ERROR_LTEXT_READ_RICH_TEXT_FILE " +
                                                     T.F.Dir.File("dir.rtf")});
    // Nor is a pipe, and nothing waits for a writer.
    ASSERT_EQ(::mkfifo(T.F.Dir.File("pipe.rtf").c_str(), 0644), 0);
    EXPECT_FALSE(T.Text->LoadTextfile("pipe.rtf"));
    EXPECT_EQ(T.Doc(), "{\\rtf1 old}");
}

TEST_P(LTextFileTest, AddRtfCollectsDocumentsInOneGroup) {
    const TestPath print = T.F.Dir.File("print.rtf");
    T.Text->SetPrintFilename(FilePath(print));
    T.SetDocument("{\\rtf1{\\fonttbl F}Body}");
    T.Text->EraseTextfile();
    EXPECT_TRUE(T.Text->AddRtf());
    EXPECT_EQ(ReadFileBytes(print), "{\\rtf1{\\fonttbl F}Body}");
    EXPECT_TRUE(T.Text->AddRtf());
    EXPECT_EQ(ReadFileBytes(print), "{\\rtf1{\\fonttbl F}Body{\\fonttbl F}Body}");
    // AddRtf leaves the document as it is.
    EXPECT_EQ(T.Doc(), "{\\rtf1{\\fonttbl F}Body}");
    T.Text->EraseTextfile();
    EXPECT_FALSE(FileExists(print));
    T.Text->EraseTextfile();
    EXPECT_TRUE(T.BoxTexts().empty());
}

TEST_P(LTextFileTest, AddRtfFailuresOfTheBuild) {
    const TestPath print = T.F.Dir.File("no-such-folder/print.rtf");
    T.Text->SetPrintFilename(FilePath(print));
    T.SetDocument("{\\rtf1 x}");
    EXPECT_FALSE(T.Text->AddRtf());
    EXPECT_EQ(T.BoxTexts(),
              std::vector<std::string>{Installer() ? "~ERROR_LTEXT_RTF_FILE_IN_USE:" + print
                                                   : "~ERROR_LTEXT_WRITE_RICH_TEXT_FILE"});
}

TEST_P(LTextFileTest, LongPrintFilePath) {
    TestPath folder = T.F.Dir.Path();
    for (int i = 0; i < 3; ++i) {
        folder += "/" + std::string(100, static_cast<char>('a' + i));
        std::filesystem::create_directory(folder);
    }
    const TestPath print = TestPath(folder + "/print.rtf");
    ASSERT_GT(print.size(), 255u);
    T.Text->SetPrintFilename(FilePath(print));
    T.SetDocument("{\\rtf1 long}");
    EXPECT_TRUE(T.Text->AddRtf());
    EXPECT_EQ(ReadFileBytes(print), "{\\rtf1 long}");
    T.Text->EraseTextfile();
    EXPECT_FALSE(FileExists(print));
    EXPECT_TRUE(T.BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, LTextFileTest,
                         ::testing::Values(TVariant::Converter, TVariant::Installer), ParamName);

namespace {
struct AppendCase {
    std::string old;      // the print file before
    std::string document; // the document added
    std::string expected; // the print file after
};

void PrintTo(const AppendCase& c, std::ostream* os) {
    *os << Shown(c.old) << " + " << Shown(c.document);
}
class AddRtfAppendTest : public ::testing::TestWithParam<AppendCase> {};
} // namespace

TEST_P(AddRtfAppendTest, WritesOverTheFinalBraceAndCutsBehind) {
    const AppendCase& c = GetParam();
    LTextFixture T;
    const TestPath print = T.F.Dir.File("print.rtf");
    WriteFileBytes(print, c.old);
    T.Text->SetPrintFilename(FilePath(print));
    T.SetDocument(c.document);
    EXPECT_TRUE(T.Text->AddRtf());
    EXPECT_EQ(ReadFileBytes(print), c.expected);
    EXPECT_TRUE(T.BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddRtfAppendTest,
    ::testing::Values(
        // Nothing of the old file stays behind the new final "}": line ends and padding go.
        AppendCase{"{\\rtf1{\\f0 F}One}\r\n \t" + std::string(100, '\0'), "{\\rtf1{\\f1 G}Two}",
                   "{\\rtf1{\\f0 F}One{\\f1 G}Two}"},
        AppendCase{"{\\rtf1 x}\r\n", "{\\rtf1{\\f1 G}Two}", "{\\rtf1 x{\\f1 G}Two}"},
        // A document's own line end after its final "}" goes along.
        AppendCase{"{\\rtf1 x}", "{\\rtf1{\\f1 G}Two}\n", "{\\rtf1 x{\\f1 G}Two}\n"},
        // An empty file holds no document yet: it takes the whole one.
        AppendCase{"", "{\\rtf1{\\f1 G}Two}", "{\\rtf1{\\f1 G}Two}"},
        // A document with fewer than two "{" is added whole.
        AppendCase{"{\\rtf1 A}", "{plain}", "{\\rtf1 A{plain}"},
        // The final "}" is found across the file's 16384-byte blocks.
        AppendCase{"{\\rtf1" + std::string(40000, 'p') + "}" + std::string(20000, ' '),
                   "{\\rtf1{x}}", "{\\rtf1" + std::string(40000, 'p') + "{x}}"}));

namespace {
struct SizeCase {
    int bufferSize;
    int fileSize;
    int expectedLength;
    bool tooSmall;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.fileSize << " bytes into " << c.bufferSize;
}
class LoadSizeTest : public ::testing::TestWithParam<SizeCase> {};
} // namespace

TEST_P(LoadSizeTest, LoadingStopsShortOfTheCapacity) {
    const SizeCase& c = GetParam();
    LTextFixture T;
    T.Text->SetBufferSize(c.bufferSize);
    std::string bytes(static_cast<size_t>(c.fileSize), ' ');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    bytes.replace(0, 5, "{\\rtf");
    const std::string path = T.Template("big.rtf", bytes);
    ASSERT_TRUE(T.Text->LoadTextfile("big.rtf"));
    // The document keeps exactly the bytes read.
    EXPECT_EQ(T.Doc(), bytes.substr(0, static_cast<size_t>(c.expectedLength)));
    EXPECT_EQ(T.BoxTexts(), c.tooSmall
                                ? std::vector<std::string>{"~ERROR_LTEXT_BUFFER_TOO_SMALL:" + path +
                                                           " (BufferSize " +
                                                           std::to_string(c.fileSize + 16385) + ")"}
                                : std::vector<std::string>{});
}

// The stop lies 16384 bytes below the capacity (half the capacity for small buffers); reading
// goes on in blocks of 16384 up to BufferSize - 1 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadSizeTest,
    ::testing::Values(SizeCase{100000, 83615, 83615, false}, SizeCase{100000, 83616, 83616, true},
                      SizeCase{50000, 33615, 33615, false}, SizeCase{50000, 60000, 49152, true},
                      SizeCase{5000, 2499, 2499, false}, SizeCase{5000, 2500, 2500, true},
                      SizeCase{5000, 10000, 4999, true}));
