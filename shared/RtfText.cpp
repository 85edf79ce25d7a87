#include "RtfText.h"

#include "CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A control word at text[at] (just behind its "\"): letters, an optional signed number and
// the space that may end it.
struct ControlWord {
    std::string_view Word;
    std::optional<long> Number;
    std::size_t End = 0;   // behind the word and its delimiting space
    bool Delimited = true; // ended by a space or a character other than a letter or digit
};

ControlWord readControlWord(std::string_view text, std::size_t at) {
    ControlWord w;
    std::size_t i = at;
    while (i < text.size() && isLetter(text[i]))
        ++i;
    w.Word = text.substr(at, i - at);
    const bool negative = i < text.size() && text[i] == '-';
    std::size_t digits = negative ? i + 1 : i;
    if (digits < text.size() && isDigit(text[digits])) {
        long n = 0;
        // Ten digits at most, as RTF allows; more would overflow and mean nothing.
        for (int count = 0; digits < text.size() && isDigit(text[digits]); ++digits, ++count)
            if (count < 10)
                n = n * 10 + (text[digits] - '0');
        w.Number = negative ? -n : n;
        i = digits;
    }
    if (i < text.size() && text[i] == ' ')
        ++i;
    else
        w.Delimited = false;
    w.End = i;
    return w;
}

void appendNumber(std::string& out, long n) {
    out += std::to_string(n);
}

// One \uN with its fallback: N is the UTF-16 unit as a signed 16-bit number.
void appendUnit(std::string& out, std::uint32_t unit, int uc) {
    out += "\\u";
    appendNumber(out, unit >= 0x8000 ? static_cast<long>(unit) - 65536 : static_cast<long>(unit));
    if (uc <= 0)
        out += ' ';
    else
        out.append(static_cast<std::size_t>(uc), '?');
}

// The next character of UTF-8 text; U+FFFD for a byte that starts no valid sequence.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int length = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) {
        ++i;
        return b;
    }
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        cp = b & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(length) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr std::array<std::uint32_t, 5> least = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[static_cast<std::size_t>(length)] || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

bool needsEscape(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n' || c == '\t' ||
           c == '<';
}

} // namespace

bool NeedsRtfEscape(std::string_view cp1252) {
    return std::any_of(cp1252.begin(), cp1252.end(), needsEscape);
}

std::string EscapeRtfText(std::string_view cp1252, int uc) {
    if (!NeedsRtfEscape(cp1252))
        return std::string(cp1252);
    return EscapeRtfUtf8(AnsiToUtf8(std::string(cp1252)), uc);
}

std::string EscapeRtfUtf8(std::string_view value, int uc) {
    if (!std::any_of(value.begin(), value.end(), needsEscape))
        return std::string(value);
    std::string out;
    out.reserve(value.size() * 2 + 8);
    for (std::size_t i = 0; i < value.size();) {
        const char c = value[i];
        switch (c) {
        case '\\':
        case '{':
        case '}':
            out += '\\';
            out += c;
            ++i;
            break;
        case '<':
            // Shows as "<" but starts no marker.
            out += "\\'3c";
            ++i;
            break;
        case '\r':
            if (i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
            [[fallthrough]];
        case '\n':
            // The space ends the control word, so that a following letter or digit stays text.
            out += "\\line ";
            ++i;
            break;
        case '\t':
            out += "\\tab ";
            ++i;
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x80) {
                out += c;
                ++i;
            } else {
                const std::uint32_t cp = nextCodePoint(value, i);
                if (cp >= 0x10000) {
                    const std::uint32_t v = cp - 0x10000;
                    appendUnit(out, 0xD800 + (v >> 10), uc);
                    appendUnit(out, 0xDC00 + (v & 0x3FF), uc);
                } else {
                    appendUnit(out, cp, uc);
                }
            }
        }
    }
    return out;
}

namespace {

// Destinations whose text no reader shows.
bool hiddenDestination(std::string_view word) {
    static constexpr std::string_view hidden[] = {"fonttbl",
                                                  "colortbl",
                                                  "stylesheet",
                                                  "info",
                                                  "pict",
                                                  "listtable",
                                                  "listoverridetable",
                                                  "rsidtbl",
                                                  "generator",
                                                  "themedata",
                                                  "colorschememapping",
                                                  "datastore",
                                                  "latentstyles",
                                                  "xmlnstbl",
                                                  "pgdsctbl",
                                                  "object",
                                                  "objdata",
                                                  "fldinst",
                                                  "filetbl",
                                                  "revtbl",
                                                  "pntext",
                                                  "pntxta",
                                                  "pntxtb",
                                                  "bkmkstart",
                                                  "bkmkend",
                                                  "nonshppict",
                                                  "userprops",
                                                  "template",
                                                  "mmathPr"};
    return std::find(std::begin(hidden), std::end(hidden), word) != std::end(hidden);
}

bool breaksText(std::string_view word) {
    static constexpr std::string_view breaks[] = {"par", "line", "sect",     "page",    "cell",
                                                  "row", "tab",  "nestcell", "nestrow", "column"};
    return std::find(std::begin(breaks), std::end(breaks), word) != std::end(breaks);
}

constexpr std::size_t MaxName = 255;

class MarkerScanner {
public:
    MarkerScanner(std::string_view doc, bool keysOnly) : doc_(doc), keysOnly_(keysOnly) {}

    std::vector<TRtfMarker> Run() {
        std::size_t i = 0;
        while (i < doc_.size()) {
            const char c = doc_[i];
            if (binary_ > 0) {
                const std::size_t n = std::min(binary_, doc_.size() - i);
                binary_ -= n;
                i += n;
                continue;
            }
            if (c == '{') {
                stack_.push_back(stack_.back());
                groupStart_ = true;
                skip_ = 0;
                ++i;
                continue;
            }
            if (c == '}') {
                if (stack_.size() > 1)
                    stack_.pop_back();
                groupStart_ = false;
                skip_ = 0;
                ++i;
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            const bool wasGroupStart = groupStart_;
            groupStart_ = false;
            if (c != '\\' || i + 1 == doc_.size()) {
                character(static_cast<unsigned char>(c), i, i + 1, c == '<');
                ++i;
                continue;
            }
            const char next = doc_[i + 1];
            if (next == '\'') {
                const int high = i + 2 < doc_.size() ? hexValue(doc_[i + 2]) : -1;
                const int low = i + 3 < doc_.size() ? hexValue(doc_[i + 3]) : -1;
                const std::size_t end = std::min(i + 4, doc_.size());
                if (high >= 0 && low >= 0)
                    character(static_cast<unsigned>(high * 16 + low), i, end, false);
                else
                    other(end);
                i = end;
            } else if (isLetter(next)) {
                i = word(i, wasGroupStart);
            } else if (next == '*') {
                if (wasGroupStart)
                    stack_.back().Hidden = true;
                other(i + 2);
                i += 2;
            } else if (next == '\\' || next == '{' || next == '}') {
                character(static_cast<unsigned char>(next), i, i + 2, false);
                i += 2;
            } else if (next == '~') {
                character(0xA0, i, i + 2, false);
                i += 2;
            } else {
                // \- \_ \| \: and the like: no character a name is made of.
                other(i + 2);
                i += 2;
            }
        }
        return std::move(found_);
    }

private:
    struct Group {
        int Uc = 1;
        bool Hidden = false;
    };

    std::size_t word(std::size_t at, bool groupStart) {
        const ControlWord w = readControlWord(doc_, at + 1);
        if (groupStart && hiddenDestination(w.Word))
            stack_.back().Hidden = true;
        if (w.Word == "bin" && w.Number && *w.Number > 0) {
            binary_ = static_cast<std::size_t>(*w.Number);
            drop();
        } else if (w.Word == "uc" && w.Number && *w.Number >= 0) {
            stack_.back().Uc = static_cast<int>(std::min<long>(*w.Number, 16));
        } else if (w.Word == "u" && w.Number) {
            const long n = *w.Number < 0 ? *w.Number + 65536 : *w.Number;
            if (skip_ > 0) {
                other(w.End);
            } else {
                character(static_cast<unsigned>(std::max(n, 0L)), at, w.End, false);
                skip_ = stack_.back().Uc;
            }
            lastWordEnd_ = w.Delimited ? std::string_view::npos : w.End;
            return w.End;
        } else if (breaksText(w.Word)) {
            drop();
        }
        other(w.End);
        lastWordEnd_ = w.Delimited ? std::string_view::npos : w.End;
        return w.End;
    }

    // Bytes that are no character of a name: a fallback character, or nothing to see.
    void other(std::size_t end) {
        if (skip_ > 0) {
            --skip_;
            extend(end);
        }
    }

    // The fallback of a \uN belongs to its character's bytes (with any CR LF between).
    void extend(std::size_t end) {
        if (fallbackOf_ == FallbackOf::Current && open_ && !current_.Pieces.empty()) {
            current_.Pieces.back().End = end;
        } else if (fallbackOf_ == FallbackOf::Found && !found_.empty()) {
            found_.back().Pieces.back().End = end;
            found_.back().End = end;
        }
    }

    void drop() { open_ = false; }

    void character(unsigned code, std::size_t begin, std::size_t end, bool literalLess) {
        if (skip_ > 0) {
            --skip_;
            extend(end);
            return;
        }
        fallbackOf_ = FallbackOf::None;
        const bool unicode =
            doc_[begin] == '\\' && begin + 1 < doc_.size() && doc_[begin + 1] == 'u';
        const bool afterWord = lastWordEnd_ == begin;
        lastWordEnd_ = std::string_view::npos;
        if (stack_.back().Hidden)
            return;
        if (literalLess) {
            open_ = true;
            current_ = {};
            current_.Start = begin;
            current_.Uc = stack_.back().Uc;
            current_.Pieces.push_back({begin, end, afterWord});
            return;
        }
        if (!open_)
            return;
        if (code == '>') {
            open_ = false;
            if (current_.Name.empty() || (keysOnly_ && current_.Name[0] != '~'))
                return;
            addPiece(begin, end, afterWord);
            current_.End = end;
            found_.push_back(std::move(current_));
            current_ = {};
            if (unicode)
                fallbackOf_ = FallbackOf::Found;
            return;
        }
        const bool blank = code == ' ' || code == 0xA0;
        if (code == '<' || code == '@' || code < 0x20 || (blank && current_.Name.empty()) ||
            current_.Name.size() >= MaxName) {
            open_ = false;
            return;
        }
        // Names are CP1252: plain bytes as they stand, \'hh as its byte, \uN by its CP1252 byte.
        if (!unicode) {
            current_.Name += static_cast<char>(code);
        } else {
            const int ansi = UnicodeToAnsiChar(code);
            if (ansi >= 0 && code != '<' && code != '>') {
                current_.Name += static_cast<char>(ansi);
            } else {
                current_.Name += "\\u";
                current_.Name += std::to_string(code);
            }
        }
        addPiece(begin, end, afterWord);
        if (unicode)
            fallbackOf_ = FallbackOf::Current;
    }

    void addPiece(std::size_t begin, std::size_t end, bool afterWord) {
        auto& pieces = current_.Pieces;
        if (!pieces.empty() && pieces.back().End == begin)
            pieces.back().End = end;
        else
            pieces.push_back({begin, end, afterWord});
    }

    std::string_view doc_;
    bool keysOnly_;
    std::vector<Group> stack_{Group{}};
    bool groupStart_ = false;
    std::size_t binary_ = 0;
    int skip_ = 0; // fallback characters of a \uN still to pass over
    enum class FallbackOf { None, Current, Found };
    FallbackOf fallbackOf_ = FallbackOf::None;         // whose bytes a \uN's fallback extends
    std::size_t lastWordEnd_ = std::string_view::npos; // behind an undelimited control word
    bool open_ = false;
    TRtfMarker current_;
    std::vector<TRtfMarker> found_;
};

} // namespace

std::vector<TRtfMarker> FindRtfMarkers(std::string_view doc, bool keysOnly) {
    return MarkerScanner(doc, keysOnly).Run();
}

std::size_t RtfDocumentEnd(std::string_view doc) {
    long depth = 0;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const char c = doc[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return i + 1;
        } else if (c == '\\' && i + 1 < doc.size()) {
            if (isLetter(doc[i + 1])) {
                const ControlWord w = readControlWord(doc, i + 1);
                // Binary data may hold braces.
                if (w.Word == "bin" && w.Number && *w.Number > 0)
                    i = std::min(doc.size(), w.End + static_cast<std::size_t>(*w.Number)) - 1;
                else
                    i = w.End - 1;
            } else {
                ++i; // \{ \} \\ and other control symbols
            }
        }
    }
    return std::string_view::npos;
}
