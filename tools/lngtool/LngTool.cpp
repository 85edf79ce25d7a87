#include "LngTool.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "LTrans.h"
#include "LngCheck.h"
#include "LngEntries.h"
#include "PoFile.h"
#include "SafeFile.h"
#include "SysUtils.h"
#include "TsFile.h"
#include "Utf8.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace {

// Input the tool refuses (exit 1); the message is UTF-8.
class EContent : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    std::vector<std::string> files;
    std::string out;
    std::string reference;
    bool plain = false;
    bool fromUtf8 = false;
};

// Options may stand anywhere after the command; "-" alone is standard input or output.
Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw EUsage(a + " needs a file name");
            return args[++i];
        };
        if (a == "--plain")
            o.plain = true;
        else if (a == "--from-utf8")
            o.fromUtf8 = true;
        else if (a == "-o")
            o.out = value();
        else if (a == "--reference")
            o.reference = value();
        else if (a.size() > 1 && a[0] == '-')
            throw EUsage("unknown option " + a);
        else
            o.files.push_back(a);
    }
    return o;
}

std::string readBytes(const std::string& name) {
    if (name == "-")
        return std::string(std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>());
    return ReadWholeFile(FilePath(name)); // argv's bytes, as the system gave them
}

int lineOfOffset(const std::string& bytes, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < bytes.size(); ++i)
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    return line;
}

size_t firstNonAscii(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return i;
    return std::string::npos;
}

// The lines of a file as UTF-8: CP1252 converted, or with fromUtf8 the UTF-8 as it is. A file
// that is UTF-8 with characters beyond ASCII is refused without fromUtf8: read as CP1252 it
// would show "Ã¤" for "ä".
std::vector<std::string> readLines(const std::string& name, const Options& o, bool scrambled) {
    const std::string bytes = readBytes(name);
    const size_t high = firstNonAscii(bytes);
    if (!o.fromUtf8 && high != std::string::npos && IsValidUtf8(bytes))
        throw EContent(name + ":" + std::to_string(lineOfOffset(bytes, high)) +
                       ": the text is UTF-8, not code page 1252; convert it or give --from-utf8");
    TStringList lines;
    lines.SetText(bytes);
    if (o.fromUtf8 && !IsValidUtf8(bytes)) {
        for (int i = 0; i < lines.Count(); ++i)
            if (!IsValidUtf8(lines[i]))
                throw EContent(name + ":" + std::to_string(i + 1) + ": not valid UTF-8");
        throw EContent(name + ": not valid UTF-8");
    }
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(lines.Count()));
    for (const auto& line : lines.Lines()) {
        const std::string plain = scrambled ? DescrambleLine(line) : line;
        out.push_back(o.fromUtf8 ? plain : AnsiToUtf8(plain));
    }
    return out;
}

// CP1252 lines; every character code page 1252 lacks is reported with its line.
TStringList toAnsi(const std::vector<std::string>& lines, const std::string& where) {
    TStringList out;
    std::string errors;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TForeignCharacter f = FirstCharacterNotInCodePage(lines[i]);
        if (f.Column > 0)
            errors += where + ":" + std::to_string(i + 1) + ": character " +
                      DescribeCharacter(f.Character) + " in column " + std::to_string(f.Column) +
                      " is not in code page 1252\n";
        out.Add(Utf8ToAnsi(lines[i]));
    }
    if (!errors.empty())
        throw EContent(errors.substr(0, errors.size() - 1));
    return out;
}

void writeText(const std::string& text, const std::string& name) {
    if (name.empty() || name == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    WriteWholeFile(FilePath(name), text);
}

void writeLines(const TStringList& lines, const std::string& name) {
    if (name.empty() || name == "-")
        writeText(lines.Text(), name);
    else
        lines.SaveToFile(FilePath(name));
}

std::string usageText() {
    return "usage:\n"
           "  lngtool scramble [IN [OUT]]          plain to stored form (\"-\" or none: "
           "stdin/stdout)\n"
           "  lngtool descramble [IN [OUT]]        stored form to plain\n"
           "  lngtool check FILE...                list lines a translator must look at\n"
           "  lngtool diff FILE1 FILE2             list keys one file has and the other lacks\n"
           "  lngtool join -o OUT SOURCE...        build a language file from plain sources\n"
           "  lngtool export-po FILE [--reference FILE] -o X.po   for gettext tools (Poedit)\n"
           "  lngtool import-po X.po -o FILE       a translated PO file back to a language file\n"
           "  lngtool export-ts FILE [--reference FILE] -o X.ts   for Qt Linguist\n"
           "  lngtool import-ts X.ts -o FILE\n"
           "options, anywhere after the command:\n"
           "  --plain       language files are not scrambled (sources: comments are skipped)\n"
           "  --from-utf8   read language files and sources written as UTF-8\n";
}

int convert(const Options& o, bool scramble) {
    if (o.files.size() > 2)
        throw EUsage("scramble and descramble take at most IN and OUT");
    const std::string in = o.files.size() > 0 ? o.files[0] : "-";
    const std::string out = o.files.size() > 1 ? o.files[1] : "-";
    TStringList lines = toAnsi(readLines(in, o, false), in);
    for (int i = 0; i < lines.Count(); ++i)
        lines.Put(i, scramble ? ScrambleLine(lines[i]) : DescrambleLine(lines[i]));
    writeLines(lines, out);
    return 0;
}

std::string problemText(const TLngProblem& p, const std::string& line) {
    if (p.Kind == TLngProblemKind::ValueTooLong)
        return AnsiToUtf8(Utf8ToAnsi(line).substr(0, 60)) + "...";
    return line;
}

int check(const Options& o) {
    if (o.files.empty())
        throw EUsage("check needs a file");
    bool found = false;
    for (const auto& file : o.files) {
        std::vector<std::string> lines;
        try {
            lines = readLines(file, o, !o.plain);
        } catch (const EContent& e) {
            std::cout << e.what() << "\n";
            found = true;
            continue;
        }
        if (lines.empty()) {
            std::cout << file << ": the file is empty\n";
            found = true;
            continue;
        }
        TLngCheckOptions options;
        options.SkipComments = o.plain; // a source, as join reads it
        for (const auto& p : CheckLanguageLines(lines, options)) {
            std::cout << file << ":" << p.Line << ": " << LngProblemDescription(p) << ": "
                      << ShownText(problemText(p, lines[static_cast<size_t>(p.Line - 1)])) << "\n";
            found = true;
        }
    }
    return found ? 1 : 0;
}

int diff(const Options& o) {
    if (o.files.size() != 2)
        throw EUsage("diff needs two files");
    const TStringList a = toAnsi(readLines(o.files[0], o, !o.plain), o.files[0]);
    const TStringList b = toAnsi(readLines(o.files[1], o, !o.plain), o.files[1]);
    const auto onlyA = KeysMissingIn(a, b);
    const auto onlyB = KeysMissingIn(b, a);
    for (const auto& k : onlyA)
        std::cout << "only in " << o.files[0] << ": " << ShownText(AnsiToUtf8(k)) << "\n";
    for (const auto& k : onlyB)
        std::cout << "only in " << o.files[1] << ": " << ShownText(AnsiToUtf8(k)) << "\n";
    return onlyA.empty() && onlyB.empty() ? 0 : 1;
}

int join(const Options& o) {
    if (o.out.empty() || o.files.empty())
        throw EUsage("join needs -o OUT and sources");
    std::vector<TStringList> sources;
    for (const auto& file : o.files)
        sources.push_back(toAnsi(readLines(file, o, false), file));
    JoinSources(sources, o.plain).SaveToFile(FilePath(o.out));
    return 0;
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return SanitizeUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
}

int exportFile(const Options& o, bool po) {
    if (o.files.size() != 1 || o.out.empty())
        throw EUsage(std::string(po ? "export-po" : "export-ts") + " needs one file and -o OUT");
    const std::string& file = o.files[0];
    const std::vector<std::string> lines = readLines(file, o, !o.plain);
    std::vector<std::string> reference;
    if (!o.reference.empty())
        reference = readLines(o.reference, o, !o.plain);
    const auto entries = ExchangeEntries(lines, reference);
    const std::string name = baseName(file);
    const std::string language = LanguageOfFile(name);
    const std::string referenceLanguage =
        o.reference.empty() ? "" : LanguageOfFile(baseName(o.reference));
    writeText(po ? WritePo(entries, name, language, referenceLanguage)
                 : WriteTs(entries, name, language, referenceLanguage),
              o.out);
    return 0;
}

int importFile(const Options& o, bool po) {
    if (o.files.size() != 1 || o.out.empty())
        throw EUsage(std::string(po ? "import-po" : "import-ts") + " needs one file and -o OUT");
    const std::string& file = o.files[0];
    const std::string text = readBytes(file);
    if (!IsValidUtf8(text))
        throw EContent(file + ": not valid UTF-8");
    std::vector<TLngEntry> entries;
    try {
        entries = po ? ReadPo(text) : ReadTs(text);
    } catch (const std::runtime_error& e) {
        throw EContent(file + ": " + e.what());
    }
    std::string errors;
    TStringList lines;
    for (const auto& e : entries) {
        const std::string line = LineOfEntry(e);
        const std::string where =
            file + ": entry " + std::to_string(e.Line) + " (key \"" + ShownText(e.Key) + "\"): ";
        if (line.find_first_of("\r\n") != std::string::npos)
            errors += where + "a line break; a language line holds none\n";
        const TForeignCharacter f = FirstCharacterNotInCodePage(line);
        if (f.Column > 0)
            errors += where + "character " + DescribeCharacter(f.Character) +
                      " is not in code page 1252\n";
        const std::string ansi = Utf8ToAnsi(line);
        lines.Add(o.plain ? ansi : ScrambleLine(ansi));
    }
    if (!errors.empty())
        throw EContent(errors.substr(0, errors.size() - 1) + "\nnothing written");
    writeLines(lines, o.out);
    return 0;
}

} // namespace

std::string ShownText(const std::string& utf8) {
    std::string out;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        } else {
            out += ch;
        }
    }
    return out;
}

TStringList JoinSources(const std::vector<TStringList>& sources, bool plain) {
    TStringList out;
    for (const auto& source : sources)
        for (const auto& line : source.Lines()) {
            if (TrimmedCopy(line).empty() || line[0] == '#')
                continue;
            out.Add(plain ? line : ScrambleLine(line));
        }
    return out;
}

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
    try {
        if (args.empty())
            throw EUsage("no command");
        const std::string& command = args[0];
        const Options o = parseOptions(args);
        if (command == "scramble" || command == "descramble")
            return convert(o, command == "scramble");
        if (command == "check")
            return check(o);
        if (command == "diff")
            return diff(o);
        if (command == "join")
            return join(o);
        if (command == "export-po" || command == "export-ts")
            return exportFile(o, command == "export-po");
        if (command == "import-po" || command == "import-ts")
            return importFile(o, command == "import-po");
        throw EUsage("unknown command " + command);
    } catch (const EUsage& e) {
        std::cerr << "lngtool: " << e.what() << "\n" << usageText();
        return 2;
    } catch (const EContent& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const Exception& e) {
        std::cerr << "lngtool: " << AnsiToUtf8(e.what()) << "\n";
        return 2;
    }
}
