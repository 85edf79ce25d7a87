/*
 * Turns language entries into gettext PO or template text, and PO text back into a table of keys
 * and values. Writing puts out a header, then one message per entry, with "#." notes for what PO
 * has no field for; the reader looks for the same notes. Reading first brings the bytes to UTF-8,
 * then walks the lines, gathering one message at a time until the next begins, and keeps, drops or
 * refuses it. Strings are decoded inside the buffer being read, so finished entries, the current
 * message and the unread lines share it in that order. A malformed line throws at once, while
 * refused entries are collected and thrown together at the end.
 */
#include "PoFile.h"

#include "Utf8.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

// Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable in the PO file; only quotes,
// backslashes and control bytes are escaped.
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
            // Three digits always, because unquote reads at most three: byte 1 before the
            // character "2" becomes \0012 and comes back as two characters. Written as \1 it would
            // merge with the digit after it.
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Control bytes become spaces, so a line break in a file name cannot end the "#" line or the
// header string it is put into.
std::string comment(std::string_view text) {
    std::string out;
    for (const char ch : text)
        out += static_cast<unsigned char>(ch) < 0x20 ? ' ' : ch;
    return out;
}

// Decodes the string of a PO line beginning with a quote at text[from] (the line ends at end)
// to text[w...], which lies at or before it: decoded text is never longer, so a file is decoded
// where it stands. Throws on a malformed string.
void unquote(std::string& text, size_t from, size_t end, int number, size_t& w) {
    const auto fail = [number](const char* what) {
        throw EPoFormat("PO line " + std::to_string(number) + ": " + what);
    };
    if (from >= end || text[from] != '"')
        fail("a quoted string is expected");
    // Each escape takes at least two bytes and gives one, so w never overtakes i and no byte is
    // overwritten before it is read.
    const auto put = [&](char c) { text[w++] = c; };
    size_t i = from + 1;
    for (; i < end && text[i] != '"'; ++i) {
        if (text[i] != '\\') {
            put(text[i]);
            continue;
        }
        // Steps onto the character after the backslash; this also keeps an escaped quote from
        // ending the loop.
        if (++i >= end)
            fail("the string ends in an escape");
        const char e = text[i];
        switch (e) {
        case 'n':
            put('\n');
            break;
        case 't':
            put('\t');
            break;
        case 'r':
            put('\r');
            break;
        case 'a':
            put('\a');
            break;
        case 'b':
            put('\b');
            break;
        case 'f':
            put('\f');
            break;
        case 'v':
            put('\v');
            break;
        case '\\':
        case '"':
        case '\'':
        case '?':
            put(e);
            break;
        // As in C, \x takes every hex digit that follows, however many; \x41 gives "A", while
        // \x414 is over 0xFF and refused.
        case 'x': {
            int value = 0, digits = 0;
            while (i + 1 < end && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                const char d = text[++i];
                // Setting bit 0x20 turns "A" to "F" into lower case, so both cases share one
                // formula: for "B", 'b' - 'a' + 10 is 11.
                value = value * 16 + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
                if (value > 0xFF)
                    value = 0x100; // no overflow on a long run of digits
                ++digits;
            }
            if (digits == 0 || value > 0xFF)
                fail("a bad \\x escape");
            put(static_cast<char>(value));
            break;
        }
        default:
            if (e < '0' || e > '7')
                fail("an unknown escape");
            // One to three octal digits: \101 is 1*64 + 0*8 + 1 = 65, "A". Three digits can reach
            // \777, which is 511, hence the check against a byte's range.
            int value = e - '0';
            for (int n = 0; n < 2 && i + 1 < end && text[i + 1] >= '0' && text[i + 1] <= '7'; ++n)
                value = value * 8 + (text[++i] - '0');
            if (value > 0xFF)
                fail("a bad octal escape");
            put(static_cast<char>(value));
        }
    }
    if (i >= end)
        fail("the string is not closed");
    // After the closing quote only blanks or another string may follow. The recursive call goes on
    // writing at the same w, so "ab" "cd" on one line decodes to abcd.
    for (++i; i < end; ++i) {
        if (text[i] == '"') // strings side by side are one, as lconvert ends a \x escape
            return unquote(text, i, end, number, w);
        if (text[i] != ' ' && text[i] != '\t')
            fail("text after the string");
    }
}

// The time is taken in UTC because the format string writes the offset +0000 as fixed text; local
// time would make the header wrong.
std::string revisionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M+0000", &utc);
    return text;
}

// A decoded string's place in the text.
struct Span {
    // Holds offsets into the reader's buffer. They are good only until finish() sets w back to
    // kept, after which the next message is decoded over the same bytes.
    size_t at = 0, length = 0;
};

// What has been gathered of the message being read. The flags are needed besides the spans because
// an empty string and an absent one both have length 0: msgctxt "" is an empty key, no msgctxt is
// none.
struct PoMessage {
    bool hasContext = false;
    bool hasId = false;
    bool obsolete = false;
    bool fuzzy = false;
    bool plural = false;
    Span context, id, str;
    // Our notes ("#."), as our export and lconvert (one TS note of several) write them.
    bool noEqualsNote = false, emptyKeyNote = false, verbatimKeyNote = false, duplicateNote = false;
    // Zero until a msgctxt or msgid is met; error reports name this line.
    int firstLine = 0;
};

} // namespace

// The header is a message with an empty msgid and no msgctxt, which is how the reader tells it
// from an entry. The charset is fixed as UTF-8, so entries must be appended in that encoding.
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
    // A template belongs to no single language, so it carries no Language field even if one is
    // given.
    if (!language.empty() && !asTemplate)
        out += "\"Language: " + language + "\\n\"\n";
    if (!referenceLanguage.empty())
        out += "\"X-Source-Language: " + referenceLanguage + "\\n\"\n";
    return out;
}

// The order matters to the reader: a comment after a msgstr opens the next message, so the notes
// and flags must stand before the msgctxt they belong to.
void AppendPoEntry(std::string& out, const TLngEntryView& e, const std::string& fileName,
                   bool asTemplate) {
    out += "\n";
    // At most one of these three notes is written. The last is for a key such as "FILE|OPEN",
    // which would otherwise be read as lconvert's "context|key"; "~FILE|OPEN" needs none, since a
    // "~" followed by neither "~" nor "|" already marks a plain key to the reader.
    if (!e.HasEquals)
        out += "#. " + std::string(kNoEqualsNote) + "\n";
    else if (e.Key.empty())
        out += "#. " + std::string(kEmptyKeyNote) + "\n";
    else if (e.Key.find('|') != std::string_view::npos &&
             !(e.Key.size() >= 2 && e.Key[0] == '~' && e.Key[1] != '~' && e.Key[1] != '|'))
        out += "#. " + std::string(kVerbatimKeyNote) + "\n";
    // Zero means the entry is no duplicate; otherwise the number completes the note's text.
    if (e.DuplicateOf)
        out += "#. " + std::string(kDuplicateNote) + std::to_string(e.DuplicateOf) + " only.\n";
    out += "#: " + comment(fileName) + ":" + std::to_string(e.Line) + "\n";
    // An empty msgstr already means untranslated in PO, so the flag is needed only where a value
    // is present but does not count as a translation.
    if (e.Untranslated && !e.Value.empty() && !asTemplate)
        out += "#, fuzzy\n";
    out += "msgctxt " + quoted(e.Key) + "\n";
    out += "msgid " + quoted(e.Source) + "\n";
    // A template keeps key and source text but leaves every msgstr empty for the translator.
    out += "msgstr " + quoted(asTemplate ? std::string_view() : e.Value) + "\n";
}

namespace {
// The one writer behind both public functions; the template flag travels on to the header and to
// each entry.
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
    // The value ends at the backslash of the header's written-out \n, among others:
    // charset=UTF-8\n" gives "UTF-8". Without the tag the result is empty, which isUtf8Name
    // accepts.
    const auto end = bytes.find_first_of(" ;\\\"\r\n", at + tag.size());
    return bytes.substr(at + tag.size(), end == std::string::npos ? end : end - at - tag.size());
}

// An undeclared charset counts as UTF-8, and so does ASCII, whose bytes mean the same there. The
// name is compared in upper case, so "utf-8" passes too. A wrong declaration is still caught by
// the validity check that follows in poTextInPlace.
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
    // A character takes at most four bytes in UTF-8, so four per input byte, and a little over,
    // leaves room to convert in a single call.
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* to = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    // Closed before the result is looked at, so that the throw below does not leak the descriptor.
    iconv_close(cd);
    // iconv stops at the sequence it cannot convert and leaves inLeft counting from there: of 10
    // bytes with 4 left, 6 were converted and byte 7 is reported.
    if (done == static_cast<size_t>(-1))
        throw EPoFormat("byte " + std::to_string(bytes.size() - inLeft + 1) +
                        " is not a character of the declared charset \"" + charset + "\"");
    out.resize(out.size() - outLeft);
    return out;
}

// lconvert's form of a message with a Qt context: "context|key", "~" and "|" escaped by "~".
bool splitQtContext(const std::string& context, std::string& key) {
    std::string part;
    // The first "|" not escaped by "~" separates context from key; "Menu|~~FILE" gives the key
    // "~FILE". Further bars stay in the key, as does a lone "~" at its end. Without a separator
    // the result is false and key is left untouched.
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

std::string keyNamed(const PoMessage& m, std::string_view context) {
    return "PO line " + std::to_string(m.firstLine) + " (key \"" + std::string(context) + "\")";
}

// The PO file's bytes made UTF-8 where they stand.
void poTextInPlace(std::string& text) {
    // Has to go before parsing: left in place, it would stand before the first line's "#" or
    // keyword and the line would not be recognised.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3); // a byte order mark some editors write
    const std::string charset = declaredCharset(text);
    if (!isUtf8Name(charset))
        text = toUtf8(text, charset);
    // Checked after any conversion, so the parser sees valid UTF-8 whatever the file declared.
    if (!IsValidUtf8(text))
        throw EPoFormat("not valid UTF-8 (the header declares " +
                        (charset.empty() ? std::string("no charset") : charset) + ")");
}

} // namespace

std::string PoText(const std::string& bytes) {
    std::string text = bytes;
    poTextInPlace(text);
    return text;
}

TLngEntryTable ReadPoTable(std::string text) {
    // From here on the buffer is only overwritten, never resized, until all lines are read, so the
    // offsets in the spans and entries stay valid.
    poTextInPlace(text);
    TLngEntryTable table;
    // Strings are decoded to text[w...]; a finished entry's key and value move to text[kept...],
    // the rest of the message is dropped.
    size_t w = 0, kept = 0;
    std::string scratch;
    PoMessage current;
    Span* target = nullptr; // the string that continuation lines extend
    bool seenStr = false;
    bool qtContexts = false;
    std::string refused;
    const auto view = [&](const Span& span) {
        return std::string_view(text).substr(span.at, span.length);
    };
    // Decides what becomes of a finished message: kept in the table, dropped without a word, or
    // added to refused. Refusing does not stop the reading, so one run reports every such entry.
    // Retired entries are dropped where a live one would be refused.
    const auto take = [&](PoMessage& m) {
        if (!m.hasContext && m.id.length == 0 && !m.obsolete) {
            // Holds for the messages that follow, so the header has to come before the entries it
            // describes.
            qtContexts = view(m.str).find("X-Qt-Contexts: true") != std::string_view::npos;
            return; // the header
        }
        if (m.obsolete && !m.hasContext)
            return; // retired and without a key: no line of ours
        // lconvert writes no msgctxt for an empty key: ours when it carries our note.
        if (!m.hasContext && (m.noEqualsNote || m.emptyKeyNote))
            m.hasContext = true;
        if (!m.hasContext) {
            refused += "PO line " + std::to_string(m.firstLine) + " (msgid \"" +
                       std::string(view(m.id)) + "\"): an entry without msgctxt (the key)\n";
            return;
        }
        bool hasEquals = true;
        bool ours = false; // a line of our own export: its context is the key as it stands
        // A line without "=" has a key only; whatever msgstr holds is left out further down.
        if (m.noEqualsNote) {
            hasEquals = false;
            ours = true;
        }
        if (m.emptyKeyNote || m.verbatimKeyNote)
            ours = true;
        // A key of ours begins with "~" and a letter; lconvert's form escapes a "~" as "~~", so
        // a plain "~KEY" is the key with or without lconvert's header.
        const std::string_view c = view(m.context);
        const bool plain =
            ours || (c.size() >= 2 && c[0] == '~' && c[1] != '~' && c[1] != '|') || c == "~";
        std::string key;
        std::string note;
        bool split = false;
        if (!plain) {
            const std::string context(c);
            split = splitQtContext(context, key);
            // With the header, every context that is not plain must split; one without a separator
            // names no key.
            if (qtContexts) {
                if (!split) {
                    if (!m.obsolete)
                        refused += keyNamed(m, c) + ": a Qt context without \"|key\"\n";
                    return;
                }
            } else if (c.find('|') != std::string_view::npos) {
                // "context|key" without the header that says so: lconvert's form when its key
                // part is an escaped key ("|~~KEY"), else nobody's key.
                if (!split || c.find("|~~") == std::string_view::npos) {
                    if (!m.obsolete)
                        refused += keyNamed(m, c) +
                                   ": a context with \"|\" but without the header "
                                   "\"X-Qt-Contexts: true\" (lconvert's \"context|key\"?)\n";
                    return;
                }
                // Accepted on the strength of the escaped key alone, so the entry carries a note
                // of how it was read.
                note = "lconvert's context \"" + context +
                       "\" read as its key without the header X-Qt-Contexts";
            } else {
                split = false;
            }
        }
        // A retired plural is let through, but its msgstr[n] texts were not kept while reading.
        if (m.plural && !m.obsolete) {
            refused += keyNamed(m, split ? std::string_view(key) : c) +
                       ": a plural entry (msgid_plural, msgstr[n]); a language line holds one "
                       "text\n";
            return;
        }
        std::string_view value = hasEquals ? view(m.str) : std::string_view();
        // Qt's tools join length variants with U+2762: the first is the text.
        const auto variant = value.find("\xE2\x9D\xA2");
        if (variant != std::string_view::npos) {
            // The mark and all after it are cut off: of a long and a short variant joined by it,
            // only the long one before the mark stays. This note replaces one set earlier.
            value = value.substr(0, variant);
            note = "length variants: the first taken";
        }
        // Joined outside the buffer first, because the spans may overlap the place at kept where
        // the result goes. It fits there: key and value are no longer than the decoded strings
        // they come from.
        scratch.assign(split ? std::string_view(key) : c);
        const size_t keyLength = scratch.size();
        scratch.append(value);
        std::copy(scratch.begin(), scratch.end(), text.begin() + static_cast<std::ptrdiff_t>(kept));
        // The value lies directly behind its key. With kept at 10, key "FILE" and value "Datei",
        // the key is at 10, the value at 14, and the next entry starts at 19.
        TLngReadEntry& e = table.Adopt(kept, keyLength, scratch.size() - keyLength);
        kept += scratch.size();
        e.HasEquals = hasEquals;
        e.DuplicateNote = m.duplicateNote;
        e.Fuzzy = m.fuzzy;
        if (m.obsolete)
            e.Retired = RetiredMark("obsolete");
        if (!note.empty())
            table.SetReadNote(e, std::move(note));
    };
    // Closes the current message and starts an empty one. One without a msgid, such as loose
    // comments, goes without a report. Setting w back to kept frees the room of the decoded
    // strings, so take() must have copied what it needs by then.
    const auto finish = [&] {
        if (current.hasId)
            take(current);
        current = PoMessage();
        target = nullptr;
        seenStr = false;
        w = kept;
    };
    int number = 0;
    size_t pos = 0;
    const size_t size = text.size();
    while (pos <= size) {
        // Finds only line ends of the file itself: decoded line breaks are written at w, which
        // lies before the unread text.
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = size;
        size_t at = pos; // the line is text[at, lineEnd)
        size_t lineEnd = end;
        pos = end + 1;
        ++number;
        // Accepts CRLF files; a carriage return left on the line would be refused as text after
        // the string.
        if (lineEnd > at && text[lineEnd - 1] == '\r')
            --lineEnd;
        const auto skipBlanks = [&](size_t from) {
            while (from < lineEnd && (text[from] == ' ' || text[from] == '\t'))
                ++from;
            return from;
        };
        at = skipBlanks(at);
        // A blank line does not end a message; only a comment, a keyword or the end of the file
        // does.
        if (at == lineEnd) {
            if (end == size)
                break;
            continue;
        }
        const auto startsWith = [&](size_t from, std::string_view prefix) {
            return std::string_view(text).substr(from, lineEnd - from).rfind(prefix, 0) == 0;
        };
        // A retired entry ("#~") is read like any other and dropped at the end, so that it
        // neither swallows the entry after it nor leaves its strings to it.
        bool obsolete = false;
        if (startsWith(at, "#~")) {
            obsolete = true;
            // Steps over the mark, so the rest of the line goes through the same code as a live
            // entry.
            at += 2;
            if (at < lineEnd && text[at] == '|')
                continue; // a previous msgid of a retired entry
            at = skipBlanks(at);
            if (at == lineEnd)
                continue;
        }
        if (text[at] == '#') {
            // A comment after a msgstr belongs to the next message, so the current one is closed
            // before any note or flag is recorded. Comments that come before the msgstr add to the
            // current message.
            if (seenStr)
                finish();
            if (startsWith(at, "#.")) {
                size_t from = at + 2;
                while (from < lineEnd && text[from] == ' ')
                    ++from;
                const std::string_view note = std::string_view(text).substr(from, lineEnd - from);
                // This note must open the comment, while the other three are found anywhere in it.
                if (note.rfind(kNoEqualsNote, 0) == 0)
                    current.noEqualsNote = true;
                if (note.find(kEmptyKeyNote) != std::string_view::npos)
                    current.emptyKeyNote = true;
                if (note.find(kVerbatimKeyNote) != std::string_view::npos)
                    current.verbatimKeyNote = true;
                if (note.find(kDuplicateNote) != std::string_view::npos)
                    current.duplicateNote = true;
            }
            if (startsWith(at, "#,") &&
                std::string_view(text).substr(at, lineEnd - at).find("fuzzy") !=
                    std::string_view::npos)
                current.fuzzy = true;
            continue;
        }
        if (text[at] == '"') {
            // There is nothing to continue before the first keyword or after finish().
            if (!target)
                throw EPoFormat("PO line " + std::to_string(number) +
                                ": a string without a keyword");
            // The target is always the string decoded last, so its continuation follows it.
            unquote(text, at, lineEnd, number, w);
            target->length = w - target->at;
            continue;
        }
        size_t space = at;
        while (space < lineEnd && text[space] != ' ' && text[space] != '\t')
            ++space;
        const std::string keyword = text.substr(at, space - at);
        size_t valueAt = lineEnd;
        if (space < lineEnd) {
            // The search may run on into later lines, so a quote past lineEnd does not count.
            // valueAt is then lineEnd, which makes unquote throw that a string is expected.
            valueAt = text.find('"', space);
            if (valueAt == std::string::npos || valueAt > lineEnd)
                valueAt = lineEnd;
        }
        // A msgctxt or msgid after a msgstr, or of the other kind (retired or not), begins the
        // next entry.
        if ((keyword == "msgctxt" || keyword == "msgid") &&
            (seenStr || ((current.hasId || current.hasContext) && current.obsolete != obsolete)))
            finish();
        // The msgid of the same message sets the same value again, since a change of kind has just
        // closed the message before.
        if (keyword == "msgctxt" || keyword == "msgid")
            current.obsolete = obsolete;
        const auto decode = [&](Span& span) {
            span.at = w;
            unquote(text, valueAt, lineEnd, number, w);
            span.length = w - span.at;
        };
        if (keyword == "msgctxt") {
            current.hasContext = true;
            current.firstLine = number;
            decode(current.context);
            target = &current.context;
        } else if (keyword == "msgid") {
            // With a msgctxt the message already has its line, and that one is kept for reports.
            if (!current.firstLine)
                current.firstLine = number;
            current.hasId = true;
            decode(current.id);
            target = &current.id;
        } else if (keyword == "msgid_plural") {
            current.plural = true;
            target = nullptr;
            // The string is decoded only to check its form; putting w back discards it.
            const size_t mark = w;
            unquote(text, valueAt, lineEnd, number, w);
            w = mark;
        } else if (keyword == "msgstr") {
            decode(current.str);
            target = &current.str;
            seenStr = true;
        } else if (keyword.rfind("msgstr[", 0) == 0) {
            current.plural = true;
            const size_t mark = w;
            unquote(text, valueAt, lineEnd, number, w);
            w = mark;
            target = nullptr;
            // Counts as a msgstr, so that the next msgctxt or msgid begins a new message.
            seenStr = true;
        } else {
            throw EPoFormat("PO line " + std::to_string(number) + ": unknown keyword \"" + keyword +
                            "\"");
        }
    }
    // No later line closes the last message.
    finish();
    // Each refusal ends in a line break; the last one is cut off for the exception's text.
    if (!refused.empty())
        throw EPoFormat(refused.substr(0, refused.size() - 1));
    // Everything past kept is leftover input. The entries' offsets count from the start of this
    // buffer, so it is handed to the table whole and unshifted.
    text.resize(kept);
    ReleaseUnusedTail(text);
    table.Texts = std::move(text);
    return table;
}

// The parameter of ReadPoTable is taken by value, so the caller's bytes are copied and stay as
// they are.
std::vector<TLngEntry> ReadPo(const std::string& bytes) {
    return ReadPoTable(bytes).ToEntries();
}
