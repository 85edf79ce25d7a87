// AddRtf never breaks a print file: what it refuses and what fails to be written leaves the
// file byte for byte as it was.
#include "LTextsFixture.h"

#include <QImage>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The line break behind the final brace matters. A first letter is written with these two bytes,
// while a letter added after it takes the place of both the brace and the break.
const std::string kLetterOne = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Letter one\\par}\r\n";
const std::string kLetterTwo = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Letter two\\par}";
const std::string kWriteError = "~ERROR_LTEXT_WRITE_RICH_TEXT_FILE";

struct RefusalCase {
    std::string label;
    std::optional<std::string> old; // the print file before; none: there is none
    // Runs once the print file's name is set and brings the component into the state that AddRtf
    // has to refuse. It may raise boxes of its own, which the test drops before the call it
    // checks.
    std::function<void(LTextFixture&)> prepare;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. A failing case then shows its label instead of a dump of bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

// A document cut on loading: a template larger than the buffer takes.
void LoadCut(LTextFixture& T) {
    // The size has to be set before the load, as the load does the cutting: the 6000 filler
    // characters alone are more than 5000.
    T.Text->SetBufferSize(5000);
    T.Template("big.rtf", "{\\rtf1{\\fonttbl{\\f0 Arial;}}" + std::string(6000, 'x') + "}");
    T.Text->LoadTextfile("big.rtf");
}

// A document with nothing wrong in it, so in the cases that use it only the print file can be the
// reason for the refusal.
void SetLetterTwo(LTextFixture& T) {
    T.SetDocument(kLetterTwo);
}

class AddRtfRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

} // namespace

// The old bytes are on disk before AddRtf sees the name, and the whole file is compared
// afterwards. Where there was no file, the refusal must not leave an empty one behind either.
TEST_P(AddRtfRefusalTest, NothingIsWritten) {
    const RefusalCase& c = GetParam();
    LTextFixture T;
    const std::string print = T.F.Dir.File("notes.txt");
    if (c.old)
        WriteFileBytes(print, *c.old);
    T.Text->SetPrintFilename(FilePath(print));
    c.prepare(T);
    // A cut load reports itself with a box. Without this the comparison below would find that
    // message next to AddRtf's own.
    T.F.Boxes.Clear();
    EXPECT_FALSE(T.Text->AddRtf());
    EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{kWriteError});
    if (c.old)
        EXPECT_EQ(ReadFileBytes(print), *c.old);
    else
        EXPECT_FALSE(std::filesystem::exists(print));
}

// The first three cases are refused for the document, the other five for what the print file
// holds. Both kinds give the same general write error, and the file is not named in it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddRtfRefusalTest,
    ::testing::Values(RefusalCase{"cut document", kLetterOne, LoadCut},
                      // An empty document changes nothing.
                      RefusalCase{"empty document", kLetterOne,
                                  [](LTextFixture& T) { T.SetDocument(""); }},
                      RefusalCase{"cut document, no print file", std::nullopt, LoadCut},
                      RefusalCase{"notes, not a print file", "my notes\nline two\n", SetLetterTwo},
                      RefusalCase{"text behind the final brace",
                                  "{\\rtf1{\\f0 F}One}" + std::string(100, 'Z'), SetLetterTwo},
                      RefusalCase{"no final brace", "{\\rtf1{\\f0 F}One", SetLetterTwo},
                      RefusalCase{"not starting as RTF", "{notes}", SetLetterTwo},
                      RefusalCase{"shorter than the RTF start", "{}", SetLetterTwo}));

// What is not RTF is refused when it is loaded, naming the file; the document before stays and
// AddRtf refuses it. A template whose group never closes is named as the fault, not the print
// file. The print file stays as it was.
TEST(AddRtf, NonRtfAndBrokenTemplatesAreNamed) {
    LTextFixture T;
    const std::string print = T.F.Dir.File("print.rtf");
    WriteFileBytes(print, kLetterOne);
    T.Text->SetPrintFilename(FilePath(print));
    // The length is given because the bytes hold zeros: built from the literal alone, the string
    // would end after the fifth byte.
    const std::string docx = std::string("PK\x03\x04\x14\0\x06\0", 8) + "[Content_Types].xml";
    // The start is checked from the very first byte. A file that ends within the opening word is
    // refused, and so is one with a single blank in front of an otherwise good group.
    for (const auto& [name, bytes] :
         std::vector<std::pair<std::string, std::string>>{{"letter.docx", docx},
                                                          {"notes.txt", "{notes} {\\b x}"},
                                                          {"empty.rtf", ""},
                                                          {"short.rtf", "{\\rt"},
                                                          {"space.rtf", " {\\rtf1 x}"}}) {
        const std::string path = T.Template(name, bytes);
        // A known document in the buffer before each load, so that the comparison after it shows
        // that the refused file did not replace any of it.
        T.SetDocument(kLetterTwo);
        EXPECT_FALSE(T.Text->LoadTextfile(name)) << name;
        EXPECT_EQ(T.Doc(), kLetterTwo);
        EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{"~ERROR_LTEXT_NOT_RTF: " + path});
        T.F.Boxes.Clear();
        // The buffer still holds a good letter, but the last load failed. If AddRtf took it, a
        // caller that ignores the result of LoadTextfile would print the letter before a second
        // time.
        EXPECT_FALSE(T.Text->AddRtf());
        EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{kWriteError});
    }
    // Two groups are opened and only the inner one is closed. The load succeeds, as the start is
    // in order; the missing brace comes up when AddRtf looks for the end of the document.
    const std::string broken = T.Template("broken.rtf", "{\\rtf1{\\f0 F}Two\\par");
    ASSERT_TRUE(T.Text->LoadTextfile("broken.rtf"));
    T.F.Boxes.Clear();
    EXPECT_FALSE(T.Text->AddRtf());
    EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{"~ERROR_LTEXT_BROKEN_TEMPLATE: " + broken});
    // Compared once at the end: it covers the five refused loads and the broken template together.
    EXPECT_EQ(ReadFileBytes(print), kLetterOne);
}

// One component goes through good, cut, whole again and good, to show that a refusal lasts only as
// long as the cut document does and leaves no gap in the print file.
TEST(AddRtf, ACutDocumentLeavesEarlierLettersAlone) {
    LTextFixture T;
    const std::string print = T.F.Dir.File("print.rtf");
    T.Text->SetPrintFilename(FilePath(print));
    T.SetDocument(kLetterOne);
    ASSERT_TRUE(T.Text->AddRtf());
    LoadCut(T);
    EXPECT_FALSE(T.Text->AddRtf());
    T.Text->SetBufferSize(100000); // loads big.rtf again, whole now
    EXPECT_TRUE(T.Text->AddRtf());
    T.SetDocument(kLetterTwo);
    EXPECT_TRUE(T.Text->AddRtf());
    // Each added document gives up its opening brace, the header words behind it and its final
    // brace, but brings its font table along. The old final brace is overwritten, so one brace at
    // the end closes all three letters.
    EXPECT_EQ(ReadFileBytes(print), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Letter one\\par" +
                                        std::string("{\\fonttbl{\\f0 Arial;}}") +
                                        std::string(6000, 'x') +
                                        "{\\fonttbl{\\f0 Arial;}}\\f0 Letter two\\par}");
    // A template that just reaches the loading limit is read whole: its document goes in.
    T.Text->SetBufferSize(5000);
    // 9 + 2490 + 1 = 2500 bytes, half the buffer size of 5000. The load succeeds and still names a
    // larger size, so this message alone does not mean that the document was cut.
    T.Template("limit.rtf", "{\\rtf1{x}" + std::string(2490, 'y') + "}");
    T.F.Boxes.Clear();
    ASSERT_TRUE(T.Text->LoadTextfile("limit.rtf"));
    EXPECT_EQ(T.BoxTexts(),
              std::vector<std::string>{"~ERROR_LTEXT_BUFFER_TOO_SMALL:" +
                                       T.F.Dir.File("limit.rtf") + " (BufferSize 18885)"});
    EXPECT_TRUE(T.Text->AddRtf());
}

// Opening a FIFO for writing normally blocks until another process opens it for reading. An AddRtf
// that did so would hang this test instead of failing it.
TEST(AddRtf, AFifoIsNotAPrintFile) {
    LTextFixture T;
    const std::string print = T.F.Dir.File("fifo.rtf");
    ASSERT_EQ(::mkfifo(print.c_str(), 0600), 0);
    T.Text->SetPrintFilename(FilePath(print));
    T.SetDocument(kLetterOne);
    // Refused without waiting for a reader.
    EXPECT_FALSE(T.Text->AddRtf());
    // Unlike the general write error of the other refusals, this message names the print file.
    EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{"~ERROR_LTEXT_RTF_FILE_IN_USE:" + print});
}

namespace {

struct FailedWriteCase {
    std::string label;
    std::optional<std::string> old;
    rlim_t room; // bytes the file may grow by before writes fail
};

void PrintTo(const FailedWriteCase& c, std::ostream* os) {
    *os << c.label;
}

class AddRtfFailedWriteTest : public ::testing::TestWithParam<FailedWriteCase> {};

} // namespace

// The write fails in a child process whose file size limit is too small (root cannot get
// around it, unlike file modes).
TEST_P(AddRtfFailedWriteTest, PrintFileStaysAsItWas) {
    const FailedWriteCase& c = GetParam();
    LTextFixture T;
    const std::string print = T.F.Dir.File("print.rtf");
    if (c.old)
        WriteFileBytes(print, *c.old);
    T.Text->SetPrintFilename(FilePath(print));
    // More than 50000 bytes, above the largest room of the cases (20000), so the write runs into
    // the limit in each of them.
    const std::string document =
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}" + std::string(50000, 'w') + "\\par}";
    T.SetDocument(document);

    // The limit holds for the process that sets it, so only the child is bound by it. The child
    // works on a copy of the component; its box does not show up in the parent, which can
    // therefore expect no boxes at the end.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with an error that AddRtf can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit counts from the start of the file, not from where writing begins. The long
        // print file has 43016 bytes, so its limit is 63016; with its final brace at offset 40013,
        // an added document gets 23003 bytes in, over the old tail and beyond, before the write
        // fails.
        const rlim_t limit = (c.old ? c.old->size() : 0) + c.room;
        const rlimit size{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            ::_exit(2);
        const bool added = T.Text->AddRtf();
        // A failed EXPECT in the child would be lost to the parent, so the verdict travels as the
        // exit code: 0 as wanted, 1 for a wrong result or box, 2 if the limit could not be set.
        // _exit skips destructors and exit handlers, which belong to the parent and must not run
        // twice.
        const auto& boxes = T.F.Boxes.Boxes();
        ::_exit(!added && boxes.size() == 1 && boxes[0].Text == kWriteError ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself; one killed by a signal
    // stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "AddRtf did not report the failed write";
    // An empty file that was there must still be there and be empty, which is not the same as
    // having none.
    if (c.old)
        EXPECT_EQ(ReadFileBytes(print), *c.old);
    else
        EXPECT_FALSE(std::filesystem::exists(print));

    // Without the limit the document goes in.
    EXPECT_TRUE(T.Text->AddRtf());
    EXPECT_TRUE(T.BoxTexts().empty());
}

// A room of 0 sets the limit to the old size: the bytes of the old end can still be overwritten,
// but none can be added. The empty print file later takes a document just as a missing one does.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddRtfFailedWriteTest,
    ::testing::Values(FailedWriteCase{"no print file", std::nullopt, 1000},
                      FailedWriteCase{"empty print file", "", 1000},
                      FailedWriteCase{"one letter", kLetterOne, 1000},
                      FailedWriteCase{"not a byte more", kLetterOne, 0},
                      // Blanks behind the final brace are written over first, then restored.
                      FailedWriteCase{"long print file",
                                      "{\\rtf1{\\f0 F}" + std::string(40000, 'p') + "}" +
                                          std::string(3000, ' ') + "\r\n",
                                      20000}));

TEST(AddRtf, TextBehindTheDocumentsGroupIsLeftOutAsReadersDo) {
    LTextFixture T;
    const std::string print = T.F.Dir.File("print.rtf");
    T.Text->SetPrintFilename(print);
    // The escaped braces do not count as groups. The double backslash is a character of its own,
    // so the brace right behind it is a real one and closes the document; what follows is dropped.
    T.SetDocument("{\\rtf1{\\f0 F}One \\{x\\} \\\\}\r\nnot RTF } {at all");
    ASSERT_TRUE(T.Text->AddRtf());
    // Of the five braces the first three are the data announced by \bin3, the fourth closes the
    // inner group and the fifth the document. Counting braces without regard to \bin would end the
    // document too early.
    T.SetDocument("{\\rtf1{\\f0 F}Two{\\*\\x\\bin3 }}}}}");
    ASSERT_TRUE(T.Text->AddRtf());
    EXPECT_EQ(ReadFileBytes(print),
              "{\\rtf1{\\f0 F}One \\{x\\} \\\\{\\f0 F}Two{\\*\\x\\bin3 }}}}}");
    EXPECT_TRUE(T.BoxTexts().empty());
}

TEST(AddRtf, RefusedAfterAFailedLoadAndForAnEmptyDocument) {
    LTextFixture T;
    const std::string print = T.F.Dir.File("print.rtf");
    T.Text->SetPrintFilename(print);
    // Nothing has been loaded or set yet, so there is no document to add and no print file may
    // come into being.
    EXPECT_FALSE(T.Text->AddRtf());
    EXPECT_FALSE(std::filesystem::exists(print));
    T.Template("one.rtf", kLetterOne);
    ASSERT_TRUE(T.Text->LoadTextfile("one.rtf"));
    EXPECT_TRUE(T.Text->AddRtf());
    // The letter of before is still in the buffer, but it is not the one asked for.
    EXPECT_FALSE(T.Text->LoadTextfile("missing.rtf"));
    T.F.Boxes.Clear();
    EXPECT_FALSE(T.Text->AddRtf());
    EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{kWriteError});
    // The letter is in the file once: the refused call did not add the buffer's old text again.
    EXPECT_EQ(ReadFileBytes(print), kLetterOne);
    // A load that succeeds lifts the refusal; nothing else has to be reset.
    ASSERT_TRUE(T.Text->LoadTextfile("one.rtf"));
    EXPECT_TRUE(T.Text->AddRtf());
}

TEST(AddRtf, EachDocumentOnANewPageWhenAsked) {
    LTextFixture T;
    EXPECT_FALSE(T.Text->NewPagePerDocument());
    const std::string plain = T.F.Dir.File("plain.rtf");
    const std::string paged = T.F.Dir.File("paged.rtf");
    // The same component writes both files, so the print file and the setting can change between
    // documents, and each AddRtf goes by what is set at that time.
    for (const auto& [print, newPage] : {std::pair{plain, false}, std::pair{paged, true}}) {
        T.Text->SetPrintFilename(print);
        T.Text->SetNewPagePerDocument(newPage);
        for (const auto& letter : {kLetterOne, kLetterTwo, kLetterTwo}) {
            T.SetDocument(letter);
            ASSERT_TRUE(T.Text->AddRtf());
        }
    }
    const std::string body = "{\\fonttbl{\\f0 Arial;}}\\f0 Letter two\\par";
    const std::string first = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Letter one\\par";
    // Three letters get two breaks, as the break stands in front of an added document. The first
    // letter has none, and no empty page follows the last.
    EXPECT_EQ(ReadFileBytes(plain), first + body + body + "}");
    EXPECT_EQ(ReadFileBytes(paged),
              first + "\\sect\\sbkpage " + body + "\\sect\\sbkpage " + body + "}");
}

namespace {

struct AppendCase {
    std::string label;
    std::string first;    // the print file's first document
    std::string appended; // the document added after it
    bool newPage;
    // Includes the section break for a new page, but not the closing brace, which the test puts
    // behind it.
    std::string body; // what the print file gets for it
};

void PrintTo(const AppendCase& c, std::ostream* os) {
    *os << c.label;
}

class AppendedBodyTest : public ::testing::TestWithParam<AppendCase> {};

} // namespace

// A document keeps its words in a print file begun in another code page, and its own section
// settings do not take the new page away.
TEST_P(AppendedBodyTest, PrintFileTakesTheDocumentAsItReads) {
    const AppendCase& c = GetParam();
    LTextFixture T;
    const std::string print = T.F.Dir.File("print.rtf");
    T.Text->SetPrintFilename(print);
    // The \sect\sbkpage in front of the added document would be undone by a \sectd\sbknone in that
    // document's first section. The last case therefore expects \sbkpage there, while the second
    // section keeps its \sbknone.
    T.Text->SetNewPagePerDocument(c.newPage);
    T.SetDocument(c.first);
    ASSERT_TRUE(T.Text->AddRtf());
    T.SetDocument(c.appended);
    ASSERT_TRUE(T.Text->AddRtf());
    // Only the last byte of the first document is taken off, so a case's first document has to end
    // in its final brace with nothing behind it.
    EXPECT_EQ(ReadFileBytes(print), c.first.substr(0, c.first.size() - 1) + c.body + "}");
    EXPECT_TRUE(T.BoxTexts().empty());
}

const std::string k1252 = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}M\\'fcller}";
// Left open on purpose: the case that uses it adds the text and the final brace.
const std::string k1251 = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}";

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendedBodyTest,
    ::testing::Values(
        AppendCase{"same code page: bytes kept", k1252, k1252, false,
                   "{\\fonttbl{\\f0 Arial;}}M\\'fcller"},
        AppendCase{"1251 after 1252", k1252,
                   k1251 + "\\f0 \\'d0\\'f3\\'f1\\'f1\\'ea\\'e8\\'e9 \\u1046\\'c6}", false,
                   "{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 "
                   "\\u1056?\\u1091?\\u1089?\\u1089?\\u1082?\\u1080?\\u1081? \\u1046\\'c6"},
        AppendCase{"raw bytes, uc2 and a symbol font", k1252,
                   "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 X;}{\\f1\\fcharset2 Symbol;}}"
                   "\\f0 {\\uc2 \xc4}\\f1 \\'b7}",
                   false,
                   "{\\fonttbl{\\f0 X;}{\\f1\\fcharset2 Symbol;}}\\f0 {\\uc2 \\u1044??}\\f1 \\'b7"},
        AppendCase{"a Chinese pair", k1252,
                   "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 "
                   "\\'c4\\'e3\\'ba\\'c3\\bin2 \\'}",
                   false,
                   "{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 \\u20320?\\u22909?\\bin2 \\'"},
        AppendCase{
            "new page: the first section's continuous break goes", k1252,
            "{\\rtf1{\\fonttbl{\\f0 A;}}\\sectd\\sbknone A\\sect\\sectd\\sbknone B}", true,
            "\\sect\\sbkpage {\\fonttbl{\\f0 A;}}\\sectd\\sbkpage A\\sect\\sectd\\sbknone B"}));

TEST(BufferSize, TheMessageNamesTheSizeThatIsNeeded) {
    LTextFixture T;
    T.Text->SetBufferSize(5000);
    const std::string file = T.Template("big.rtf", "{\\rtf1{\\fonttbl{\\f0 Arial;}}<_P> " +
                                                       std::string(6000, 'x') + "}");
    T.Text->LoadTextfile("big.rtf");
    const std::string prefix = "~ERROR_LTEXT_BUFFER_TOO_SMALL:" + file + " (BufferSize ";
    auto boxes = T.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(boxes[0].rfind(prefix, 0), 0u) << boxes[0];
    // stoi stops at the closing bracket. The size is used exactly as named, so a number even
    // slightly too small would bring the message back.
    const int needed = std::stoi(boxes[0].substr(prefix.size()));
    T.F.Boxes.Clear();
    // Setting the size loads the template again, which is why the marker behind the cut shows up
    // without another LoadTextfile.
    T.Text->SetBufferSize(needed);
    EXPECT_TRUE(T.BoxTexts().empty());
    EXPECT_EQ(T.Text->UnfilledMarkers(), std::vector<std::string>{"_P"});

    // A picture larger than the room left: the size named takes it.
    QImage picture(120, 80, QImage::Format_RGB888);
    picture.fill(Qt::red);
    T.Text->PutPicture("p", &picture, 100, 100);
    boxes = T.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(boxes[0].rfind(prefix, 0), 0u) << boxes[0];
    T.F.Boxes.Clear();
    // The size from the second message has to hold the template and the picture together; the
    // picture is then put again, as the first call did not fit.
    T.Text->SetBufferSize(std::stoi(boxes[0].substr(prefix.size())));
    T.Text->PutPicture("p", &picture, 100, 100);
    EXPECT_TRUE(T.BoxTexts().empty());
    EXPECT_TRUE(T.Text->UnfilledMarkers().empty());
}

namespace {

// The search path for the test's length, then the one before.
class SearchPath {
public:
    // The old value is copied before setenv runs, since setenv may make the pointer from getenv
    // invalid.
    explicit SearchPath(const std::string& path)
        : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", path.c_str(), 1);
    }
    ~SearchPath() { ::setenv("PATH", old_.c_str(), 1); }
    // A copy would put the old path back when it goes, while the other object still needs its own.
    SearchPath(const SearchPath&) = delete;
    SearchPath& operator=(const SearchPath&) = delete;

private:
    std::string old_;
};

struct PdfCase {
    std::string label;
    std::string office; // the script standing in for LibreOffice; empty: none installed
    std::string target; // file name of the PDF, in the test's folder
    bool made;
    std::string notice; // the box's key; the target named behind ": " unless lnNoOffice
};

void PrintTo(const PdfCase& c, std::ostream* os) {
    *os << c.label;
}

class PrintFileToPdfTest : public ::testing::TestWithParam<PdfCase> {};

// Takes the argument behind --outdir as the folder and writes print.pdf there, as LibreOffice
// names its result after the input. The test's print file therefore has to be called print.rtf.
// The script gets by with what the shell has built in, because the search path holds nothing but
// the test's own folder.
const std::string kFakeOffice =
    "#!/bin/sh\n"
    "while [ $# -gt 0 ]; do [ \"$1\" = --outdir ] && out=$2; shift; done\n"
    "printf '%%PDF-1.4 fake' > \"$out/print.pdf\"\n";

} // namespace

// Without LibreOffice a clear message; what LibreOffice did not make, or what cannot be written,
// is named with the PDF, and a PDF that was there stays as it was.
TEST_P(PrintFileToPdfTest, MadeOrNamed) {
    const PdfCase& c = GetParam();
    LTextFixture T;
    const std::string bin = T.F.Dir.File("bin");
    std::filesystem::create_directory(bin);
    if (!c.office.empty()) {
        WriteFileBytes(bin + "/soffice", c.office);
        ::chmod((bin + "/soffice").c_str(), 0755);
    }
    // From here to the end of the test programs are looked up in this folder alone, so an
    // installed LibreOffice on the usual path cannot answer for the fake one.
    const SearchPath path(bin);
    const std::string print = T.F.Dir.File("print.rtf");
    T.Text->SetPrintFilename(FilePath(print));
    T.SetDocument(kLetterOne);
    ASSERT_TRUE(T.Text->AddRtf());
    const std::string pdf = T.F.Dir.File(c.target);
    // An old PDF is put in place wherever its folder exists: success has to replace it and failure
    // has to leave it. In the case of the missing folder there is nothing to compare.
    if (std::filesystem::exists(std::filesystem::path(pdf).parent_path()))
        WriteFileBytes(pdf, "old");
    EXPECT_EQ(T.Text->PrintFileToPdf(FilePath(pdf)), c.made);
    if (c.made) {
        EXPECT_EQ(ReadFileBytes(pdf), "%PDF-1.4 fake");
        EXPECT_TRUE(T.BoxTexts().empty());
    } else {
        EXPECT_EQ(T.BoxTexts(), std::vector<std::string>{c.notice == "~ERROR_LTEXT_NO_OFFICE"
                                                             ? c.notice
                                                             : c.notice + ": " + pdf});
        if (std::filesystem::exists(std::filesystem::path(pdf).parent_path())) {
            EXPECT_EQ(ReadFileBytes(pdf), "old");
        }
    }
    EXPECT_EQ(ReadFileBytes(print), kLetterOne);
}

// One fake office ends with success and leaves a file that is not a PDF, so neither the exit code
// nor the file's presence is enough. The name of the made PDF is split before the d, which would
// otherwise be read as a further digit of \xB3.
INSTANTIATE_TEST_SUITE_P(Cases, PrintFileToPdfTest,
                         ::testing::Values(PdfCase{"no office", "", "out.pdf", false,
                                                   "~ERROR_LTEXT_NO_OFFICE"},
                                           PdfCase{"made", kFakeOffice,
                                                   "\xC5\x81\xC3\xB3"
                                                   "d\xC5\xBA.pdf",
                                                   true, ""},
                                           PdfCase{"office fails", "#!/bin/sh\nexit 1\n", "out.pdf",
                                                   false, "~ERROR_LTEXT_PDF"},
                                           PdfCase{"no PDF but text",
                                                   "#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = "
                                                   "--outdir ] && out=$2; shift; done\n"
                                                   "echo garbage > \"$out/print.pdf\"\n",
                                                   "out.pdf", false, "~ERROR_LTEXT_PDF"},
                                           PdfCase{"folder missing", kFakeOffice, "missing/out.pdf",
                                                   false, "~ERROR_LTEXT_PDF"}));
