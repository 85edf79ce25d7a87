#include "PoFile.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string comment(const std::string& text) {
    std::string out;
    for (const char ch : text)
        out += static_cast<unsigned char>(ch) < 0x20 ? ' ' : ch;
    return out;
}

// The string of a PO line beginning with a quote; throws on a malformed one.
std::string unquote(const std::string& line, size_t from, int number) {
    const auto fail = [number](const char* what) {
        throw EPoFormat("PO line " + std::to_string(number) + ": " + what);
    };
    if (from >= line.size() || line[from] != '"')
        fail("a quoted string is expected");
    std::string out;
    size_t i = from + 1;
    for (; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        if (++i >= line.size())
            fail("the string ends in an escape");
        const char e = line[i];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        case '\\':
        case '"':
        case '\'':
        case '?':
            out += e;
            break;
        case 'x': {
            int value = 0, digits = 0;
            while (i + 1 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
                value = value * 16 + std::stoi(std::string(1, line[++i]), nullptr, 16);
                ++digits;
            }
            if (digits == 0 || value > 0xFF)
                fail("a bad \\x escape");
            out += static_cast<char>(value);
            break;
        }
        default:
            if (e < '0' || e > '7')
                fail("an unknown escape");
            int value = e - '0';
            for (int n = 0;
                 n < 2 && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '7'; ++n)
                value = value * 8 + (line[++i] - '0');
            if (value > 0xFF)
                fail("a bad octal escape");
            out += static_cast<char>(value);
        }
    }
    if (i >= line.size())
        fail("the string is not closed");
    for (++i; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '\t')
            fail("text after the string");
    return out;
}

std::string revisionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M+0000", &utc);
    return text;
}

struct PoMessage {
    bool hasContext = false;
    bool hasId = false;
    bool obsolete = false;
    std::string context, id, str;
    std::vector<std::string> notes;
    int firstLine = 0;
};

} // namespace

std::string WritePo(const std::vector<TLngEntry>& entries, const std::string& fileName,
                    const std::string& language, const std::string& referenceLanguage) {
    std::string out = "# " + comment(fileName) +
                      ": a language file of vornaxel. msgctxt is the key; keep it as it is.\n"
                      "msgid \"\"\nmsgstr \"\"\n"
                      "\"Project-Id-Version: " +
                      comment(fileName) +
                      "\\n\"\n"
                      "\"PO-Revision-Date: " +
                      revisionDate() +
                      "\\n\"\n"
                      "\"Last-Translator: \\n\"\n"
                      "\"Language-Team: \\n\"\n"
                      "\"MIME-Version: 1.0\\n\"\n"
                      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
    if (!language.empty())
        out += "\"Language: " + language + "\\n\"\n";
    if (!referenceLanguage.empty())
        out += "\"X-Source-Language: " + referenceLanguage + "\\n\"\n";
    for (const auto& e : entries) {
        out += "\n";
        if (!e.HasEquals)
            out += "#. " + std::string(kNoEqualsNote) + "\n";
        if (e.DuplicateOf)
            out += "#. Duplicate key: the programs read line " + std::to_string(e.DuplicateOf) +
                   " only.\n";
        out += "#: " + comment(fileName) + ":" + std::to_string(e.Line) + "\n";
        if (e.Untranslated && !e.Value.empty())
            out += "#, fuzzy\n";
        out += "msgctxt " + quoted(e.Key) + "\n";
        out += "msgid " + quoted(e.Source) + "\n";
        out += "msgstr " + quoted(e.Value) + "\n";
    }
    return out;
}

std::vector<TLngEntry> ReadPo(const std::string& text) {
    std::vector<PoMessage> messages;
    PoMessage current;
    std::string* target = nullptr; // the string that continuation lines extend
    bool seenStr = false;
    const auto finish = [&] {
        if (current.hasId)
            messages.push_back(current);
        current = PoMessage();
        target = nullptr;
        seenStr = false;
    };
    int number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            if (end == text.size())
                break;
            continue;
        }
        line = line.substr(first);
        if (line.rfind("#~", 0) == 0) {
            if (seenStr)
                finish();
            current.obsolete = true;
            continue;
        }
        if (line[0] == '#') {
            if (seenStr)
                finish();
            if (line.rfind("#.", 0) == 0)
                current.notes.push_back(
                    line.substr(line.find_first_not_of(" ", 2) == std::string::npos
                                    ? line.size()
                                    : line.find_first_not_of(" ", 2)));
            continue;
        }
        if (line[0] == '"') {
            if (!target)
                throw EPoFormat("PO line " + std::to_string(number) +
                                ": a string without a keyword");
            *target += unquote(line, 0, number);
            continue;
        }
        const auto space = line.find_first_of(" \t");
        const std::string keyword = line.substr(0, space);
        const size_t valueAt = space == std::string::npos ? line.size() : line.find('"', space);
        if (keyword == "msgctxt" || (keyword == "msgid" && !current.hasContext)) {
            if (seenStr)
                finish();
        }
        if (keyword == "msgctxt") {
            current.hasContext = true;
            current.firstLine = number;
            current.context = unquote(line, valueAt, number);
            target = &current.context;
        } else if (keyword == "msgid") {
            if (!current.firstLine)
                current.firstLine = number;
            current.hasId = true;
            current.id = unquote(line, valueAt, number);
            target = &current.id;
        } else if (keyword == "msgid_plural") {
            target = nullptr;
            unquote(line, valueAt, number);
        } else if (keyword == "msgstr" || keyword == "msgstr[0]") {
            current.str = unquote(line, valueAt, number);
            target = &current.str;
            seenStr = true;
        } else if (keyword.rfind("msgstr[", 0) == 0) {
            unquote(line, valueAt, number);
            target = nullptr;
            seenStr = true;
        } else {
            throw EPoFormat("PO line " + std::to_string(number) + ": unknown keyword \"" + keyword +
                            "\"");
        }
    }
    finish();
    std::vector<TLngEntry> entries;
    for (const auto& m : messages) {
        if (m.obsolete || (!m.hasContext && m.id.empty()))
            continue; // the header, and entries the translation tool retired
        if (!m.hasContext)
            throw EPoFormat("PO line " + std::to_string(m.firstLine) +
                            ": an entry without msgctxt (the key)");
        TLngEntry e;
        e.Line = static_cast<int>(entries.size()) + 1;
        e.Key = m.context;
        e.Source = m.id;
        e.HasEquals = true;
        for (const auto& note : m.notes)
            if (note == kNoEqualsNote)
                e.HasEquals = false;
        e.Value = e.HasEquals ? m.str : std::string();
        entries.push_back(std::move(e));
    }
    return entries;
}
