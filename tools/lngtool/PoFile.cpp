#include "PoFile.h"

#include "Utf8.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

std::string quoted(std::string_view text) {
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

std::string comment(std::string_view text) {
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
    for (++i; i < line.size(); ++i) {
        if (line[i] == '"') // strings side by side are one, as lconvert ends a \x escape
            return out + unquote(line, i, number);
        if (line[i] != ' ' && line[i] != '\t')
            fail("text after the string");
    }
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
    bool fuzzy = false;
    bool plural = false;
    std::string context, id, str;
    std::vector<std::string> notes;
    int firstLine = 0;
};

} // namespace

std::string PoHeader(const std::string& fileName, const std::string& language,
                     const std::string& referenceLanguage, bool asTemplate) {
    std::string out = "# " + comment(fileName) +
                      ": a language file of vornaxel. msgctxt is the key; keep it as it is.\n"
                      "msgid \"\"\nmsgstr \"\"\n"
                      "\"Project-Id-Version: " +
                      comment(fileName) + "\\n\"\n" +
                      (asTemplate ? "\"POT-Creation-Date: " : "\"PO-Revision-Date: ") +
                      revisionDate() +
                      "\\n\"\n"
                      "\"Last-Translator: \\n\"\n"
                      "\"Language-Team: \\n\"\n"
                      "\"MIME-Version: 1.0\\n\"\n"
                      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
    if (!language.empty() && !asTemplate)
        out += "\"Language: " + language + "\\n\"\n";
    if (!referenceLanguage.empty())
        out += "\"X-Source-Language: " + referenceLanguage + "\\n\"\n";
    return out;
}

void AppendPoEntry(std::string& out, const TLngEntryView& e, const std::string& fileName,
                   bool asTemplate) {
    out += "\n";
    if (!e.HasEquals)
        out += "#. " + std::string(kNoEqualsNote) + "\n";
    else if (e.Key.empty())
        out += "#. " + std::string(kEmptyKeyNote) + "\n";
    else if (e.Key.find('|') != std::string_view::npos &&
             !(e.Key.size() >= 2 && e.Key[0] == '~' && e.Key[1] != '~' && e.Key[1] != '|'))
        out += "#. " + std::string(kVerbatimKeyNote) + "\n";
    if (e.DuplicateOf)
        out += "#. " + std::string(kDuplicateNote) + std::to_string(e.DuplicateOf) + " only.\n";
    out += "#: " + comment(fileName) + ":" + std::to_string(e.Line) + "\n";
    if (e.Untranslated && !e.Value.empty() && !asTemplate)
        out += "#, fuzzy\n";
    out += "msgctxt " + quoted(e.Key) + "\n";
    out += "msgid " + quoted(e.Source) + "\n";
    out += "msgstr " + quoted(asTemplate ? std::string_view() : e.Value) + "\n";
}

namespace {
std::string writePo(const std::vector<TLngEntry>& entries, const std::string& fileName,
                    const std::string& language, const std::string& referenceLanguage,
                    bool asTemplate) {
    std::string out = PoHeader(fileName, language, referenceLanguage, asTemplate);
    for (const auto& e : entries)
        AppendPoEntry(out, ViewOf(e), fileName, asTemplate);
    return out;
}

} // namespace

std::string WritePo(const std::vector<TLngEntry>& entries, const std::string& fileName,
                    const std::string& language, const std::string& referenceLanguage) {
    return writePo(entries, fileName, language, referenceLanguage, false);
}

std::string WritePot(const std::vector<TLngEntry>& entries, const std::string& fileName,
                     const std::string& referenceLanguage) {
    return writePo(entries, fileName, std::string(), referenceLanguage, true);
}

namespace {

// The charset the header declares ("CHARSET" is the template's placeholder: UTF-8), found in
// the raw bytes: every charset a PO file may declare keeps ASCII as it is.
std::string declaredCharset(const std::string& bytes) {
    const std::string tag = "charset=";
    const auto at = bytes.find(tag);
    if (at == std::string::npos)
        return {};
    const auto end = bytes.find_first_of(" ;\\\"\r\n", at + tag.size());
    return bytes.substr(at + tag.size(), end == std::string::npos ? end : end - at - tag.size());
}

bool isUtf8Name(std::string name) {
    for (auto& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.empty() || name == "UTF-8" || name == "UTF8" || name == "CHARSET" ||
           name == "ASCII" || name == "US-ASCII";
}

std::string toUtf8(const std::string& bytes, const std::string& charset) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw EPoFormat("the declared charset \"" + charset + "\" is not known");
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* to = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1))
        throw EPoFormat("byte " + std::to_string(bytes.size() - inLeft + 1) +
                        " is not a character of the declared charset \"" + charset + "\"");
    out.resize(out.size() - outLeft);
    return out;
}

// lconvert's form of a message with a Qt context: "context|key", "~" and "|" escaped by "~".
bool splitQtContext(const std::string& context, std::string& key) {
    std::string part;
    for (size_t i = 0; i < context.size(); ++i) {
        if (context[i] == '~' && i + 1 < context.size()) {
            part += context[++i];
        } else if (context[i] == '|') {
            key.clear();
            for (size_t k = i + 1; k < context.size(); ++k)
                key += context[k] == '~' && k + 1 < context.size() ? context[++k] : context[k];
            return true;
        } else {
            part += context[i];
        }
    }
    return false;
}

std::string keyNamed(const PoMessage& m) {
    return "PO line " + std::to_string(m.firstLine) + " (key \"" + m.context + "\")";
}

} // namespace

std::string PoText(const std::string& bytes) {
    std::string text = bytes;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3); // a byte order mark some editors write
    const std::string charset = declaredCharset(text);
    if (!isUtf8Name(charset))
        text = toUtf8(text, charset);
    if (!IsValidUtf8(text))
        throw EPoFormat("not valid UTF-8 (the header declares " +
                        (charset.empty() ? std::string("no charset") : charset) + ")");
    return text;
}

std::vector<TLngEntry> ReadPo(const std::string& bytes) {
    const std::string text = PoText(bytes);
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
        auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            if (end == text.size())
                break;
            continue;
        }
        line = line.substr(first);
        // A retired entry ("#~") is read like any other and dropped at the end, so that it
        // neither swallows the entry after it nor leaves its strings to it.
        bool obsolete = false;
        if (line.rfind("#~", 0) == 0) {
            obsolete = true;
            line = line.substr(2);
            if (!line.empty() && line[0] == '|')
                continue; // a previous msgid of a retired entry
            first = line.find_first_not_of(" \t");
            if (first == std::string::npos)
                continue;
            line = line.substr(first);
        }
        if (line[0] == '#') {
            if (seenStr)
                finish();
            if (line.rfind("#.", 0) == 0)
                current.notes.push_back(
                    line.substr(line.find_first_not_of(" ", 2) == std::string::npos
                                    ? line.size()
                                    : line.find_first_not_of(" ", 2)));
            if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string::npos)
                current.fuzzy = true;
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
        // A msgctxt or msgid after a msgstr, or of the other kind (retired or not), begins the
        // next entry.
        if ((keyword == "msgctxt" || keyword == "msgid") &&
            (seenStr || ((current.hasId || current.hasContext) && current.obsolete != obsolete)))
            finish();
        if (keyword == "msgctxt" || keyword == "msgid")
            current.obsolete = obsolete;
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
            current.plural = true;
            target = nullptr;
            unquote(line, valueAt, number);
        } else if (keyword == "msgstr") {
            current.str = unquote(line, valueAt, number);
            target = &current.str;
            seenStr = true;
        } else if (keyword.rfind("msgstr[", 0) == 0) {
            current.plural = true;
            unquote(line, valueAt, number);
            target = nullptr;
            seenStr = true;
        } else {
            throw EPoFormat("PO line " + std::to_string(number) + ": unknown keyword \"" + keyword +
                            "\"");
        }
    }
    finish();
    bool qtContexts = false;
    std::vector<TLngEntry> entries;
    std::string refused;
    for (auto& m : messages) {
        if (!m.hasContext && m.id.empty() && !m.obsolete) {
            qtContexts = m.str.find("X-Qt-Contexts: true") != std::string::npos;
            continue; // the header
        }
        if (m.obsolete && !m.hasContext)
            continue; // retired and without a key: no line of ours
        // lconvert writes no msgctxt for an empty key: ours when it carries our note.
        if (!m.hasContext && std::any_of(m.notes.begin(), m.notes.end(), [](const auto& note) {
                return note.rfind(kNoEqualsNote, 0) == 0 ||
                       note.find(kEmptyKeyNote) != std::string::npos;
            }))
            m.hasContext = true;
        if (!m.hasContext) {
            refused += "PO line " + std::to_string(m.firstLine) + " (msgid \"" + m.id +
                       "\"): an entry without msgctxt (the key)\n";
            continue;
        }
        TLngEntry e;
        bool ours = false; // a line of our own export: its context is the key as it stands
        // Our notes, also as lconvert writes a TS file's one note of several ("... only.").
        for (const auto& note : m.notes) {
            if (note.rfind(kNoEqualsNote, 0) == 0) {
                e.HasEquals = false;
                ours = true;
            }
            if (note.find(kEmptyKeyNote) != std::string::npos ||
                note.find(kVerbatimKeyNote) != std::string::npos)
                ours = true;
            if (note.find(kDuplicateNote) != std::string::npos)
                e.DuplicateNote = true;
        }
        // A key of ours begins with "~" and a letter; lconvert's form escapes a "~" as "~~", so
        // a plain "~KEY" is the key with or without lconvert's header.
        const std::string& c = m.context;
        const bool plain =
            ours || (c.size() >= 2 && c[0] == '~' && c[1] != '~' && c[1] != '|') || c == "~";
        std::string key;
        const bool split = !plain && splitQtContext(c, key);
        if (plain) {
        } else if (qtContexts) {
            if (!split) {
                if (!m.obsolete)
                    refused += keyNamed(m) + ": a Qt context without \"|key\"\n";
                continue;
            }
            m.context = key; // lconvert's "context|key"
        } else if (c.find('|') != std::string::npos) {
            // "context|key" without the header that says so: lconvert's form when its key part
            // is an escaped key ("|~~KEY"), else nobody's key.
            if (!split || c.find("|~~") == std::string::npos) {
                if (!m.obsolete)
                    refused += keyNamed(m) +
                               ": a context with \"|\" but without the header "
                               "\"X-Qt-Contexts: true\" (lconvert's \"context|key\"?)\n";
                continue;
            }
            e.ReadNote =
                "lconvert's context \"" + c + "\" read as its key without the header X-Qt-Contexts";
            m.context = key;
        }
        if (m.plural && !m.obsolete) {
            refused += keyNamed(m) +
                       ": a plural entry (msgid_plural, msgstr[n]); a language line holds one "
                       "text\n";
            continue;
        }
        e.Line = static_cast<int>(entries.size()) + 1;
        e.Key = m.context;
        e.Source = m.id;
        e.Value = e.HasEquals ? m.str : std::string();
        // Qt's tools join length variants with U+2762: the first is the text.
        const auto variant = e.Value.find("\xE2\x9D\xA2");
        if (variant != std::string::npos) {
            e.Value.erase(variant);
            e.ReadNote = "length variants: the first taken";
        }
        e.Fuzzy = m.fuzzy;
        if (m.obsolete)
            e.Retired = "obsolete";
        entries.push_back(std::move(e));
    }
    if (!refused.empty())
        throw EPoFormat(refused.substr(0, refused.size() - 1));
    return entries;
}
