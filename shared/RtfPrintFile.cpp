#include "RtfPrintFile.h"

#include "RtfCodePage.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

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

struct Word {
    std::string_view Name;
    bool HasNumber = false;
    long Number = 0;
    std::size_t End = 0; // behind the word and its delimiting space
};

// The control word whose letters start at text[at].
Word readWord(std::string_view text, std::size_t at) {
    Word w;
    std::size_t i = at;
    while (i < text.size() && isLetter(text[i]))
        ++i;
    w.Name = text.substr(at, i - at);
    const bool negative = i < text.size() && text[i] == '-';
    std::size_t digits = negative ? i + 1 : i;
    if (digits < text.size() && isDigit(text[digits])) {
        long n = 0;
        for (int count = 0; digits < text.size() && isDigit(text[digits]); ++digits, ++count)
            if (count < 10)
                n = n * 10 + (text[digits] - '0');
        w.HasNumber = true;
        w.Number = negative ? -n : n;
        i = digits;
    }
    if (i < text.size() && text[i] == ' ')
        ++i;
    w.End = i;
    return w;
}

void appendUnit(std::string& out, std::uint32_t unit, int uc) {
    out += "\\u";
    out +=
        std::to_string(unit >= 0x8000 ? static_cast<long>(unit) - 65536 : static_cast<long>(unit));
    if (uc <= 0)
        out += ' ';
    else
        out.append(static_cast<std::size_t>(uc), '?');
}

void appendCharacter(std::string& out, std::uint32_t cp, int uc) {
    if (cp >= 0x10000) {
        appendUnit(out, 0xD800 + ((cp - 0x10000) >> 10), uc);
        appendUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), uc);
    } else {
        appendUnit(out, cp, uc);
    }
}

class BodyRewriter {
public:
    BodyRewriter(std::string_view body, int docCodePage, int printCodePage, bool newPage)
        : body_(body), docPage_(docCodePage), printPage_(printCodePage), newPage_(newPage) {}

    std::string Run() {
        std::string out;
        out.reserve(body_.size() + 16);
        if (newPage_)
            out += "\\sect\\sbkpage ";
        std::size_t copied = 0; // body_[copied..] is still to be copied
        const auto replace = [&](std::size_t from, std::size_t to, const std::string& with) {
            out.append(body_, copied, from - copied);
            out += with;
            copied = to;
        };
        std::size_t i = 0;
        while (i < body_.size()) {
            const char c = body_[i];
            if (c == '{') {
                stack_.push_back(stack_.back());
                stack_.back().FontEntry = -1;
                ++i;
                continue;
            }
            if (c == '}') {
                if (stack_.size() > 1)
                    stack_.pop_back();
                skip_ = 0;
                ++i;
                continue;
            }
            if (c == '\\' && i + 1 < body_.size() && isLetter(body_[i + 1])) {
                const Word w = readWord(body_, i + 1);
                i = word(w, i, replace);
                continue;
            }
            if (c == '\\' && i + 3 < body_.size() && body_[i + 1] == '\'') {
                const int high = hexValue(body_[i + 2]);
                const int low = hexValue(body_[i + 3]);
                if (high < 0 || low < 0) {
                    i += 2;
                    continue;
                }
                const auto byte = static_cast<unsigned char>(high * 16 + low);
                std::size_t end = i + 4;
                if (skip_ > 0) {
                    --skip_;
                } else if (const TRtfCodePage* page = foreignPage()) {
                    std::uint32_t cp = page->ToUnicode(byte);
                    // A two-byte character: its trail byte follows as \'hh.
                    if (page->IsLead(byte) && end + 3 < body_.size() && body_[end] == '\\' &&
                        body_[end + 1] == '\'' && hexValue(body_[end + 2]) >= 0 &&
                        hexValue(body_[end + 3]) >= 0) {
                        cp = page->ToUnicode(
                            byte, static_cast<unsigned char>(hexValue(body_[end + 2]) * 16 +
                                                             hexValue(body_[end + 3])));
                        end += 4;
                    }
                    if (cp != 0) {
                        std::string unit;
                        appendCharacter(unit, cp, stack_.back().Uc);
                        replace(i, end, unit);
                    }
                }
                i = end;
                continue;
            }
            if (c == '\\') {
                if (skip_ > 0)
                    --skip_;
                i = std::min(i + 2, body_.size());
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (static_cast<unsigned char>(c) >= 0x80 && skip_ == 0) {
                if (const TRtfCodePage* page = foreignPage()) {
                    const std::uint32_t cp = page->ToUnicode(static_cast<unsigned char>(c));
                    if (cp != 0) {
                        std::string unit;
                        appendCharacter(unit, cp, stack_.back().Uc);
                        replace(i, i + 1, unit);
                    }
                }
            } else if (skip_ > 0) {
                --skip_;
            }
            ++i;
        }
        out.append(body_, copied, std::string_view::npos);
        return out;
    }

private:
    struct Group {
        int Uc = 1;
        int Font = -1;
        bool FontTable = false;
        int FontEntry = -1; // the font this group of the font table describes
    };

    template <typename Replace> std::size_t word(const Word& w, std::size_t at, Replace& replace) {
        Group& g = stack_.back();
        if (w.Name == "bin" && w.HasNumber && w.Number > 0) {
            skip_ = 0;
            return std::min(body_.size(), w.End + static_cast<std::size_t>(w.Number));
        }
        if (skip_ > 0 && w.Name != "u") {
            --skip_;
            return w.End;
        }
        if (w.Name == "fonttbl") {
            g.FontTable = true;
        } else if (w.Name == "f" && w.HasNumber) {
            if (g.FontTable) {
                g.FontEntry = static_cast<int>(w.Number);
                fonts_[g.FontEntry] = -1;
            } else {
                g.Font = static_cast<int>(w.Number);
            }
        } else if (w.Name == "fcharset" && w.HasNumber && g.FontEntry >= 0) {
            fonts_[g.FontEntry] = static_cast<int>(w.Number);
        } else if (w.Name == "uc" && w.HasNumber && w.Number >= 0) {
            g.Uc = static_cast<int>(std::min<long>(w.Number, 16));
        } else if (w.Name == "u" && w.HasNumber) {
            skip_ = skip_ > 0 ? skip_ - 1 : g.Uc;
        } else if (w.Name == "sect") {
            firstSection_ = false;
        } else if (newPage_ && firstSection_ &&
                   (w.Name == "sbknone" || w.Name == "sbkcol" || w.Name == "sbkeven" ||
                    w.Name == "sbkodd")) {
            replace(at, w.End, "\\sbkpage ");
        }
        return w.End;
    }

    // The code page of the text here when it is not the print file's; null when it is, or
    // when the text is in a symbol font or a code page iconv does not know.
    const TRtfCodePage* foreignPage() const {
        const Group& g = stack_.back();
        if (g.FontTable)
            return nullptr;
        int page = docPage_;
        const auto font = fonts_.find(g.Font);
        if (font != fonts_.end() && font->second >= 0) {
            page = TRtfCodePage::OfCharset(font->second);
            if (page == 0)
                return nullptr;
        }
        if (page == printPage_)
            return nullptr;
        return TRtfCodePage::ForNumber(page);
    }

    std::string_view body_;
    int docPage_;
    int printPage_;
    bool newPage_;
    std::vector<Group> stack_{Group{}};
    std::map<int, int> fonts_; // font number -> \fcharset (-1: none given)
    int skip_ = 0;             // fallback characters of a \uN still to pass over
    bool firstSection_ = true;
};

} // namespace

int RtfDocumentCodePage(std::string_view doc) {
    int page = 1252;
    std::size_t i = doc.empty() ? 0 : 1; // behind the document's "{"
    while (i < doc.size() && doc[i] != '{' && doc[i] != '}') {
        if (doc[i] == '\\' && i + 1 < doc.size() && isLetter(doc[i + 1])) {
            const Word w = readWord(doc, i + 1);
            if (w.Name == "ansicpg" && w.HasNumber && w.Number > 0)
                return static_cast<int>(w.Number);
            if (w.Name == "mac")
                page = 10000;
            else if (w.Name == "pc")
                page = 437;
            else if (w.Name == "pca")
                page = 850;
            i = w.End;
        } else {
            ++i;
        }
    }
    return page;
}

int RtfFallbackCodePage(std::string_view doc) {
    const int page = RtfDocumentCodePage(doc);
    const size_t table = doc.find("{\\fonttbl");
    if (table == std::string_view::npos)
        return page;
    long depth = 0;
    for (size_t i = table; i < doc.size(); ++i) {
        const char c = doc[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                break;
        } else if (c == '\\' && i + 1 < doc.size() && isLetter(doc[i + 1])) {
            const Word w = readWord(doc, i + 1);
            if (w.Name == "fcharset" && w.HasNumber && w.Number != 1 && w.Number != 2 &&
                TRtfCodePage::OfCharset(static_cast<int>(w.Number)) != page)
                return 0;
            i = w.End - 1;
        } else if (c == '\\') {
            ++i;
        }
    }
    return page;
}

std::string RtfAppendedBody(std::string_view body, int docCodePage, int printCodePage,
                            bool newPage) {
    return BodyRewriter(body, docCodePage, printCodePage, newPage).Run();
}
