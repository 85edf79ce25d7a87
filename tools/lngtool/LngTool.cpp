/*
 * Runs one command of a language-file tool per call and returns its exit code. RunLngTool takes
 * the first argument as the command and parses the rest into an Options value, which the command's
 * function reads together with the files it names. Text is handled as UTF-8 lines or as bytes
 * changed in place; a mark at a file's start or --from-utf8 decides how its bytes are read.
 * Failures travel as exceptions, and the class of the exception picks the exit code: refused
 * content gives 1, usage and file errors give 2. Exports and imports write through Output, whose
 * Commit has to come last.
 */
#include "LngTool.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "CommandLine.h"
#include "LTrans.h"
#include "LngCheck.h"
#include "LngEntries.h"
#include "LngFileForm.h"
#include "LngImport.h"
#include "PoFile.h"
#include "SafeFile.h"
#include "SysUtils.h"
#include "TsFile.h"
#include "Utf8.h"

#include <QFile>
#include <QIODevice>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

// Input the tool refuses (exit 1); the message is UTF-8.
class EContent : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command line the tool cannot act on (exit 2); RunLngTool prints the command's usage line after
// the message, or the whole usage text when it knows no such command.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be read or written (exit 2); the message names it.
class EFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The parsed command line, shared by the commands. Some fields mean nothing to some commands:
// convert takes its output from files, not from out, and ignores plain.
struct Options {
    std::vector<std::string> files;
    // Value of -o. Empty counts as missing for join, the exports and the imports; "-" is standard
    // output.
    std::string out;
    std::string reference;
    // Language files are read and written without scrambling; for check it also makes the comment
    // lines of a source be skipped.
    bool plain = false;
    // Applies to files without the mark of the UTF-8 form; a marked file is read as UTF-8 with or
    // without it.
    bool fromUtf8 = false;
    bool utf8 = false; // write the UTF-8 form
    bool keepRetired = false;
    bool help = false;
    bool version = false;
};

// Options may stand anywhere after the command; "-" alone is standard input or output.
Options parseOptions(const std::vector<std::string>& args) {
    // args[0] is the command and is skipped, so args must not be empty; RunLngTool refuses an
    // empty list before it calls this.
    const TCommandLine line = ParseCommandLine(
        std::vector<std::string>(args.begin() + 1, args.end()), {{"plain"},
                                                                 {"from-utf8"},
                                                                 {"utf8"},
                                                                 {"keep-retired"},
                                                                 {"", 'o', true},
                                                                 {"reference", 0, true}});
    if (line.Action == TCommandLineAction::UsageError)
        throw EUsage(line.Error);
    Options o;
    o.plain = line.Has("plain");
    o.fromUtf8 = line.Has("from-utf8");
    o.utf8 = line.Has("utf8");
    o.keepRetired = line.Has("keep-retired");
    o.help = line.Action == TCommandLineAction::Help;
    o.version = line.Action == TCommandLineAction::Version;
    o.out = line.Value("o");
    o.reference = line.Value("reference");
    o.files = line.Positional;
    return o;
}

// A file error names the file: the system's message alone does not say which one.
[[noreturn]] void fileError(const std::string& name, const Exception& e) {
    // The name is made valid UTF-8 because it comes from the command line as raw bytes; the
    // exception's text is in the ANSI code page and is converted, so the whole message is UTF-8.
    throw EFile(SanitizeUtf8(name) + ": " + AnsiToUtf8(e.what()));
}

// The whole file, or standard input up to its end for "-". Standard input is used up by this, so a
// second call for "-" does not deliver the same bytes again.
std::string readBytes(const std::string& name) {
    if (name == "-")
        return std::string(std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>());
    try {
        return ReadWholeFile(FilePath(name)); // argv's bytes, as the system gave them
    } catch (const Exception& e) {
        fileError(name, e);
    }
}

int lineOfOffset(const std::string& bytes, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < bytes.size(); ++i)
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    return line;
}

// Offset of the first byte from 0x80 up, or npos for pure ASCII.
size_t firstNonAscii(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return i;
    return std::string::npos;
}

// Whether a language file's bytes are UTF-8 (with characters beyond ASCII) rather than code
// page 1252: the one place that tells the two forms apart.
bool isUtf8Text(const std::string& bytes) {
    // Pure ASCII gives false, as it reads the same in both forms. The bytes C3 A4 are valid UTF-8
    // and give true; a single E4 ("ä" in code page 1252) before a letter is not valid UTF-8 and
    // gives false.
    return firstNonAscii(bytes) != std::string::npos && IsValidUtf8(bytes);
}

// A file that is UTF-8 is refused where code page 1252 is expected: read as CP1252 it would show
// "Ã¤" for "ä".
void refuseUtf8(const std::string& name, const std::string& bytes) {
    // The message names the line of the first byte beyond ASCII; isUtf8Text has made sure there is
    // one, so firstNonAscii cannot return npos here.
    if (isUtf8Text(bytes))
        throw EContent(name + ":" + std::to_string(lineOfOffset(bytes, firstNonAscii(bytes))) +
                       ": the text is UTF-8, not code page 1252; convert it or give --from-utf8");
}

// The lines of a file as UTF-8: a file of the UTF-8 form (LngFileForm.h) as it is, a code page
// 1252 file converted, or with fromUtf8 the UTF-8 as it is. A code page 1252 file that is UTF-8
// with characters beyond ASCII is refused without fromUtf8: read as CP1252 it would show "Ã¤"
// for "ä".
// checking: such a file is read as CP1252, and the check names each UTF-8 line; a UTF-8 file's
// bytes that are no UTF-8 become U+FFFD for the check to name.
std::vector<std::string> utf8FormLines(const std::string& name, const std::string& whole,
                                       bool scrambled, bool checking) {
    TStringList lines;
    // LngFileBody takes off the mark first; left in, it would become part of the first line's key.
    lines.SetText(std::string(LngFileBody(whole, TLngFileForm::Utf8)));
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i) {
        // Validity is tested on the line as stored, before descrambling. With checking the line
        // passes, and SanitizeUtf8 below replaces the bad bytes.
        if (!IsValidUtf8(lines[i]) && !checking)
            throw EContent(name + ":" + std::to_string(i + 1) +
                           ": not valid UTF-8 in a file of the UTF-8 form");
        const std::string plain = scrambled ? DescrambleLine(lines[i]) : lines[i];
        out.push_back(checking ? SanitizeUtf8(plain) : plain);
    }
    return out;
}

// Returns the lines as UTF-8 whatever the file's form. scrambled descrambles them on the way;
// checking lets doubtful text through so that check can report it line by line; formOut receives
// the form found, which callers hand on to the writing functions.
std::vector<std::string> readLines(const std::string& name, const Options& o, bool scrambled,
                                   bool checking = false, TLngFileForm* formOut = nullptr) {
    const std::string whole = readBytes(name);
    const TLngFileForm form = LngFileFormOf(whole);
    if (formOut)
        *formOut = form;
    // The mark decides before --from-utf8 is looked at, so a marked file takes this path with or
    // without the option.
    if (form == TLngFileForm::Utf8)
        return utf8FormLines(name, whole, scrambled, checking);
    const std::string& bytes = whole;
    if (!o.fromUtf8 && !checking)
        refuseUtf8(name, bytes);
    TStringList lines;
    lines.SetText(bytes);
    // The whole text is tested once, and the lines are searched for the culprit just when that
    // fails. This holds with checking too: check catches the refusal and goes on to its next file.
    if (o.fromUtf8 && !IsValidUtf8(bytes)) {
        for (int i = 0; i < lines.Count(); ++i)
            if (!IsValidUtf8(lines[i]))
                throw EContent(name + ":" + std::to_string(i + 1) + ": not valid UTF-8");
        // Reached when no line fails by itself, so that there is no line number to give.
        throw EContent(name + ": not valid UTF-8");
    }
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(lines.Count()));
    for (const auto& line : lines.Lines()) {
        const std::string plain = scrambled ? DescrambleLine(line) : line;
        // Descrambling comes before the conversion, because the stored form is a matter of the
        // file's own bytes.
        out.push_back(o.fromUtf8 ? plain : AnsiToUtf8(plain));
    }
    return out;
}

// Lines in a file's form: UTF-8 as they are, else CP1252, where every character code page
// 1252 lacks is reported with its line.
TStringList toAnsi(const std::vector<std::string>& lines, const std::string& where,
                   TLngFileForm form = TLngFileForm::Cp1252) {
    TStringList out;
    if (form == TLngFileForm::Utf8) {
        for (const auto& line : lines)
            out.Add(line);
        return out;
    }
    // Faults are gathered over all lines, so one run shows the translator the whole list for this
    // file.
    std::string errors;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TForeignCharacter f = FirstCharacterNotInCodePage(lines[i]);
        // Columns count from 1, and 0 means that the code page has every character of the line.
        if (f.Column > 0)
            errors += where + ":" + std::to_string(i + 1) + ": character " +
                      DescribeCharacter(f.Character) + " in column " + std::to_string(f.Column) +
                      " is not in code page 1252\n";
        // A line with a fault is converted as well, to no effect: the throw below discards the
        // list.
        out.Add(Utf8ToAnsi(lines[i]));
    }
    // The last line break is cut off because the handler in RunLngTool adds its own.
    if (!errors.empty())
        throw EContent(errors.substr(0, errors.size() - 1));
    return out;
}

// The text goes out byte for byte; an empty name means standard output, just as "-" does.
void writeText(const std::string& text, const std::string& name) {
    if (name.empty() || name == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    try {
        WriteWholeFile(FilePath(name), text);
    } catch (const Exception& e) {
        fileError(name, e);
    }
}

void writeLines(const TStringList& lines, const std::string& name,
                TLngFileForm form = TLngFileForm::Cp1252) {
    // The UTF-8 form needs its mark in front of the text, on standard output as well: without it a
    // later run would not recognise the form.
    if (name.empty() || name == "-" || form == TLngFileForm::Utf8) {
        writeText((form == TLngFileForm::Utf8 ? std::string(kUtf8FileMark) : "") + lines.Text(),
                  name);
        return;
    }
    try {
        lines.SaveToFile(FilePath(name));
    } catch (const Exception& e) {
        fileError(name, e);
    }
}

struct Command {
    const char* name;
    const char* usage;
};

// Feeds usageLine and usageText. The commands are dispatched by name in RunLngTool, so a new
// command needs an entry here and a branch there; without the entry its usage errors print the
// whole usage text.
constexpr Command kCommands[] = {
    {"scramble", "scramble [IN [OUT]]            plain to stored form (\"-\" or none: "
                 "stdin/stdout)"},
    {"descramble", "descramble [IN [OUT]]          stored form to plain"},
    {"check", "check FILE... [--reference FILE]  list lines a translator must look at"},
    {"diff", "diff FILE1 FILE2               list keys one file has and the other lacks"},
    {"join", "join -o OUT SOURCE...          build a language file from plain sources"},
    {"export-po", "export-po FILE [--reference FILE] -o X.po   for gettext tools (Poedit)"},
    {"export-pot", "export-pot FILE -o X.pot       a template: FILE's texts as msgid, msgstr "
                   "empty"},
    {"import-po", "import-po X.po -o FILE         a translated PO file back to a language file"},
    {"export-ts", "export-ts FILE [--reference FILE] -o X.ts   for Qt Linguist"},
    {"import-ts", "import-ts X.ts -o FILE         a translated TS file back"},
};

// Empty for a name not in kCommands; RunLngTool uses that to tell whether it has one line to show
// or must show everything.
std::string usageLine(const std::string& command) {
    for (const auto& c : kCommands)
        if (command == c.name)
            return std::string("usage: vornaxel-lngtool ") + c.usage + "\n";
    return {};
}

std::string usageText() {
    std::string text = "usage: vornaxel-lngtool COMMAND [OPTIONS] FILE...\ncommands:\n";
    for (const auto& c : kCommands)
        text += std::string("  ") + c.usage + "\n";
    return text + "options, anywhere after the command:\n"
                  "  --plain       language files are not scrambled (sources: comments are "
                  "skipped)\n"
                  "  --from-utf8   read language files and sources written as UTF-8\n"
                  "  --utf8        write the UTF-8 form (marked by a byte-order mark) when the\n"
                  "                texts need it; files in that form are read and kept in it\n"
                  "  -h, --help    this text (after a command: that command's usage)\n"
                  "  --version     the tool's version\n"
                  "  --keep-retired  import: a retired (obsolete, vanished) entry keeps the -o "
                  "file's line\n"
                  "import-po and import-ts keep the translation the -o file holds for entries "
                  "that are\nempty, only their key, fuzzy or unfinished, and list them; a key "
                  "twice is refused.\n";
}

// Whether every line ends in CR LF (or there is none): the form a written file has.
bool hasProgramLineBreaks(const std::string& bytes) {
    if (bytes.empty())
        return true;
    // The last line must end in CR LF too: "a\r\nb" gives false, and so does a single byte.
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
        return false;
    // Looks for a CR without its LF or an LF without its CR; "a\nb\r\n" fails at the first LF.
    for (size_t i = 0; i < bytes.size(); ++i)
        if ((bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) ||
            (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')))
            return false;
    return true;
}

// Turns plain text into the stored form or back. The output keeps the input's form, except that
// --from-utf8 input without the mark is written in code page 1252.
int convert(const Options& o, bool scramble) {
    if (o.files.size() > 2)
        throw EUsage("scramble and descramble take at most IN and OUT");
    const std::string in = o.files.size() > 0 ? o.files[0] : "-";
    const std::string out = o.files.size() > 1 ? o.files[1] : "-";
    // Standard input is left to the general path below, since that path reads its input anew and
    // would find it already used up.
    if (!o.fromUtf8 && in != "-") {
        // A code page 1252 file whose lines all end in CR LF, as the programs write them: its
        // bytes turned where they stand, no line copied.
        std::string bytes = readBytes(in);
        const bool cp1252 = LngFileFormOf(bytes) == TLngFileForm::Cp1252;
        if (cp1252)
            refuseUtf8(in, bytes);
        // Other line breaks go to the path by lines, which takes the text apart and builds it
        // again instead of keeping its breaks as they are.
        if (cp1252 && hasProgramLineBreaks(bytes)) {
            if (scramble)
                ScrambleInPlace(bytes);
            else
                DescrambleInPlace(bytes);
            writeText(bytes, out);
            return 0;
        }
    }
    TLngFileForm form = TLngFileForm::Cp1252;
    // Read with scrambled false even for descramble: the loop below does the turning itself, in
    // the direction asked for.
    const auto read = readLines(in, o, false, false, &form);
    // For the UTF-8 form this copies the lines; otherwise it converts them back to code page 1252
    // and refuses characters the page lacks, which --from-utf8 input may hold.
    TStringList lines = toAnsi(read, in, form);
    for (int i = 0; i < lines.Count(); ++i)
        lines.Put(i, scramble ? ScrambleLine(lines[i]) : DescrambleLine(lines[i]));
    writeLines(lines, out, form);
    return 0;
}

// The part after the last slash: "lng/fr.lng" gives "fr.lng", a name without a slash stays whole,
// and a name that ends in a slash gives an empty string.
std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return SanitizeUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string problemText(const TLngProblem& p, const std::string& line) {
    // A too long value is cut to 60 characters. The cut is made in code page 1252, where a
    // character is one byte; cutting the UTF-8 text at byte 60 could split a character such as "ä"
    // (C3 A4).
    if (p.Kind == TLngProblemKind::ValueTooLong)
        return AnsiToUtf8(Utf8ToAnsi(line).substr(0, 60)) + "...";
    return line;
}

// The hint for a plain file where the stored form belongs: every line would be a problem.
void unscrambledHint(const std::string& file) {
    std::cout << file
              << ": the file is not scrambled (a plain language file where the stored form "
                 "belongs); the programs would show raw keys. Store it with \"vornaxel-lngtool "
                 "scramble\", or check it with --plain\n";
}

// check of a file's lines as UTF-8 (--from-utf8, or a file of the UTF-8 form, still scrambled
// unless --plain): line by line.
bool checkUtf8(const std::string& file, const Options& o, std::vector<std::string> lines,
               TLngFileForm form, const std::vector<std::string>& reference, bool& found) {
    // False means that the file was empty and nothing was checked; the caller reports it. In the
    // other cases the result is true, even with problems, which are passed on through found.
    if (lines.empty())
        return false;
    if (!o.plain) {
        // Must be asked before the descrambling below, which would garble a plain file and hide
        // that it was plain.
        if (LooksUnscrambled(lines)) {
            unscrambledHint(file);
            found = true;
            return true;
        }
        for (auto& line : lines)
            line = DescrambleLine(line); // UTF-8 bytes are outside the scrambled band
    }
    TLngCheckOptions options;
    options.SkipComments = o.plain; // a source, as join reads it
    options.Reference = reference;
    options.Form = form;
    options.FrenchSpacing = LanguageOfFile(baseName(file)) == "fr";
    for (const auto& p : CheckLanguageLines(lines, options)) {
        // Problem lines count from 1, the vector from 0.
        std::cout << file << ":" << p.Line << ": " << LngProblemDescription(p) << ": "
                  << ShownText(problemText(p, lines[static_cast<size_t>(p.Line - 1)])) << "\n";
        // found is shared by all files of the run, so it is set and never reset; warnings are
        // printed but leave it, and with it the exit code, unchanged.
        found = found || !IsLngWarning(p.Kind);
    }
    return true;
}

// Prints the problems of the files and returns 1 if one of them is more than a warning, or if a
// file is empty or not scrambled as expected. The reference is kept as lines for the UTF-8 path
// and as one text for the code page 1252 path.
int check(const Options& o) {
    if (o.files.empty())
        throw EUsage("check needs a file");
    bool found = false;
    std::vector<std::string> reference;
    std::string referenceText;
    if (!o.reference.empty()) {
        // Placeholders and accelerators are compared: the reference may be of either form.
        if (o.fromUtf8) {
            reference = readLines(o.reference, o, !o.plain);
        } else {
            referenceText = readBytes(o.reference);
            const TLngFileForm form = LngFileFormOf(referenceText);
            if (form == TLngFileForm::Cp1252)
                refuseUtf8(o.reference, referenceText);
            // The body is the end of the text, so the difference in size is the length of the
            // mark: with a mark of 3 bytes and 100 bytes of text, 103 - 100 = 3 bytes go. For a
            // file without a mark it is 0.
            referenceText.erase(0, referenceText.size() - LngFileBody(referenceText, form).size());
            if (!o.plain)
                DescrambleInPlace(referenceText);
        }
    }
    for (const auto& file : o.files) {
        bool checked = false;
        if (o.fromUtf8) {
            try {
                TLngFileForm form = TLngFileForm::Cp1252;
                // Read without descrambling even for a stored file, because checkUtf8 first has to
                // see whether the file is scrambled at all.
                auto lines = readLines(file, o, false, true, &form);
                checked = checkUtf8(file, o, std::move(lines), form, reference, found);
            } catch (const EContent& e) {
                // Refused text is a finding about this file, not the end of the run: the remaining
                // files are still checked. A file that cannot be read raises EFile, which is not
                // caught here and ends the command.
                std::cout << e.what() << "\n";
                found = true;
                continue;
            }
        } else {
            std::string bytes = readBytes(file);
            if (LngFileFormOf(bytes) == TLngFileForm::Utf8) {
                // The reference as lines, once, for the files of the UTF-8 form.
                if (reference.empty() && !o.reference.empty())
                    reference = readLines(o.reference, o, !o.plain);
                checked = checkUtf8(file, o, utf8FormLines(file, bytes, false, true),
                                    TLngFileForm::Utf8, reference, found);
                if (!checked) {
                    std::cout << file << ": the file is empty\n";
                    found = true;
                }
                // The empty file was reported just above; going on to the shared test at the end
                // of the loop would report it twice.
                continue;
            }
            if (bytes.size() >= 0xFFFFFFFFu) // lines are found by 32-bit offsets
                throw EContent(file + ": over 4 GB; no language file is that large");
            checked = !bytes.empty();
            // Asked before DescrambleInPlace for the same reason as in checkUtf8. An empty file
            // skips the question and is reported at the end of the loop.
            if (checked && !o.plain && LooksUnscrambledText(bytes)) {
                unscrambledHint(file);
                found = true;
                continue;
            }
            if (!o.plain)
                DescrambleInPlace(bytes);
            TLngCheckOptions options;
            options.SkipComments = o.plain; // a source, as join reads it
            options.FrenchSpacing = LanguageOfFile(baseName(file)) == "fr";
            CheckLanguageText(
                bytes, referenceText, options, [&](const TLngProblem& p, std::string_view line) {
                    // The line is handed over in the file's own bytes, code page 1252, and is
                    // converted for the output.
                    std::cout << file << ":" << p.Line << ": " << LngProblemDescription(p) << ": "
                              << ShownText(problemText(p, AnsiToUtf8(std::string(line)))) << "\n";
                    found = found || !IsLngWarning(p.Kind);
                });
        }
        if (!checked) {
            std::cout << file << ": the file is empty\n";
            found = true;
        }
    }
    return found ? 1 : 0;
}

// Compares keys, not translations, in both directions, and returns 1 if one file has a key that
// the other lacks.
int diff(const Options& o) {
    if (o.files.size() != 2)
        throw EUsage("diff needs two files");
    std::vector<std::string> onlyA, onlyB;
    std::string texts[2];
    bool utf8Form = false;
    if (!o.fromUtf8)
        for (int i = 0; i < 2; ++i) {
            texts[i] = readBytes(o.files[static_cast<size_t>(i)]);
            // One file in the UTF-8 form is enough to send both down the path by lines, as keys
            // must be in one encoding to be compared.
            utf8Form = utf8Form || LngFileFormOf(texts[i]) == TLngFileForm::Utf8;
        }
    if (o.fromUtf8 || utf8Form) {
        // Keys are compared as the translator does (TextToUtf8 shows them again).
        const auto asText = [&](const std::string& file) {
            TStringList out;
            // Here readLines does the tests that the other branch does by hand: the refusal of
            // unmarked UTF-8 and the descrambling.
            for (const auto& line : readLines(file, o, !o.plain))
                out.Add(Utf8ToText(line));
            return out;
        };
        const TStringList a = asText(o.files[0]);
        const TStringList b = asText(o.files[1]);
        onlyA = KeysMissingIn(a, b);
        onlyB = KeysMissingIn(b, a);
    } else {
        // Code page 1252 files compared where they stand.
        for (int i = 0; i < 2; ++i) {
            // Must come before DescrambleInPlace, so that the line number in the message belongs
            // to the file as it stands.
            refuseUtf8(o.files[static_cast<size_t>(i)], texts[i]);
            if (texts[i].size() >= 0xFFFFFFFFu)
                throw EContent(o.files[static_cast<size_t>(i)] + ": over 4 GB");
            if (!o.plain)
                DescrambleInPlace(texts[i]);
        }
        onlyA = KeysMissingInText(texts[0], texts[1]);
        onlyB = KeysMissingInText(texts[1], texts[0]);
    }
    for (const auto& k : onlyA)
        std::cout << "only in " << o.files[0] << ": " << ShownText(TextToUtf8(k)) << "\n";
    for (const auto& k : onlyB)
        std::cout << "only in " << o.files[1] << ": " << ShownText(TextToUtf8(k)) << "\n";
    return onlyA.empty() && onlyB.empty() ? 0 : 1;
}

int join(const Options& o) {
    if (o.out.empty() || o.files.empty())
        throw EUsage("join needs -o OUT and sources");
    // One source in the UTF-8 form (or --utf8) makes the joined file UTF-8.
    std::vector<std::vector<std::string>> read;
    // The form is settled only after the last source is read, so reading and converting are two
    // loops. With a code page 1252 source first and a UTF-8 one second, both are written as UTF-8;
    // converting the first at once would leave the output in mixed encodings.
    TLngFileForm form = o.utf8 ? TLngFileForm::Utf8 : TLngFileForm::Cp1252;
    for (const auto& file : o.files) {
        TLngFileForm sourceForm = TLngFileForm::Cp1252;
        read.push_back(readLines(file, o, false, false, &sourceForm));
        if (sourceForm == TLngFileForm::Utf8)
            form = TLngFileForm::Utf8;
    }
    std::vector<TStringList> sources;
    // A character that code page 1252 lacks ends the join at the first source that has one, with
    // all such characters of that source listed and nothing written.
    for (size_t i = 0; i < read.size(); ++i)
        sources.push_back(toAnsi(read[i], o.files[i], form));
    writeLines(JoinSources(sources, o.plain), o.out, form);
    return 0;
}

// Output written as it is made, so that a large export never holds its whole text: a file is
// replaced only when all is written (a failed run leaves the old one).
class Output {
public:
    // holdStandardOutput: standard output gets the whole text at Commit only.
    explicit Output(const std::string& name, bool holdStandardOutput = false)
        : name_(name), hold_(holdStandardOutput) {
        // replacement_ stays null for standard output; Pass, Commit and flush go by that.
        if (name.empty() || name == "-")
            return;
        try {
            replacement_ = std::make_unique<TReplacement>(FilePath(name));
        } catch (const Exception& e) {
            fileError(name, e);
        }
    }
    // Callers append here and then call Pass; what they append reaches the file or standard output
    // with a later flush.
    std::string& Buffer() { return buffer_; }
    // Writes out what the buffer holds once it is large.
    void Pass() {
        // Held standard output grows in memory until Commit, since what has been printed cannot be
        // taken back. A file may be written early, as it goes into the replacement.
        if (buffer_.size() >= kChunk && (replacement_ || !hold_))
            flush();
    }
    void Commit() {
        // The rest below the chunk size is still in the buffer; committing without this flush
        // would cut off the end of the file.
        flush();
        if (!replacement_)
            return;
        try {
            replacement_->Commit();
        } catch (const Exception& e) {
            fileError(name_, e);
        }
    }

private:
    // 1 << 20 bytes, that is 1 MiB. The buffer may go beyond it by the last entry, as Pass runs
    // between entries.
    static constexpr size_t kChunk = 1 << 20;
    void flush() {
        if (!replacement_) {
            std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
        } else {
            try {
                replacement_->Write(buffer_);
            } catch (const Exception& e) {
                fileError(name_, e);
            }
        }
        buffer_.clear();
    }
    std::string name_;
    bool hold_ = false;
    std::string buffer_;
    std::unique_ptr<TReplacement> replacement_;
};

// Output as the device a QXmlStreamWriter writes to.
class OutputDevice : public QIODevice {
public:
    // Opened at once, because a QIODevice refuses writes until it is open. It keeps a reference,
    // so the Output must outlive the device.
    explicit OutputDevice(Output& out) : out_(out) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // Data is only collected here. The device does not flush; whoever drives the writer has to
        // call Pass.
        out_.Buffer().append(data, static_cast<size_t>(size));
        return size;
    }

private:
    Output& out_;
};

// A language file's lines as views into bytes, its one buffer (descrambled where it stands),
// checked as readLines checks them.
TLngLinesView lineViews(const std::string& name, const Options& o, bool scrambled,
                        std::string& bytes, TLngFileForm* formOut = nullptr) {
    // The caller owns this buffer and the returned view points into it: it must live as long as
    // the view and must not be changed meanwhile.
    bytes = readBytes(name);
    const TLngFileForm form = LngFileFormOf(bytes);
    if (formOut)
        *formOut = form;
    bool ansi = false;
    if (form == TLngFileForm::Utf8) {
        // Takes off the mark by the difference in size, before the views are laid over the buffer.
        bytes.erase(0, bytes.size() - LngFileBody(bytes, form).size());
    } else if (o.fromUtf8) {
        if (!IsValidUtf8(bytes))
            readLines(name, o, scrambled); // names the line
    } else {
        refuseUtf8(name, bytes);
        // Tells the view that its bytes are code page 1252, so that its Utf8 converts a line when
        // asked; UTF-8 bytes are given as they are.
        ansi = true;
    }
    if (bytes.size() >= 0xFFFFFFFFu) // lines are found by 32-bit offsets
        throw EContent(name + ": over 4 GB; no language file is that large");
    // Has to happen before the views are built. It works for both forms in one pass over the
    // buffer.
    if (scrambled)
        DescrambleInPlace(bytes); // UTF-8 bytes and line breaks are outside the scrambled band
    TLngLinesView lines(bytes, ansi);
    if (form == TLngFileForm::Utf8) {
        std::string scratch;
        // With --from-utf8 the whole text was tested above; a marked file is tested here line by
        // line, so that the message can name the line.
        for (size_t i = 0; i < lines.Count(); ++i)
            if (!IsValidUtf8(lines.Utf8(i, scratch)))
                throw EContent(name + ":" + std::to_string(i + 1) +
                               ": not valid UTF-8 in a file of the UTF-8 form");
    }
    return lines;
}

// Writes one language file as PO, POT or TS. The two buffers are declared before the views and
// stay alive until the last entry is written.
int exportFile(const Options& o, const std::string& command) {
    if (o.files.size() != 1 || o.out.empty())
        throw EUsage(command + " needs one file and -o OUT");
    const bool po = command != "export-ts";
    const bool asTemplate = command == "export-pot";
    const std::string& file = o.files[0];
    const std::string name = baseName(file);
    const std::string language = LanguageOfFile(name);
    // A template's source texts are the file's own, so its reference language is the file's
    // language; an export without a reference leaves it empty.
    const std::string referenceLanguage = asTemplate ? language
                                          : o.reference.empty()
                                              ? ""
                                              : LanguageOfFile(baseName(o.reference));
    // The texts stay in the files' buffers; each entry is written as it is made.
    std::string bytes, referenceBytes;
    const TLngLinesView lines = lineViews(file, o, !o.plain, bytes);
    const std::vector<std::string> none;
    // A view of no lines stands for "no reference".
    TLngLinesView reference(none);
    if (!o.reference.empty())
        reference = lineViews(o.reference, o, !o.plain, referenceBytes);
    Output out(o.out);
    // A template without --reference takes its source texts from the file itself; other exports
    // get them from the reference, which may be empty.
    const TLngLinesView& sources = asTemplate && o.reference.empty() ? lines : reference;
    if (!po) {
        OutputDevice device(out);
        TTsWriter writer(&device, name, language, referenceLanguage);
        ForEachExchangeEntry(lines, sources, [&](const TLngEntryView& e) {
            writer.Add(e);
            out.Pass();
        });
        // The order matters: Finish completes the document through the device into the buffer, and
        // Commit then flushes the buffer and replaces the file.
        writer.Finish();
        out.Commit();
        return 0;
    }
    // The header is put into the still empty buffer, ahead of the first entry.
    out.Buffer() =
        PoHeader(name, asTemplate ? std::string() : language, referenceLanguage, asTemplate);
    ForEachExchangeEntry(lines, sources, [&](const TLngEntryView& e) {
        AppendPoEntry(out.Buffer(), e, name, asTemplate);
        out.Pass();
    });
    out.Commit();
    return 0;
}

// The entries of a PO or TS file; a TS file that is a regular file is read as it streams in.
TLngEntryTable readEntries(const std::string& file, bool po) {
    // Turns a reader's error into refused content, which gives exit code 1 and a message that
    // names the file.
    const auto refused = [&](const std::runtime_error& e) {
        return EContent(file + ": " + e.what() + "\nnothing written");
    };
    if (!po && file != "-") {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            QFile device;
            // With AutoCloseHandle the QFile owns the descriptor from here on and closes it on
            // return as well as on a throw, so neither path closes it by hand.
            if (device.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                try {
                    return ReadTsTable(&device, static_cast<size_t>(st.st_size));
                } catch (const std::runtime_error& e) {
                    throw refused(e);
                }
            }
        }
        // Reached with an open descriptor if the file is not a regular one or the QFile did not
        // take it; the file is then read whole below.
        if (fd >= 0)
            ::close(fd);
    }
    std::string bytes = readBytes(file);
    try {
        return po ? ReadPoTable(std::move(bytes)) : ReadTsTable(bytes);
    } catch (const std::runtime_error& e) {
        throw refused(e);
    }
}

// Reads the entries, lays them over the file to be replaced by way of ApplyImportRule, and commits
// the result only if neither that rule nor the tests on the written lines refused something.
int importFile(const Options& o, bool po) {
    if (o.files.size() != 1 || o.out.empty())
        throw EUsage(std::string(po ? "import-po" : "import-ts") + " needs one file and -o OUT");
    const std::string& file = o.files[0];
    const TLngEntryTable entries = readEntries(file, po);
    TLngImportOptions options;
    options.File = file;
    options.Out = o.out;
    options.Po = po;
    options.KeepRetired = o.keepRetired;
    // The file the import replaces, whose translations the import rule keeps, and whose form
    // the import keeps.
    TLngFileForm form = TLngFileForm::Cp1252;
    std::string earlierBytes;
    const std::vector<std::string> none;
    TLngLinesView earlier(none);
    // Standard output replaces no file, and a missing one has nothing to keep: earlier stays empty
    // and the form stays code page 1252.
    if (o.out != "-" && FileExists(FilePath(o.out))) {
        Options asStored = o;
        // --from-utf8 is switched off for this file: it is read in its own form, by its mark, and
        // unmarked UTF-8 is refused.
        asStored.fromUtf8 = false;
        earlier = lineViews(o.out, asStored, !o.plain, earlierBytes, &form);
    }
    // Comes after lineViews has set the form, so --utf8 wins over a code page 1252 file; a file
    // already in the UTF-8 form keeps it without the option.
    if (o.utf8)
        form = TLngFileForm::Utf8;
    // Written as it is made into the replacement, which is committed only when no entry was
    // refused (standard output is held until then); a file that cannot be written is named
    // after the refusals.
    std::unique_ptr<Output> out;
    std::string fileFault;
    // Opens the output at the first line that is to be written. A failure is remembered in
    // fileFault and not tried again; the import runs on, so that refusals of entries are still
    // found.
    const auto output = [&]() -> Output* {
        if (!out && fileFault.empty()) {
            try {
                // true holds back standard output until Commit, so a refusal late in the run
                // leaves nothing printed.
                out = std::make_unique<Output>(o.out, true);
                if (form == TLngFileForm::Utf8)
                    out->Buffer() = kUtf8FileMark;
            } catch (const EFile& e) {
                fileFault = e.what();
            }
        }
        return out.get();
    };
    std::string errors;
    std::string scratch;
    const TLngImport imported =
        ApplyImportRule(entries, earlier, options, [&](size_t i, std::string_view line) {
            const auto where = [&] {
                // i counts from 0, the entries in messages from 1: index 0 is shown as entry 1.
                return EntryWhere(file, static_cast<int>(i) + 1, entries.Key(i));
            };
            // Lines are separated by CR LF in the file, so a break inside a text would split it
            // into two entries.
            if (line.find_first_of("\r\n") != std::string_view::npos)
                errors += where() + "a line break; a language line holds none\n";
            if (form == TLngFileForm::Utf8) {
                scratch.assign(line);
            } else {
                scratch.assign(line);
                const TForeignCharacter f = FirstCharacterNotInCodePage(scratch);
                if (f.Column > 0)
                    errors += where() + "character " + DescribeCharacter(f.Character) +
                              " is not in code page 1252 (--utf8 writes the UTF-8 form)\n";
                scratch = Utf8ToAnsi(scratch);
            }
            // After the first fault the lines are still tested, so that the message lists all of
            // them, but no more is written.
            if (!errors.empty())
                return; // nothing is written
            Output* to = output();
            if (!to)
                return;
            // Scrambling is the last step, on the bytes in their final encoding.
            to->Buffer() += o.plain ? scratch : ScrambleLine(scratch);
            to->Buffer() += "\r\n";
            to->Pass();
        });
    // The rule's refusals are complete only when ApplyImportRule returns, after lines may have
    // been written; throwing here leaves that output uncommitted.
    errors = imported.Errors + errors;
    if (!errors.empty())
        throw EContent(errors.substr(0, errors.size() - 1) + "\nnothing written");
    // Asked once more for an import that wrote no line: the output is opened now, so an empty
    // result still makes a file. Null means that opening failed, now or earlier.
    if (!output())
        throw EFile(fileFault);
    out->Commit();
    // The report comes after Commit, so a run that could not replace the file does not announce
    // what it kept. It goes to standard error, apart from lines written to standard output.
    std::cerr << imported.Report;
    return 0;
}

} // namespace

// Joins the sources in the order given, without looking for keys that occur twice. The lines are
// already in the output's encoding.
TStringList JoinSources(const std::vector<TStringList>& sources, bool plain) {
    TStringList out;
    for (const auto& source : sources)
        for (const auto& line : source.Lines()) {
            // The test for a blank line comes first because line[0] needs a line with content.
            // Just a "#" in the first column makes a comment: " # x" is kept as a line.
            if (TrimmedCopy(line).empty() || line[0] == '#')
                continue;
            out.Add(plain ? line : ScrambleLine(line));
        }
    return out;
}

// Keys are compared in the form UpperCaseGerman gives them but returned as have spells them, in
// its order. If have holds "Open" and "OPEN" and lack holds neither, the result is "Open" alone,
// as seen stops the second.
std::vector<std::string> KeysMissingIn(const TStringList& have, const TStringList& lack) {
    std::set<std::string> present;
    for (const auto& line : lack.Lines())
        present.insert(UpperCaseGerman(KeyOfLine(line)));
    std::vector<std::string> missing;
    std::set<std::string> seen;
    for (const auto& line : have.Lines()) {
        const std::string key = UpperCaseGerman(KeyOfLine(line));
        if (!present.count(key) && seen.insert(key).second)
            missing.push_back(KeyOfLine(line));
    }
    return missing;
}

int RunLngTool(const std::vector<std::string>& args) {
    // Declared outside the try so that the handler for EUsage can still look up the command's
    // usage line.
    std::string command;
    try {
        if (args.empty())
            throw EUsage("no command");
        command = args[0];
        // Handled before parseOptions, which skips the first argument and would not see an option
        // standing there.
        if (command == "-h" || command == "--help" || command == "help") {
            std::cout << usageText();
            return 0;
        }
        if (command == "--version")
            return ReportVersion("vornaxel-lngtool");
        const Options o = parseOptions(args);
        if (o.version)
            return ReportVersion("vornaxel-lngtool");
        // Help for a command that does not exist falls through to the unknown command below, which
        // gives exit code 2 instead of 0.
        if (o.help && !usageLine(command).empty()) {
            std::cout << usageLine(command);
            return 0;
        }
        if (command == "scramble" || command == "descramble")
            return convert(o, command == "scramble");
        if (command == "check")
            return check(o);
        if (command == "diff")
            return diff(o);
        if (command == "join")
            return join(o);
        if (command == "export-po" || command == "export-ts" || command == "export-pot")
            return exportFile(o, command);
        if (command == "import-po" || command == "import-ts")
            return importFile(o, command == "import-po");
        const std::string unknown = command;
        // With the name cleared, usageLine finds nothing and the handler prints the whole usage
        // text; the name is copied first for the message.
        command.clear();
        throw EUsage("unknown command " + unknown);
    } catch (const EUsage& e) {
        const std::string line = usageLine(command);
        std::cerr << "vornaxel-lngtool: " << e.what() << "\n"
                  << (line.empty() ? usageText() : line);
        return 2;
    } catch (const EContent& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const EFile& e) {
        std::cerr << "vornaxel-lngtool: " << e.what() << "\n";
        return 2;
    } catch (const Exception& e) {
        // An error that no command has wrapped in EFile; its text is in the ANSI code page, unlike
        // the UTF-8 messages of the classes above.
        std::cerr << "vornaxel-lngtool: " << AnsiToUtf8(e.what()) << "\n";
        return 2;
    }
}
