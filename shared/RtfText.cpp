#include "RtfText.h"

#include "CodePage.h"
#include "RtfCodePage.h"
#include "RtfPrintFile.h"
#include "RtfWord.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>

namespace {

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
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
    return u >= 0x80 || u < 0x20 || u == 0x7F || c == '\\' || c == '{' || c == '}' || c == '<';
}

} // namespace

bool NeedsRtfEscape(std::string_view cp1252) {
    return std::any_of(cp1252.begin(), cp1252.end(), needsEscape);
}

std::string EscapeRtfText(std::string_view cp1252, int uc, const TRtfCodePage* codePage) {
    if (!NeedsRtfEscape(cp1252))
        return std::string(cp1252);
    return EscapeRtfUtf8(AnsiToUtf8(std::string(cp1252)), uc, codePage);
}

std::string EscapeRtfUtf8(std::string_view value, int uc, const TRtfCodePage* codePage) {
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
        case '\v': // Word's line break
            // The space ends the control word, so that a following letter or digit stays text.
            out += "\\line ";
            ++i;
            break;
        case '\t':
            out += "\\tab ";
            ++i;
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                ++i; // a control character shows nothing and may upset readers
            } else if (static_cast<unsigned char>(c) < 0x80) {
                out += c;
                ++i;
            } else {
                const std::uint32_t cp = nextCodePoint(value, i);
                if (cp == 0x2028 || cp == 0x2029) {
                    out += "\\line ";
                } else if (cp >= 0x80 && cp <= 0x9F) {
                    // C1 control characters: nothing to show either.
                } else if (cp >= 0x10000) {
                    const std::uint32_t v = cp - 0x10000;
                    AppendRtfUnit(out, 0xD800 + (v >> 10), uc);
                    AppendRtfUnit(out, 0xDC00 + (v & 0x3FF), uc);
                } else {
                    AppendRtfUnit(out, cp, uc, codePage ? codePage->FromUnicode(cp) : -1);
                }
            }
        }
    }
    return out;
}

namespace {

// Destinations behind "\*" whose text a reader shows (or keeps as the copy of shown text for
// readers that lack the original): footnotes, text boxes and frames, field results, the Unicode
// copy of \upr, LibreOffice's copy of the headers in its page styles. Every other "\*"
// destination is hidden.
bool visibleStarDestination(std::string_view word) {
    static constexpr std::string_view visible[] = {
        "footnote",   "shpinst", "shptxt",   "shprslt", "fldrslt", "do",
        "dptxbxtext", "ud",      "pgdsctbl", "headerf", "headerl", "headerr",
        "header",     "footerf", "footerl",  "footerr", "footer",  "txbxcontent"};
    return std::find(std::begin(visible), std::end(visible), word) != std::end(visible);
}

// Destinations whose text no reader shows.
bool hiddenDestination(std::string_view word) {
    static constexpr std::string_view hidden[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "listtable", "listoverridetable",
        "rsidtbl", "generator", "themedata", "colorschememapping", "datastore", "latentstyles",
        "xmlnstbl", "pgdsctbl", "object", "objdata", "fldinst", "filetbl", "revtbl", "pntext",
        "pntxta", "pntxtb", "bkmkstart", "bkmkend", "nonshppict", "userprops", "template",
        "mmathPr",
        // a shape's properties: names and values
        "sp", "sn", "sv"};
    return std::find(std::begin(hidden), std::end(hidden), word) != std::end(hidden);
}

bool breaksText(std::string_view word) {
    static constexpr std::string_view breaks[] = {"par", "line", "sect",     "page",    "cell",
                                                  "row", "tab",  "nestcell", "nestrow", "column"};
    return std::find(std::begin(breaks), std::end(breaks), word) != std::end(breaks);
}

constexpr std::size_t MaxName = 255;

// A name does not begin with a blank, nor with the signs of comparisons, arrows and entities
// ("a <= b", "x <- y", "<!-- -->", "<&amp;>").
bool startsName(std::uint32_t cp) {
    return cp != ' ' && cp != 0xA0 && cp != '!' && cp != '-' && cp != '+' && cp != '*' &&
           cp != '&' && cp != '#' && cp != '%' && cp != '?' && cp != '|';
}

// Characters of URLs, mail addresses, HTML attributes, closing tags and comparisons.
bool endsName(std::uint32_t cp) {
    return cp < 0x20 || cp == 0x7F || cp == '<' || cp == '@' || cp == '/' || cp == '=' ||
           cp == '"' || cp == ':';
}

// HTML tag names: "<b>" is letter text where the letter also has "</b>"; tags that are never
// closed ("<br>", "<hr>") are text anyway.
bool htmlTag(std::string_view name) {
    static constexpr std::string_view tags[] = {
        "a",     "b",     "i",      "u",      "p",      "s",         "q",     "br",    "hr",
        "em",    "li",    "ol",     "ul",     "td",     "tr",        "th",    "dd",    "dl",
        "dt",    "h1",    "h2",     "h3",     "h4",     "h5",        "h6",    "tt",    "div",
        "img",   "pre",   "sub",    "sup",    "del",    "ins",       "kbd",   "var",   "code",
        "span",  "font",  "body",   "head",   "html",   "small",     "table", "tbody", "thead",
        "tfoot", "title", "strong", "center", "strike", "blockquote"};
    return std::find(std::begin(tags), std::end(tags), name) != std::end(tags);
}

bool voidTag(std::string_view name) {
    return name == "br" || name == "hr" || name == "wbr";
}

class MarkerScanner {
public:
    MarkerScanner(std::string_view doc, bool keysOnly)
        : doc_(doc), keysOnly_(keysOnly), page_(TRtfCodePage::ForNumber(RtfDocumentCodePage(doc))) {
    }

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
            if (stack_.back().Hidden && skip_ == 0 && c != '{' && c != '}' && c != '\\') {
                i = skipHidden(i);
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
                const int high = i + 2 < doc_.size() ? RtfHexValue(doc_[i + 2]) : -1;
                const int low = i + 3 < doc_.size() ? RtfHexValue(doc_[i + 3]) : -1;
                const std::size_t end = std::min(i + 4, doc_.size());
                if (high >= 0 && low >= 0)
                    character(static_cast<unsigned>(high * 16 + low), i, end, false);
                else
                    other(end);
                i = end;
            } else if (IsRtfLetter(next)) {
                i = word(i, wasGroupStart);
            } else if (next == '*') {
                // Hidden unless the destination word behind it is one a reader shows.
                if (wasGroupStart) {
                    starAt_ = i + 2;
                    stack_.back().Hidden = true;
                }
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
        // Tags closed somewhere in the letter are HTML there too.
        if (!closedTags_.empty())
            found_.erase(std::remove_if(found_.begin(), found_.end(),
                                        [this](const TRtfMarker& m) {
                                            return htmlTag(m.Utf8Name) &&
                                                   closedTags_.count(m.Utf8Name) > 0;
                                        }),
                         found_.end());
        return std::move(found_);
    }

private:
    // Text of a hidden group (picture data, most of all) up to its next group or control word,
    // in one pass: none of it can be part of a marker.
    std::size_t skipHidden(std::size_t i) {
        bool text = false;
        const std::size_t size = doc_.size();
        for (; i < size; ++i) {
            const char c = doc_[i];
            if (c == '{' || c == '}' || c == '\\')
                break;
            text = text || (c != '\r' && c != '\n');
        }
        if (text) {
            groupStart_ = false;
            fallbackOf_ = FallbackOf::None;
            lastWordEnd_ = std::string_view::npos;
        }
        return i;
    }

    struct Group {
        int Uc = 1;
        bool Hidden = false;
    };

    std::size_t word(std::size_t at, bool groupStart) {
        const TRtfControlWord w = ReadRtfControlWord(doc_, at + 1);
        if (groupStart && hiddenDestination(w.Word))
            stack_.back().Hidden = true;
        if (starAt_ == at && visibleStarDestination(w.Word))
            stack_.back().Hidden = stack_.size() > 1 && stack_[stack_.size() - 2].Hidden;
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
            closing_ = false;
            nameChars_ = 0;
            lead_ = -1;
            high_ = 0;
            current_ = {};
            current_.Start = begin;
            current_.Uc = stack_.back().Uc;
            current_.Pieces.push_back({begin, end, afterWord});
            return;
        }
        if (!open_)
            return;
        if (closing_) {
            // "</name>": remembered, so that "<name>" of the same tag is no marker.
            if (code == '>' && !closingName_.empty())
                closedTags_.insert(closingName_);
            if (code < 0x80 &&
                (IsRtfLetter(static_cast<char>(code)) || IsRtfDigit(static_cast<char>(code))) &&
                closingName_.size() < 16) {
                closingName_ += static_cast<char>(code);
                return;
            }
            open_ = false;
            closing_ = false;
            return;
        }
        if (code == '>') {
            open_ = false;
            if (current_.Name.empty() || (keysOnly_ && current_.Name[0] != '~') ||
                voidTag(current_.Utf8Name))
                return;
            addPiece(begin, end, afterWord);
            current_.End = end;
            found_.push_back(std::move(current_));
            current_ = {};
            if (unicode)
                fallbackOf_ = FallbackOf::Found;
            return;
        }
        // Bytes (\'hh or raw) are characters of the document's code page; a lead byte of a
        // two-byte character waits for its trail byte.
        std::uint32_t cp = code;
        const bool nbsp = code == 0xA0 && doc_[begin] == '\\';
        if (!unicode && !nbsp && code >= 0x80) {
            if (lead_ >= 0) {
                cp = page_ ? page_->ToUnicode(static_cast<unsigned char>(lead_),
                                              static_cast<unsigned char>(code))
                           : 0;
                lead_ = -1;
            } else if (page_ && page_->IsLead(static_cast<unsigned char>(code))) {
                lead_ = static_cast<int>(code);
                addPiece(begin, end, afterWord);
                return;
            } else {
                cp = page_ ? page_->ToUnicode(static_cast<unsigned char>(code))
                           : AnsiCharToUnicode(static_cast<unsigned char>(code));
            }
            if (cp == 0)
                cp = 0xFFFD;
        }
        lead_ = -1;
        if (cp == '/' && nameChars_ == 0) {
            closing_ = true;
            closingName_.clear();
            return;
        }
        if (endsName(cp) || (nameChars_ == 0 && !startsName(cp)) || nameChars_ >= MaxName) {
            open_ = false;
            return;
        }
        ++nameChars_;
        // The CP1252 name spells what CP1252 lacks as \uN (of the UTF-16 unit).
        const int ansi = UnicodeToAnsiChar(cp);
        if (ansi >= 0 && cp != '<' && cp != '>') {
            current_.Name += static_cast<char>(ansi);
        } else if (cp >= 0x10000) {
            current_.Name += "\\u" + std::to_string(0xD800 + ((cp - 0x10000) >> 10)) + "\\u" +
                             std::to_string(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            current_.Name += "\\u";
            current_.Name += std::to_string(cp);
        }
        // The UTF-8 name joins a surrogate pair written as two \uN.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            high_ = cp;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF && high_ != 0) {
            appendUtf8(current_.Utf8Name, 0x10000 + ((high_ - 0xD800) << 10) + (cp - 0xDC00));
            high_ = 0;
        } else {
            if (high_ != 0)
                appendUtf8(current_.Utf8Name, 0xFFFD);
            high_ = 0;
            appendUtf8(current_.Utf8Name, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);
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
    const TRtfCodePage* page_; // of the document's bytes; null for one iconv does not know
    std::size_t nameChars_ = 0;
    bool closing_ = false; // in "</" of a closing tag
    std::string closingName_;
    std::set<std::string> closedTags_;
    int lead_ = -1;          // a lead byte waiting for its trail byte
    std::uint32_t high_ = 0; // a high surrogate waiting for its low one
    std::vector<Group> stack_{Group{}};
    bool groupStart_ = false;
    std::size_t starAt_ = std::string_view::npos; // behind the "\*" that began the group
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
            if (IsRtfLetter(doc[i + 1])) {
                const TRtfControlWord w = ReadRtfControlWord(doc, i + 1);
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
