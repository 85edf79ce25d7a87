#include "LngTool.h"
#include "CodePage.h"
#include "LTrans.h"
#include "Languages.h"
#include "LngCheck.h"
#include "LngEntries.h"
#include "LngProblemLines.h"
#include "PoFile.h"
#include "ShippedLanguages.h"
#include "TempDir.h"
#include "TsFile.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

namespace {
TStringList linesOf(std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* l : lines)
        list.Add(l);
    return list;
}
} // namespace

// Each kind of problem line: the check finds exactly its kinds, and "check" prints them.
class LngToolProblems : public testing::TestWithParam<LngProblemLine> {};

TEST_P(LngToolProblems, CheckFindsTheLinesKinds) {
    const LngProblemLine& row = GetParam();
    const auto problems = CheckLanguageLines({"~OK=OK", row.Line});
    std::vector<TLngProblemKind> found;
    for (const auto& p : problems) {
        EXPECT_EQ(p.Line, 2);
        found.push_back(p.Kind);
    }
    EXPECT_EQ(found, row.Kinds);
    // The tool on a file: a CP1252 source, or UTF-8 given as such when CP1252 cannot hold it.
    TempDir dir;
    const bool utf8 = FirstCharacterNotInCodePage(row.Line).Column > 0;
    dir.Write("src", "~OK=OK\r\n" + (utf8 ? row.Line : Utf8ToAnsi(row.Line)) + "\r\n");
    std::vector<std::string> args = {"check", "--plain", dir.File("src")};
    if (utf8)
        args.push_back("--from-utf8");
    testing::internal::CaptureStdout();
    const int code = RunLngTool(args);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, row.Kinds.empty() ? 0 : 1);
    for (const auto& p : problems)
        EXPECT_NE(out.find(":2: " + LngProblemDescription(p) + ": "), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), static_cast<long>(problems.size())) << out;
}

INSTANTIATE_TEST_SUITE_P(LngTool, LngToolProblems, testing::ValuesIn(LngProblemLines()),
                         [](const auto& row) {
                             std::string name = row.param.Name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(LngTool, CheckDescribesDuplicatesAndForeignCharacters) {
    const auto problems = CheckLanguageLines({"~OK=OK", "~X=y", "~ok=z", "~PL=a\xC5\x82"});
    ASSERT_EQ(problems.size(), size_t(2));
    EXPECT_EQ(LngProblemDescription(problems[0]), "duplicate key (first in line 1)");
    EXPECT_EQ(LngProblemDescription(problems[1]),
              "character U+0142 '\xC5\x82' in column 6 is not in code page 1252");
    // Blank lines are untranslated lines in a language file; a source's comments are skipped.
    EXPECT_EQ(CheckLanguageLines({"", "# c"}).size(), size_t(4));
    TLngCheckOptions source;
    source.SkipComments = true;
    EXPECT_TRUE(CheckLanguageLines({"", "# comment", "  ", "~OK=OK"}, source).empty());
}

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};
ToolRun run(const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = RunLngTool(args);
    std::string out = testing::internal::GetCapturedStdout();
    return {code, out, testing::internal::GetCapturedStderr()};
}

// What "check" says about files that are no language file of ours.
TEST(LngTool, CheckReportsFilesItCannotTrust) {
    TempDir dir;
    dir.Write("empty", "");
    dir.Write("utf8", "# Quelle\r\n~OK=W\xC3\xA4hlen\r\n");
    dir.Write("binary", std::string("A=\x01\x02\x1B[31m\0\r\n", 12));
    dir.Write("source", "# comment\r\n\r\n~OK=Gut\r\n");
    ToolRun r = run({"check", dir.File("empty")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("the file is empty"), std::string::npos);
    r = run({"check", "--plain", dir.File("utf8")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("utf8:2: the text is UTF-8"), std::string::npos) << r.out;
    EXPECT_EQ(run({"check", dir.File("utf8"), "--from-utf8", "--plain"}).code, 0);
    r = run({"check", "--plain", dir.File("binary")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.find('\x1B'), std::string::npos);
    EXPECT_NE(r.out.find(": A=\\x01\\x02\\x1B[31m\\x00\n"), std::string::npos) << r.out;
    EXPECT_EQ(run({"check", "--plain", dir.File("source")}).code, 0);
    EXPECT_EQ(run({"check", dir.File("source"), "--plain"}).code, 0);
    r = run({"check", dir.File("source"), "--bogus"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("unknown option --bogus"), std::string::npos);
}

// UTF-8 sources are refused, or converted when said so; what CP1252 lacks is never a "?".
TEST(LngTool, Utf8SourcesAreConvertedOnlyWhenSaidSo) {
    TempDir dir;
    dir.Write("de.txt", "~OK=W\xC3\xA4hlen\r\n");
    dir.Write("pl.txt", "~OK=ok\r\n~PL=\xC5\x81\r\n");
    ToolRun r = run({"join", "-o", dir.File("out"), dir.File("de.txt")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("--from-utf8"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out").c_str()));
    ASSERT_EQ(
        run({"join", "--from-utf8", "-o", dir.File("out"), "--plain", dir.File("de.txt")}).code, 0);
    EXPECT_EQ(dir.Read("out"), "~OK=W\xE4hlen\r\n");
    r = run({"scramble", dir.File("pl.txt"), dir.File("pl.049"), "--from-utf8"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("pl.txt:2: character U+0141"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("pl.049").c_str()));
    // CP1252 said to be UTF-8: named with its line, not read as "?".
    dir.Write("latin.txt", "~OK=ok\r\n~DE=W\xE4hlen\r\n");
    r = run({"check", "--from-utf8", "--plain", dir.File("latin.txt")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("latin.txt:2: not valid UTF-8"), std::string::npos) << r.out;
}

TEST(LngTool, JoinDropsCommentsAndScramblesAndRoundTripsThroughFiles) {
    TempDir dir;
    dir.Write("a.049", "# comment\r\n~OK=Gut\r\n\r\n");
    dir.Write("b.049", "~FILE=&Datei \xFC\n");
    ASSERT_EQ(RunLngTool({"join", "-o", dir.File("out.049"), dir.File("a.049"), dir.File("b.049")}),
              0);
    EXPECT_EQ(dir.Read("out.049"),
              ScrambleLine("~OK=Gut") + "\r\n" + ScrambleLine("~FILE=&Datei \xFC") + "\r\n");
    ASSERT_EQ(RunLngTool({"descramble", dir.File("out.049"), dir.File("plain")}), 0);
    EXPECT_EQ(dir.Read("plain"), "~OK=Gut\r\n~FILE=&Datei \xFC\r\n");
    ASSERT_EQ(RunLngTool({"scramble", dir.File("plain"), dir.File("again")}), 0);
    EXPECT_EQ(dir.Read("again"), dir.Read("out.049"));
    EXPECT_EQ(RunLngTool({"check", dir.File("out.049")}), 0);
    EXPECT_EQ(RunLngTool({"check", dir.File("plain"), "--plain"}), 0);
    dir.Write("bad", "~X=\r\n");
    EXPECT_EQ(run({"check", dir.File("bad"), "--plain"}).code, 1);
    EXPECT_EQ(run({"check", dir.File("missing")}).code, 2);
    EXPECT_EQ(run({"bogus"}).code, 2);
}

TEST(LngTool, DiffFindsKeysOfOnlyOneLanguage) {
    const TStringList de = linesOf({"~OK=Gut", "~FILE=Datei", "~ONLY_DE=x"});
    const TStringList en = linesOf({"~ok=Fine", "~FILE=File", "~ONLY_EN=y"});
    EXPECT_EQ(KeysMissingIn(de, en), std::vector<std::string>{"~ONLY_DE"});
    EXPECT_EQ(KeysMissingIn(en, de), std::vector<std::string>{"~ONLY_EN"});
    // The same on whole texts, as diff reads code page 1252 files: each key once, first line's
    // form, German upper case, blank and "="-less lines as keys of their own.
    const std::string a = "~OK=Gut\r\n ~\xE4nd = x\r\n~ONLY=1\r\n~only=2\r\n\r\nNOEQ\r\n";
    const std::string b = "~ok=Fine\n~\xC4ND=y\n~OTHER=z";
    EXPECT_EQ(KeysMissingInText(a, b), (std::vector<std::string>{"~ONLY", "", "NOEQ"}));
    EXPECT_EQ(KeysMissingInText(b, a), std::vector<std::string>{"~OTHER"});
    TStringList la, lb;
    la.SetText(a);
    lb.SetText(b);
    EXPECT_EQ(KeysMissingIn(la, lb), KeysMissingInText(a, b));
    EXPECT_EQ(KeysMissingIn(lb, la), KeysMissingInText(b, a));
}

// File names as Linux has them, absolute and relative to the current folder: the bytes given
// are the file, never a converted form (an "ä" once came out as "Ã¤").
class LngToolNames : public testing::TestWithParam<const char*> {};

TEST_P(LngToolNames, ReadAndWriteTheNamedFiles) {
    TempDir dir;
    const std::string name = GetParam();
    dir.Write(name + ".txt", "~OK=Gut\r\n");
    ASSERT_EQ(RunLngTool({"scramble", dir.File(name + ".txt"), dir.File(name + ".049")}), 0);
    EXPECT_EQ(dir.Read(name + ".049"), ScrambleLine("~OK=Gut") + "\r\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const int relative = RunLngTool({"descramble", name + ".049", "copy " + name});
    std::filesystem::current_path(before);
    ASSERT_EQ(relative, 0);
    EXPECT_EQ(dir.Read("copy " + name), "~OK=Gut\r\n");
    EXPECT_EQ(RunLngTool({"check", dir.File(name + ".049")}), 0);
}

INSTANTIATE_TEST_SUITE_P(LngTool, LngToolNames,
                         testing::Values("plain",
                                         "\xC3\x9C"
                                         "bersetzung",
                                         "Ausgabe-\xC3\xA4", "\xC5\x81\xC3\xB3\x64\xC5\xBA",
                                         "\xD0\x94\xD0\xBE\xD0\xBC", "\xE6\x97\xA5\xE6\x9C\xAC",
                                         "M\xFCller", "a b, \"c\""));

// A translator's work coming back: strings wrapped as Poedit writes them, a fuzzy mark removed,
// an untranslated entry filled; a character code page 1252 lacks is named with its entry and
// nothing is written.
TEST(LngTool, ImportTakesTranslationsAndRefusesForeignCharacters) {
    TempDir dir;
    dir.Write("de.049", ScrambleLine("~OK=OK") + "\r\n" + ScrambleLine("~A=") + "\r\n" +
                            ScrambleLine("~B=~B") + "\r\n");
    dir.Write("en.044", ScrambleLine("~A=Apple") + "\r\n");
    ASSERT_EQ(run({"export-po", dir.File("de.049"), "-o", dir.File("x.po"), "--reference",
                   dir.File("en.044")})
                  .code,
              0);
    std::string po = dir.Read("x.po");
    EXPECT_NE(po.find("msgctxt \"~A\"\nmsgid \"Apple\"\nmsgstr \"\"\n"), std::string::npos) << po;
    EXPECT_NE(po.find("#, fuzzy\nmsgctxt \"~B\"\nmsgid \"~B\"\nmsgstr \"~B\"\n"),
              std::string::npos);
    EXPECT_NE(po.find("\"Language: de\\n\""), std::string::npos);
    const auto replace = [&po](const std::string& from, const std::string& to) {
        const auto at = po.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        po.replace(at, from.size(), to);
    };
    replace("msgid \"Apple\"\nmsgstr \"\"",
            "msgid \"Apple\"\nmsgstr \"\"\n\"Ap\"\n\"fel \\303\\244\"");
    replace("#, fuzzy\nmsgctxt \"~B\"\nmsgid \"~B\"\nmsgstr \"~B\"",
            "msgctxt \"~B\"\nmsgid \"~B\"\nmsgstr \"Birne\"");
    dir.Write("y.po", po);
    ASSERT_EQ(run({"import-po", dir.File("y.po"), "-o", dir.File("plain"), "--plain"}).code, 0);
    EXPECT_EQ(dir.Read("plain"), "~OK=OK\r\n~A=Apfel \xE4\r\n~B=Birne\r\n");
    replace("msgstr \"Birne\"", "msgstr \"Gruszka \xC5\x82\"");
    dir.Write("z.po", po);
    const ToolRun r = run({"import-po", dir.File("z.po"), "-o", dir.File("out")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(
        r.err.find("entry 3 (key \"~B\"): character U+0142 '\xC5\x82' is not in code page 1252"),
        std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out").c_str()));
    // The same in Qt Linguist's format.
    ASSERT_EQ(run({"export-ts", dir.File("de.049"), "-o", dir.File("x.ts")}).code, 0);
    std::string ts = dir.Read("x.ts");
    const std::string unfinished = "<translation type=\"unfinished\"></translation>";
    const auto at = ts.find(unfinished);
    ASSERT_NE(at, std::string::npos) << ts;
    ts.replace(at, unfinished.size(), "<translation>\xE4\xB8\xAD</translation>");
    dir.Write("y.ts", ts);
    const ToolRun t = run({"import-ts", dir.File("y.ts"), "-o", dir.File("out")});
    EXPECT_EQ(t.code, 1);
    EXPECT_NE(t.err.find("entry 2 (key \"~A\"): character U+4E2D"), std::string::npos) << t.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out").c_str()));
    // A PO file that is none of ours is refused with its line.
    dir.Write("bad.po", "msgid \"x\"\nmsgstr \"y\"\n");
    EXPECT_NE(
        run({"import-po", dir.File("bad.po"), "-o", dir.File("out")}).err.find("without msgctxt"),
        std::string::npos);
    dir.Write("bad.ts", "<TS><context><message><source>x</source>");
    EXPECT_EQ(run({"import-ts", dir.File("bad.ts"), "-o", dir.File("out")}).code, 1);
}

// Every line of a file with each problem kind comes back byte for byte from both formats.
class LngToolRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(LngToolRoundTrip, ExportThenImportGivesTheSameBytes) {
    TempDir dir;
    std::string text = ScrambleLine("~OK=OK") + "\r\n";
    for (const auto& row : LngProblemLines())
        if (FirstCharacterNotInCodePage(row.Line).Column == 0)
            text += ScrambleLine(Utf8ToAnsi(row.Line)) + "\r\n";
    text += "\r\n" +
            ScrambleLine("~CTL=a\x01"
                         "b\tc\x7F \"q\" \\ <&>") +
            "\r\n" + ScrambleLine("~A=") + "\r\n";
    // Keys with "|" that are not lconvert's "context|key".
    for (const char* line : {"a|b=c", "~|x=y", "~~K|z=w", "|=v"})
        text += ScrambleLine(line) + "\r\n";
    // Every byte a line can hold, in the value and in the key.
    std::string all;
    for (int c = 0; c < 256; ++c)
        if (c != '\r' && c != '\n' && c != '=')
            all += static_cast<char>(c);
    text += ScrambleLine("~ALL" + all + "=" + all + "=") + "\r\n";
    dir.Write("lang.049", text);
    const std::string format = GetParam();
    ASSERT_EQ(run({"export-" + format, dir.File("lang.049"), "-o", dir.File("x")}).code, 0);
    ASSERT_EQ(run({"import-" + format, dir.File("x"), "-o", dir.File("back")}).code, 0);
    EXPECT_EQ(dir.Read("back"), text);
}

INSTANTIATE_TEST_SUITE_P(LngTool, LngToolRoundTrip, testing::Values("po", "ts"));

// What other tools write, imported: the language file each row must give, or the refusal it
// must print (and then nothing is written). "earlier" is the file the import replaces.
struct ImportRow {
    const char* Name;
    const char* Format;
    std::string Input;
    std::string Earlier;  // plain lines of the -o file, or empty: none
    std::string Expected; // plain lines written, or empty: refused
    std::string Message;  // part of what the tool prints on standard error
};

namespace {
const std::string kHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
std::string poEntry(const std::string& key, const std::string& id, const std::string& str,
                    const std::string& before = "") {
    return before + "msgctxt \"" + key + "\"\nmsgid \"" + id + "\"\nmsgstr \"" + str + "\"\n\n";
}
std::string tsFile(const std::string& messages) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" "
           "language=\"fr\">\n<context>\n    <name>x</name>\n" +
           messages + "</context>\n</TS>\n";
}
std::string tsMessage(const std::string& key, const std::string& translation,
                      const std::string& type = "", const std::string& numerus = "") {
    return "    <message" + numerus + ">\n        <source>" + key + "</source>\n        <comment>" +
           key + "</comment>\n        <translation" +
           (type.empty() ? "" : " type=\"" + type + "\"") + ">" + translation +
           "</translation>\n    </message>\n";
}
} // namespace

std::vector<ImportRow> ImportRows() {
    const std::string a = poEntry("~A", "Apple", "Pomme");
    const std::string b = poEntry("~B", "Pear", "Poire");
    return {
        {"po_obsolete_in_the_middle", "po",
         kHeader + a + "#~ msgctxt \"~OLD\"\n#~ msgid \"Old\"\n#~ msgstr \"Vieux\"\n\n" + b, "",
         "~A=Pomme\r\n~B=Poire\r\n", ""},
        {"po_obsolete_first_and_last_without_blank_lines", "po",
         kHeader + "#~ msgctxt \"~OLD\"\n#~ msgid \"Old\"\n#~ msgstr \"\"\n#~ \"Vieux\"\n" +
             "msgctxt \"~A\"\nmsgid \"Apple\"\nmsgstr \"Pomme\"\n#~ msgid \"Gone\"\n#~ msgstr "
             "\"Parti\"\n",
         "", "~A=Pomme\r\n", ""},
        {"po_fuzzy_keeps_the_earlier_translation", "po",
         kHeader + a + poEntry("~B", "Pear", "Poirier", "#, fuzzy\n#| msgid \"Pears\"\n"),
         "~B=Poire\r\n", "~A=Pomme\r\n~B=Poire\r\n",
         "1 fuzzy or unfinished entries not taken as translations:\n  "},
        {"po_fuzzy_without_an_earlier_file_stays_untranslated", "po",
         kHeader + poEntry("~B", "Pear", "Poirier", "#, c-format, fuzzy\n"), "", "~B=\r\n",
         "entry 1 (key \"~B\"): fuzzy \"Poirier\", left untranslated"},
        {"po_fuzzy_key_as_value_is_no_guess", "po",
         kHeader + poEntry("~B", "~B", "~B", "#, fuzzy\n"), "", "~B=~B\r\n", ""},
        {"ts_unfinished_keeps_the_earlier_translation", "ts",
         tsFile(tsMessage("~A", "Pomme") + tsMessage("~B", "Poirier", "unfinished")),
         "~A=Ancienne\r\n~B=Poire\r\n", "~A=Pomme\r\n~B=Poire\r\n",
         "(key \"~B\"): unfinished \"Poirier\", kept \"Poire\""},
        {"ts_unfinished_empty_is_untranslated", "ts",
         tsFile(tsMessage("~A", "", "unfinished") + tsMessage("~OLD", "x", "vanished")), "",
         "~A=\r\n", ""},
        {"po_lconvert_qt_context", "po",
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; "
         "charset=UTF-8\\n\"\n\"X-Qt-Contexts: "
         "true\\n\"\n\n" +
             poEntry("f.049|~~A~|B~~C", "~A|B~C", "x|y") + poEntry("f.049|~~NEW", "~NEW", "&Neu"),
         "", "~A|B~C=x|y\r\n~NEW=&Neu\r\n", ""},
        // msgmerge of lconvert's PO against the tool's template: the template's plain keys
        // under lconvert's header.
        {"po_plain_key_under_the_qt_header", "po",
         "msgid \"\"\nmsgstr \"\"\n\"X-Qt-Contexts: true\\n\"\n\n" + poEntry("~A", "Apple", "P") +
             poEntry("~B|C", "Pear", "Q"),
         "", "~A=P\r\n~B|C=Q\r\n", ""},
        {"po_lconvert_qt_context_without_key", "po",
         "msgid \"\"\nmsgstr \"\"\n\"X-Qt-Contexts: true\\n\"\n\n" + poEntry("f.049", "Apple", "P"),
         "", "", "(key \"f.049\"): a Qt context without \"|key\""},
        // lconvert's form whose header a tool dropped: recovered, never a key with "|".
        {"po_qt_context_without_its_header_is_recovered", "po",
         kHeader + poEntry("f.049|~~A", "Apple", "Pomme"), "", "~A=Pomme\r\n",
         "entry 1 (key \"~A\"): lconvert's context \"f.049|~~A\" read as its key"},
        {"po_context_with_a_bar_without_header_is_refused", "po",
         kHeader + poEntry("f.049|A", "Apple", "Pomme"), "", "",
         "(key \"f.049|A\"): a context with \"|\" but without the header"},
        // Nothing that is no final translation replaces one the file holds.
        {"po_empty_entries_of_a_template_keep_the_translations", "po",
         kHeader + poEntry("~A", "Apple", "") + poEntry("~B", "Pear", "") +
             poEntry("~C", "Cherry", ""),
         "~A=Pomme\r\n~B=~B\r\n", "~A=Pomme\r\n~B=\r\n~C=\r\n",
         "1 untranslated entries (empty or the key) left the translation of "},
        {"po_fuzzy_key_as_value_keeps_the_translation", "po",
         kHeader + poEntry("~B", "~B", "~B", "#, fuzzy\n"), "~B=Poire\r\n", "~B=Poire\r\n",
         "entry 1 (key \"~B\"): fuzzy \"~B\", kept \"Poire\""},
        {"ts_unfinished_empty_and_key_keep_the_translation", "ts",
         tsFile(tsMessage("~A", "", "unfinished") + tsMessage("~B", "~B") +
                tsMessage("~C", "Cerise")),
         "~A=Pomme\r\n~B=Poire\r\n~C=\r\n", "~A=Pomme\r\n~B=Poire\r\n~C=Cerise\r\n",
         "2 untranslated entries"},
        // Retired entries write no line; a line of the file they would drop is named or kept.
        {"ts_vanished_and_obsolete_are_named", "ts",
         tsFile(tsMessage("~A", "Pomme") + tsMessage("~OLD", "Vieux", "vanished") +
                tsMessage("~OLDER", "x", "obsolete") + tsMessage("~GONE", "y", "vanished")),
         "~OLD=Vieux\r\n~A=Pomme\r\n~OLDER=Plus vieux\r\n", "~A=Pomme\r\n",
         "entry 3 (key \"~OLDER\"): obsolete, the line \"~OLDER=Plus vieux\" of "},
        {"ts_vanished_and_obsolete_are_kept_when_asked", "ts+keep",
         tsFile(tsMessage("~A", "Pomme") + tsMessage("~OLD", "Vieux", "vanished") +
                tsMessage("~OLDER", "x", "obsolete") + tsMessage("~GONE", "y", "vanished")),
         "~OLD=Vieux\r\n~A=Pomme\r\n~OLDER=Plus vieux\r\n",
         "~A=Pomme\r\n~OLD=Vieux\r\n~OLDER=Plus vieux\r\n",
         "entry 2 (key \"~OLD\"): vanished, kept \"~OLD=Vieux\""},
        {"po_obsolete_over_a_held_line_is_named", "po",
         kHeader + a + "#~ msgctxt \"~OLD\"\n#~ msgid \"Old\"\n#~ msgstr \"Vieux\"\n",
         "~A=x\r\n~OLD=Ancien\r\n", "~A=Pomme\r\n", "obsolete, the line \"~OLD=Ancien\" of "},
        {"po_obsolete_beside_a_live_entry_of_its_key", "po",
         kHeader + a + "#~ msgctxt \"~A\"\n#~ msgid \"Old\"\n#~ msgstr \"Vieux\"\n", "~A=x\r\n",
         "~A=Pomme\r\n", ""},
        // Length variants: the first is the text, and the import says so.
        {"ts_length_variants_take_the_first", "ts",
         tsFile("    <message>\n        <source>Long</source>\n        <comment>~L</comment>\n"
                "        <translation variants=\"yes\"><lengthvariant>Texte "
                "long</lengthvariant>\n<lengthvariant>Court</lengthvariant></translation>\n"
                "    </message>\n"),
         "", "~L=Texte long\r\n", "entry 1 (key \"~L\"): length variants: the first of 2 taken"},
        {"po_length_variants_take_the_first", "po",
         kHeader + poEntry("~L", "Long",
                           "Texte long\xE2\x9D\xA2"
                           "Court"),
         "", "~L=Texte long\r\n", "entry 1 (key \"~L\"): length variants: the first taken"},
        // A key twice is refused by name, unless our export marked the later one.
        {"po_duplicate_key_is_refused", "po", kHeader + a + poEntry("~A", "Apple 2", "Pommier"), "",
         "", "entry 2 (key \"~A\"): the key of entry 1 again"},
        {"po_duplicate_key_in_other_case_is_refused", "po",
         kHeader + a + poEntry("~a", "Apple 2", "Pommier"), "", "",
         "entry 2 (key \"~a\"): the key of entry 1 again"},
        {"po_duplicate_key_our_export_marked", "po",
         kHeader + a +
             poEntry("~a", "Apple (line 2)", "Pommier",
                     "#. Duplicate key: the programs read line 1 only.\n"),
         "", "~A=Pomme\r\n~a=Pommier\r\n", ""},
        {"ts_duplicate_key_is_refused", "ts",
         tsFile(tsMessage("~A", "Pomme") + tsMessage("~A", "P")), "", "",
         "entry 2 (key \"~A\"): the key of entry 1 again"},
        {"po_plural", "po",
         kHeader + a +
             "msgctxt \"~FILES\"\nmsgid \"%n file\"\nmsgid_plural \"%n files\"\nmsgstr[0] "
             "\"%n fichier\"\nmsgstr[1] \"%n fichiers\"\n",
         "", "", "(key \"~FILES\"): a plural entry (msgid_plural, msgstr[n])"},
        {"po_plural_without_strings_yet", "po",
         kHeader + "msgctxt \"~FILES\"\nmsgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"\"\n",
         "", "", "key \"~FILES\"): a plural entry"},
        {"ts_plural", "ts",
         tsFile(tsMessage("~A", "Pomme") +
                "    <message numerus=\"yes\">\n        <source>%n file(s)</source>\n        "
                "<comment>~FILES</comment>\n        <translation><numerusform>%n "
                "fichier</numerusform><numerusform>%n fichiers</numerusform></translation>\n    "
                "</message>\n"),
         "", "", "(key \"~FILES\"): a plural message (numerus=\"yes\")"},
        {"po_byte_order_mark", "po", "\xEF\xBB\xBF" + kHeader + a, "", "~A=Pomme\r\n", ""},
        {"po_latin1_charset", "po",
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n" +
             poEntry("~A", "Choose", "W\xE4hlen \xA9"),
         "", "~A=W\xE4hlen \xA9\r\n", ""},
        {"po_unknown_charset", "po",
         "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=NO-SUCH-SET\\n\"\n\n" + a,
         "", "", "the declared charset \"NO-SUCH-SET\" is not known"},
        {"po_crlf", "po",
         "msgid \"\"\r\nmsgstr \"\"\r\n\r\nmsgctxt \"~A\"\r\nmsgid \"Apple\"\r\nmsgstr "
         "\"Pom\"\r\n\"me\"\r\n",
         "", "~A=Pomme\r\n", ""},
        // lconvert ends a \x escape by closing the string and opening the next on one line.
        {"po_strings_side_by_side", "po", kHeader + poEntry("~A", "Apple", "a\\x1\"\"b\" \"c"), "",
         "~A=a\x01"
         "bc\r\n",
         ""},
        // Strings are decoded where they stand: escapes, continuations and a context after its
        // msgid, each entry's key and value kept while the rest is dropped.
        {"po_escapes_continuations_and_order_decoded_in_place", "po",
         kHeader + poEntry("~\\101", "A long source text the import does not keep", "x\\\"y\\\\z") +
             "msgctxt \"~\" \"B\"\nmsgid \"\"\n\"Pear\"\nmsgstr \"\"\n\"Poi\"\n\n\"re\"\n\n" +
             "msgid \"Cherry\"\nmsgctxt \"~C\"\nmsgstr \"Ce\\x72ise\"\n",
         "", "~A=x\"y\\z\r\n~B=Poire\r\n~C=Cerise\r\n", ""},
        {"ts_entities_and_bytes", "ts",
         tsFile(tsMessage("~A", "a&amp;b&lt;c") +
                "    <message>\n        <source>B</source>\n        <comment>~B</comment>\n"
                "        <translation>x<byte value=\"x1\"/>y</translation>\n    </message>\n"),
         "", "~A=a&b<c\r\n~B=x\x01y\r\n", ""},
        // The n-th line of a key in the replaced file answers the n-th entry of that key.
        {"po_lines_of_one_key_answer_in_their_order", "po",
         kHeader + poEntry("~A", "Apple", "") + poEntry("~X", "X", "Iks") +
             poEntry("~A", "Apple (line 3)", "",
                     "#. Duplicate key: the programs read line 1 only.\n"),
         "~A=Un\r\n~X=x\r\n~A=Deux\r\n~A=Trois\r\n", "~A=Un\r\n~X=Iks\r\n~A=Deux\r\n",
         "2 untranslated entries (empty or the key) left the translation of "},
        {"po_entry_without_key", "po", kHeader + "msgid \"Apple\"\nmsgstr \"Pomme\"\n", "", "",
         "PO line 5 (msgid \"Apple\"): an entry without msgctxt (the key)"},
        {"ts_message_without_key", "ts",
         tsFile("    <message>\n        <source>Apple</source>\n        "
                "<translation>Pomme</translation>\n    </message>\n"),
         "", "", "(source \"Apple\"): a message without its key"},
    };
}

class LngToolImport : public testing::TestWithParam<ImportRow> {};

TEST_P(LngToolImport, GivesTheFileOrRefusesByName) {
    const ImportRow& row = GetParam();
    TempDir dir;
    dir.Write("in." + std::string(row.Format).substr(0, 2), row.Input);
    if (!row.Earlier.empty())
        dir.Write("out", row.Earlier);
    const std::string format = std::string(row.Format).substr(0, 2);
    std::vector<std::string> args = {"import-" + format, dir.File("in." + format), "-o",
                                     dir.File("out"), "--plain"};
    if (std::string(row.Format).find("+keep") != std::string::npos)
        args.push_back("--keep-retired");
    const ToolRun r = run(args);
    if (row.Expected.empty()) {
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
        EXPECT_EQ(std::filesystem::exists(dir.File("out").c_str()), !row.Earlier.empty());
    } else {
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(dir.Read("out"), row.Expected);
    }
    if (row.Message.empty())
        EXPECT_EQ(r.err, "");
    else
        EXPECT_NE(r.err.find(row.Message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(LngTool, LngToolImport, testing::ValuesIn(ImportRows()),
                         [](const auto& row) { return std::string(row.param.Name); });

// An import is written as it is made: a refusal found after megabytes of lines still leaves the
// earlier file as it was, no temporary file, and nothing on standard output.
TEST(LngTool, ImportRefusedLateWritesNothing) {
    TempDir dir;
    std::string po = kHeader;
    for (int i = 0; i < 40000; ++i)
        po += poEntry("~KEY_" + std::to_string(i), "Source text " + std::to_string(i),
                      "Translated text of some length " + std::to_string(i));
    dir.Write("ok.po", po);
    dir.Write("late.po", po + poEntry("~LAST", "Last", "Ostatni \xC5\x82"));
    dir.Write("out", "~KEY_0=Earlier\r\n");
    for (const char* file : {"late.po", "ok.po"}) {
        const ToolRun toOut = run({"import-po", dir.File(file), "-o", "-", "--plain"});
        const ToolRun toFile = run({"import-po", dir.File(file), "-o", dir.File("out"), "--plain"});
        if (std::string(file) == "late.po") {
            EXPECT_EQ(toOut.code, 1);
            EXPECT_EQ(toOut.out, "");
            EXPECT_EQ(toFile.code, 1);
            EXPECT_NE(toFile.err.find("entry 40001 (key \"~LAST\"): character U+0142"),
                      std::string::npos)
                << toFile.err;
            EXPECT_EQ(dir.Read("out"), "~KEY_0=Earlier\r\n");
        } else {
            EXPECT_EQ(toOut.code, 0) << toOut.err;
            EXPECT_EQ(toFile.code, 0) << toFile.err;
            EXPECT_EQ(toOut.out.size(), dir.Read("out").size());
            EXPECT_EQ(dir.Read("out").rfind("~KEY_0=Translated text of some length 0\r\n", 0), 0u);
        }
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(dir.Path().c_str()))
            ++files;
        EXPECT_EQ(files, 3u); // ok.po, late.po, out
    }
}

// Placeholders and accelerators compared with the reference language's line of the same key.
struct ReferenceRow {
    const char* Name;
    std::string Reference;
    std::string Line;
    std::vector<TLngProblemKind> Kinds;
};

class LngToolReference : public testing::TestWithParam<ReferenceRow> {};

TEST_P(LngToolReference, CheckComparesWithTheReference) {
    const ReferenceRow& row = GetParam();
    TLngCheckOptions options;
    options.Reference = {"~OK=OK", row.Reference};
    std::vector<TLngProblemKind> found;
    for (const auto& p : CheckLanguageLines({"~OK=OK", row.Line}, options))
        found.push_back(p.Kind);
    EXPECT_EQ(found, row.Kinds);
    // The tool says the same with --reference.
    TempDir dir;
    dir.Write("fr", "~OK=OK\r\n" + Utf8ToAnsi(row.Line) + "\r\n");
    dir.Write("en", "~OK=OK\r\n" + Utf8ToAnsi(row.Reference) + "\r\n");
    const ToolRun r = run({"check", "--plain", dir.File("fr"), "--reference", dir.File("en")});
    EXPECT_EQ(r.code, row.Kinds.empty() ? 0 : 1) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), static_cast<long>(row.Kinds.size()))
        << r.out;
}

std::vector<ReferenceRow> ReferenceRows() {
    using K = TLngProblemKind;
    return {
        {"same_placeholders", "~M=File %1 of %2", "~M=Fichier %1 sur %2", {}},
        {"placeholders_reordered", "~M=%1 in %2", "~M=dans %2 : %1", {}},
        {"placeholder_missing", "~M=File %1 of %2", "~M=Fichier %1", {K::Placeholders}},
        {"placeholder_added", "~M=File", "~M=Fichier %1", {K::Placeholders}},
        {"printf_placeholder", "~M=%s saved", "~M=%d enregistré", {K::Placeholders}},
        {"percent_sign_is_none", "~M=100%% done", "~M=fini à 100%%", {}},
        {"accelerator_kept", "~F=&File", "~F=&Fichier", {}},
        {"accelerator_lost", "~F=&File", "~F=Fichier", {K::Accelerator}},
        {"accelerator_added", "~F=File", "~F=&Fichier", {K::Accelerator}},
        {"ampersand_as_text", "~F=Tom & Jerry", "~F=Tom && Jerry", {}},
        {"untranslated_is_not_compared", "~F=&File %1", "~F=", {K::MissingTranslation}},
        {"key_only_in_one", "~G=&Go", "~F=Fichier", {}},
        {"nul_byte", "~N=a", std::string("~N=a\0b", 6), {K::ControlCharacter}},
    };
}

INSTANTIATE_TEST_SUITE_P(LngTool, LngToolReference, testing::ValuesIn(ReferenceRows()),
                         [](const auto& row) { return std::string(row.param.Name); });

// --help, a usage line per command, and file errors that name the file.
TEST(LngTool, HelpUsageAndFileErrorsNameTheFile) {
    ToolRun r = run({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* command : {"scramble", "descramble", "check", "diff", "join", "export-po",
                                "export-pot", "import-po", "export-ts", "import-ts"})
        EXPECT_NE(r.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    EXPECT_EQ(run({"-h"}).out, r.out);
    r = run({"import-po", "-h"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("usage: vornaxel-lngtool import-po X.po -o FILE", 0), size_t(0)) << r.out;
    r = run({"diff", "onlyone"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("usage: vornaxel-lngtool diff FILE1 FILE2"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("export-ts"), std::string::npos) << r.err; // its own line only
    TempDir dir;
    std::filesystem::create_directory(dir.File("folder").c_str());
    mkfifo(dir.File("fifo").c_str(), 0600);
    for (const std::string name : {"missing.049", "folder", "fifo"}) {
        r = run({"check", dir.File(name)});
        EXPECT_EQ(r.code, 2) << name;
        EXPECT_NE(r.err.find(dir.File(name) + ": "), std::string::npos) << r.err;
        r = run({"import-po", dir.File(name), "-o", dir.File("out")});
        EXPECT_NE(r.err.find(dir.File(name) + ": "), std::string::npos) << r.err;
    }
    dir.Write("a.txt", "~A=a\r\n");
    r = run({"join", "--plain", "-o", dir.File("folder"), dir.File("a.txt")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(dir.File("folder") + ": "), std::string::npos) << r.err;
}

// A template has every msgstr empty and no fuzzy mark; its texts are the file's own.
TEST(LngTool, ExportPotWritesATemplate) {
    TempDir dir;
    dir.Write("en.044", "~A=&Apple\r\n~B=\r\n~C=~C\r\n");
    ASSERT_EQ(run({"export-pot", dir.File("en.044"), "--plain", "-o", dir.File("x.pot")}).code, 0);
    const std::string pot = dir.Read("x.pot");
    EXPECT_NE(pot.find("msgctxt \"~A\"\nmsgid \"&Apple\"\nmsgstr \"\"\n"), std::string::npos)
        << pot;
    EXPECT_NE(pot.find("msgctxt \"~C\"\nmsgid \"~C\"\nmsgstr \"\"\n"), std::string::npos) << pot;
    EXPECT_EQ(pot.find("fuzzy"), std::string::npos);
    EXPECT_NE(pot.find("POT-Creation-Date"), std::string::npos);
    ASSERT_EQ(run({"import-po", dir.File("x.pot"), "--plain", "-o", dir.File("back")}).code, 0);
    EXPECT_EQ(dir.Read("back"), "~A=\r\n~B=\r\n~C=\r\n");
}

// The language codes of the PO and TS headers agree with the list of shipped languages.
TEST(LngTool, KnowsTheCodeOfEveryShippedLanguage) {
    const std::vector<TShippedLanguage> languages = ShippedLanguages(LANGUAGE_LIST);
    for (const TShippedLanguage& l : languages)
        EXPECT_EQ(LanguageOfFile("vornaxel." + l.Number), l.Code) << l.Number;
    EXPECT_GE(languages.size(), 6u);
    // The build's table is the list, with each language's name in the language itself.
    ASSERT_EQ(LanguageTable().size(), languages.size());
    for (size_t i = 0; i < languages.size(); ++i) {
        EXPECT_EQ(LanguageTable()[i].Number, languages[i].Number);
        EXPECT_EQ(LanguageCodeOfNumber(languages[i].Number), languages[i].Code);
        EXPECT_TRUE(IsValidUtf8(LanguageTable()[i].OwnName));
        EXPECT_FALSE(LanguageTable()[i].OwnName.empty()) << languages[i].Number;
    }
    EXPECT_EQ(LanguageOwnName("033"), "Fran\xC3\xA7"
                                      "ais");
    EXPECT_EQ(LanguageOwnName("007"), "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9");
    EXPECT_EQ(LanguageOwnName("001"), "");
    EXPECT_EQ(LanguageOfFile("vornaxel.001"), "");
}

// Files of the UTF-8 form (byte-order mark): read by every command, written back in their form,
// through PO and TS byte for byte; a code page 1252 file never takes what it cannot hold.
TEST(LngTool, Utf8FormFilesKeepTheirFormThroughEveryCommand) {
    TempDir dir;
    const std::string mark = "\xEF\xBB\xBF";
    const std::string pl = "~FILE=&Plik\r\n~END=Za&ko\xC5\x84\x63z\r\n~DE=W\xC3\xA4hlen\r\n";
    const std::string ru = "~FILE=&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB\r\n~END=&"
                           "\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4\r\n";
    dir.Write("pl.txt", mark + pl);
    dir.Write("ru.txt", mark + ru);
    dir.Write("en.txt", "~FILE=&File\r\n~END=E&xit\r\n~DE=Choose\r\n");
    // join: a UTF-8 source makes the joined file UTF-8; the stored form keeps the mark.
    ASSERT_EQ(run({"join", "-o", dir.File("vornaxel.048"), dir.File("pl.txt")}).code, 0);
    const std::string stored = dir.Read("vornaxel.048");
    ASSERT_EQ(stored.substr(0, 3), mark);
    EXPECT_EQ(stored.find("Plik"), std::string::npos); // scrambled
    ASSERT_EQ(run({"descramble", dir.File("vornaxel.048"), dir.File("back.txt")}).code, 0);
    EXPECT_EQ(dir.Read("back.txt"), mark + pl);
    ASSERT_EQ(run({"join", "-o", dir.File("vornaxel.044"), dir.File("en.txt")}).code, 0);
    // check: no line to look at, against the reference too.
    ToolRun r = run({"check", dir.File("vornaxel.048"), "--reference", dir.File("vornaxel.044")});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(run({"diff", dir.File("vornaxel.048"), dir.File("vornaxel.044")}).code, 0);
    // Bytes that are not UTF-8 in a marked file are named by check.
    dir.Write("bad.txt", mark + "~OK=\xE4\r\n");
    r = run({"check", "--plain", dir.File("bad.txt")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("bad.txt:1: bytes that are not UTF-8"), std::string::npos) << r.out;
    for (const std::string format : {"po", "ts"}) {
        for (const char* name : {"vornaxel.048", "vornaxel.007"}) {
            if (std::string(name) == "vornaxel.007") {
                ASSERT_EQ(run({"join", "-o", dir.File(name), dir.File("ru.txt")}).code, 0);
            }
            const std::string before = dir.Read(name);
            ASSERT_EQ(run({"export-" + format, dir.File(name), "--reference",
                           dir.File("vornaxel.044"), "-o", dir.File("x")})
                          .code,
                      0);
            // Into a new file: the UTF-8 form only when asked; never "?".
            std::filesystem::remove(dir.File("new").c_str());
            r = run({"import-" + format, dir.File("x"), "-o", dir.File("new")});
            EXPECT_EQ(r.code, 1);
            EXPECT_NE(r.err.find("is not in code page 1252 (--utf8"), std::string::npos) << r.err;
            EXPECT_FALSE(std::filesystem::exists(dir.File("new").c_str()));
            ASSERT_EQ(
                run({"import-" + format, dir.File("x"), "--utf8", "-o", dir.File("new")}).code, 0);
            EXPECT_EQ(dir.Read("new"), before) << name << " " << format;
            // Over a file of the UTF-8 form: it stays in its form.
            ASSERT_EQ(run({"import-" + format, dir.File("x"), "-o", dir.File(name)}).code, 0);
            EXPECT_EQ(dir.Read(name), before) << name << " " << format;
        }
    }
    // The PO of a Polish file is one gettext reads.
    ASSERT_EQ(run({"export-po", dir.File("vornaxel.048"), "-o", dir.File("pl.po")}).code, 0);
    EXPECT_NE(dir.Read("pl.po").find("Language: pl\\n"), std::string::npos);
    EXPECT_NE(dir.Read("pl.po").find("msgstr \"Za&ko\xC5\x84\x63z\""), std::string::npos);
    EXPECT_EQ(std::system(("msgfmt --check -o /dev/null " + dir.File("pl.po")).c_str()), 0);
}

// What "check" says about a whole file: French spacing as a warning (exit 0) in French files
// only, and one hint instead of a line per problem for a plain file where a stored one belongs.
struct CheckFileRow {
    const char* Name;
    const char* File;
    std::vector<std::string> Lines; // plain CP1252 lines; scrambled unless the row says plain
    bool Scramble;
    std::vector<std::string> Args; // after the file
    int Code;
    std::string Output; // what standard output must hold, or empty: nothing
};

class LngToolCheckFile : public testing::TestWithParam<CheckFileRow> {};

TEST_P(LngToolCheckFile, PrintsWhatTheFileNeeds) {
    const CheckFileRow& row = GetParam();
    TempDir dir;
    std::string text;
    for (const auto& line : row.Lines)
        text += (row.Scramble ? ScrambleLine(line) : line) + "\r\n";
    dir.Write(row.File, text);
    std::vector<std::string> args = {"check", dir.File(row.File)};
    args.insert(args.end(), row.Args.begin(), row.Args.end());
    const ToolRun r = run(args);
    EXPECT_EQ(r.code, row.Code) << r.out << r.err;
    if (row.Output.empty())
        EXPECT_EQ(r.out, "");
    else
        EXPECT_NE(r.out.find(row.Output), std::string::npos) << r.out;
    EXPECT_LE(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

std::vector<CheckFileRow> CheckFileRows() {
    return {
        {"french_ordinary_space_is_a_warning",
         "x.033",
         {"~OK=OK", "~Q=Continuer ?"},
         true,
         {},
         0,
         ":2: warning: an ordinary space in column 13 before"},
        {"french_each_sign", "x.033", {"~Q=Fichier : %1"}, true, {}, 0, "column 11"},
        {"french_no_break_space",
         "x.033",
         {"~Q=Continuer\xA0?", "~R=Fichier\xA0: %1\xA0; x\xA0!"},
         true,
         {},
         0,
         ""},
        {"french_without_space_is_left_alone",
         "x.033",
         {"~U=http://x", "~V=10:30"},
         true,
         {},
         0,
         ""},
        {"french_key_is_left_alone", "x.033", {"~A ?=x"}, true, {}, 0, ""},
        {"other_languages_are_left_alone", "x.049", {"~Q=Weiter ?"}, true, {}, 0, ""},
        {"french_source",
         "x.033",
         {"# Quelle ?", "~Q=Oui !"},
         false,
         {"--plain"},
         0,
         ":2: warning:"},
        {"unscrambled_where_stored_belongs",
         "x.049",
         {"~OK=Gut", "~A=Apfel", "~B=Birne"},
         false,
         {},
         1,
         "x.049: the file is not scrambled"},
        {"unscrambled_checked_as_plain",
         "x.049",
         {"~OK=Gut", "~A=Apfel"},
         false,
         {"--plain"},
         0,
         ""},
    };
}

INSTANTIATE_TEST_SUITE_P(LngTool, LngToolCheckFile, testing::ValuesIn(CheckFileRows()),
                         [](const auto& row) { return std::string(row.param.Name); });

// scramble and descramble write every line with CR LF, whatever breaks the input has; a file
// that has them already is turned where it stands, the same bytes either way.
TEST(LngTool, ScrambleWritesProgramLineBreaksFromAnyInput) {
    const std::string lines[] = {"~OK=Gut", "~A=\xE4pfel", ""};
    const std::string expected =
        ScrambleLine(lines[0]) + "\r\n" + ScrambleLine(lines[1]) + "\r\n" + "\r\n";
    for (const std::string br : {"\r\n", "\n", "\r"}) {
        for (const bool finalBreak : {true, false}) {
            TempDir dir;
            std::string text = lines[0] + br + lines[1] + br + lines[2];
            if (finalBreak)
                text += br;
            dir.Write("plain", text);
            ASSERT_EQ(RunLngTool({"scramble", dir.File("plain"), dir.File("stored")}), 0);
            // Without a final break the empty last line is no line.
            EXPECT_EQ(dir.Read("stored"),
                      finalBreak ? expected : expected.substr(0, expected.size() - 2))
                << br.size() << finalBreak;
            ASSERT_EQ(RunLngTool({"descramble", dir.File("stored"), dir.File("back")}), 0);
            ASSERT_EQ(RunLngTool({"scramble", dir.File("back"), dir.File("again")}), 0);
            EXPECT_EQ(dir.Read("again"), dir.Read("stored"));
        }
    }
    TempDir dir;
    dir.Write("empty", "");
    ASSERT_EQ(RunLngTool({"scramble", dir.File("empty"), dir.File("out")}), 0);
    EXPECT_EQ(dir.Read("out"), "");
}

// Exports read a large file where it stands (views into its one buffer) and write each entry as
// it is made: the entries and the written bytes are those of the file's lines as a list.
TEST(LngTool, ExportsFromTheFilesBufferGiveTheEntriesOfItsLines) {
    struct Row {
        const char* name;
        std::string text; // plain; CP1252 unless it begins with the UTF-8 mark
    };
    const std::vector<Row> rows = {
        {"duplicates.049", "~A=Apfel\r\n~a=apfel\n~A=Apfel\r~B\r\n=leer\r\n  =x\r\n~C=~C\r\n\r\n"},
        {"cp1252.049", "~\xC4=\xDC"
                       "ber \"q\" \\\t\x01\r\n~\xE4=x\r\n~D=\r\n~E= ~E \r\n~F=f"},
        {"utf8.048", std::string(kUtf8FileMark) + "~A=Wyj\xC5\x9B"
                                                  "cie\r\n~B=\r\n~A=z\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.Write(row.name, row.text);
        // The file's lines as the list the tool read before.
        const bool utf8 = LngFileFormOf(row.text) == TLngFileForm::Utf8;
        TStringList split;
        split.SetText(std::string(LngFileBody(row.text, LngFileFormOf(row.text))));
        std::vector<std::string> lines;
        for (const auto& line : split.Lines())
            lines.push_back(utf8 ? line : AnsiToUtf8(line));
        const std::vector<std::string> reference(lines.rbegin(), lines.rend());
        const auto expected = ExchangeEntries(lines, reference);
        std::string body(LngFileBody(row.text, LngFileFormOf(row.text)));
        std::vector<TLngEntry> viewed;
        ForEachExchangeEntry(TLngLinesView(body, !utf8), TLngLinesView(reference),
                             [&](const TLngEntryView& v) { viewed.push_back(EntryOf(v)); });
        ASSERT_EQ(viewed.size(), expected.size());
        for (size_t i = 0; i < viewed.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(viewed[i].Line, expected[i].Line);
            EXPECT_EQ(viewed[i].Key, expected[i].Key);
            EXPECT_EQ(viewed[i].HasEquals, expected[i].HasEquals);
            EXPECT_EQ(viewed[i].Value, expected[i].Value);
            EXPECT_EQ(viewed[i].Source, expected[i].Source);
            EXPECT_EQ(viewed[i].Untranslated, expected[i].Untranslated);
            EXPECT_EQ(viewed[i].DuplicateOf, expected[i].DuplicateOf);
        }
        // The command's TS (no date in it) is the one built from the list, byte for byte.
        const auto own = ExchangeEntries(lines, {});
        ASSERT_EQ(run({"export-ts", dir.File(row.name), "--plain", "-o", dir.File("x.ts")}).code,
                  0);
        EXPECT_EQ(dir.Read("x.ts"), WriteTs(own, row.name, LanguageOfFile(row.name), ""));
        // The PO's entries too (its header holds the time).
        ASSERT_EQ(run({"export-po", dir.File(row.name), "--plain", "-o", dir.File("x.po")}).code,
                  0);
        const std::string po = dir.Read("x.po");
        std::string entries;
        for (const auto& e : own)
            AppendPoEntry(entries, ViewOf(e), row.name, false);
        ASSERT_GE(po.size(), entries.size());
        EXPECT_EQ(po.substr(po.size() - entries.size()), entries);
    }
}
