/*
 * Finds the code page an RTF document's 8-bit text is in, and rewrites a document's body for
 * appending to a print file that may be in another code page. BodyRewriter reads the body once
 * from front to back: braces push and pop the group state, word() applies control words to it, and
 * foreignPage() tells from it whether a byte needs converting. Whatever needs no change is copied
 * in whole stretches, so the output differs from the input just where replace was called or a
 * section break was put in front. The two code page functions scan the header and the font table
 * on their own.
 */
#include "RtfPrintFile.h"

#include "RtfCodePage.h"
#include "RtfWord.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace {

void appendCharacter(std::string& out, std::uint32_t cp, int uc) {
    if (cp >= 0x10000) {
        AppendRtfUnit(out, 0xD800 + ((cp - 0x10000) >> 10), uc);
        AppendRtfUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), uc);
    } else {
        AppendRtfUnit(out, cp, uc);
    }
}

// Good for a single Run(): the group stack, the fonts and the skip count are not reset at its
// start. The body is held as a view, so the caller's text has to outlive the object.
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
        // Calls must come in rising order without overlap: a "from" below copied would make the
        // unsigned length wrap.
        const auto replace = [&](std::size_t from, std::size_t to, const std::string& with) {
            out.append(body_, copied, from - copied);
            out += with;
            copied = to;
        };
        std::size_t i = 0;
        while (i < body_.size()) {
            const char c = body_[i];
            if (c == '{') {
                // The inner group starts with the outer one's Uc, Font and FontTable, and its
                // changes go at its "}".
                stack_.push_back(stack_.back());
                // Not inherited, so that a \fcharset in a group nested in a font's entry, with no
                // \f of its own, leaves that font alone.
                stack_.back().FontEntry = -1;
                ++i;
                continue;
            }
            if (c == '}') {
                // The outermost state stays even when there are too many "}", since stack_.back()
                // needs an element.
                if (stack_.size() > 1)
                    stack_.pop_back();
                skip_ = 0;
                ++i;
                continue;
            }
            if (c == '\\' && i + 1 < body_.size() && IsRtfLetter(body_[i + 1])) {
                const TRtfControlWord w = ReadRtfControlWord(body_, i + 1);
                i = word(w, i, replace);
                continue;
            }
            if (c == '\\' && i + 3 < body_.size() && body_[i + 1] == '\'') {
                const int high = RtfHexValue(body_[i + 2]);
                const int low = RtfHexValue(body_[i + 3]);
                // Without two hex digits just the \' is passed over, and what follows is read as
                // ordinary input.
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
                        body_[end + 1] == '\'' && RtfHexValue(body_[end + 2]) >= 0 &&
                        RtfHexValue(body_[end + 3]) >= 0) {
                        cp = page->ToUnicode(
                            byte, static_cast<unsigned char>(RtfHexValue(body_[end + 2]) * 16 +
                                                             RtfHexValue(body_[end + 3])));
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
                // An escaped sign or a control symbol counts as one fallback character.
                if (skip_ > 0)
                    --skip_;
                i = std::min(i + 2, body_.size());
                continue;
            }
            // Line ends in the source are not text, so they use up no fallback count.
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
    // What holds until the group closes. Font is -1 until a \f selects one, and the document's
    // code page applies.
    struct Group {
        int Uc = 1;
        int Font = -1;
        bool FontTable = false;
        int FontEntry = -1; // the font this group of the font table describes
    };

    // Applies the control word whose backslash is at "at" and returns where reading goes on.
    template <typename Replace>
    std::size_t word(const TRtfControlWord& w, std::size_t at, Replace& replace) {
        Group& g = stack_.back();
        // The data is jumped over unread, as braces in it would upset the group stack. A count
        // running past the body stops at its end.
        if (w.Word == "bin" && w.Number && *w.Number > 0) {
            skip_ = 0;
            return std::min(body_.size(), w.End + static_cast<std::size_t>(*w.Number));
        }
        if (skip_ > 0 && w.Word != "u") {
            --skip_;
            return w.End;
        }
        if (w.Word == "fonttbl") {
            g.FontTable = true;
        } else if (w.Word == "f" && w.Number.has_value()) {
            // In the font table \f opens a font's entry; elsewhere it selects the font of the
            // text.
            if (g.FontTable) {
                g.FontEntry = static_cast<int>(*w.Number);
                fonts_[g.FontEntry] = -1;
            } else {
                g.Font = static_cast<int>(*w.Number);
            }
        } else if (w.Word == "fcharset" && w.Number.has_value() && g.FontEntry >= 0) {
            fonts_[g.FontEntry] = static_cast<int>(*w.Number);
        } else if (w.Word == "uc" && w.Number && *w.Number >= 0) {
            g.Uc = static_cast<int>(std::min<long>(*w.Number, 16));
        } else if (w.Word == "u" && w.Number.has_value()) {
            skip_ = skip_ > 0 ? skip_ - 1 : g.Uc;
        } else if (w.Word == "sect") {
            // Later sections keep their kind of break. The \sect that Run() puts in front goes
            // straight to the output and is not counted here.
            firstSection_ = false;
        } else if (newPage_ && firstSection_ &&
                   (w.Word == "sbknone" || w.Word == "sbkcol" || w.Word == "sbkeven" ||
                    w.Word == "sbkodd")) {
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
        // A font that is not in the table, or has no \fcharset there, leaves the document's code
        // page in force.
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

// \ansicpg wins at once, even behind \mac: "{\rtf1\mac\ansicpg1252" gives 1252, not 10000.
int RtfDocumentCodePage(std::string_view doc) {
    int page = 1252;
    std::size_t i = doc.empty() ? 0 : 1; // behind the document's "{"
    while (i < doc.size() && doc[i] != '{' && doc[i] != '}') {
        if (doc[i] == '\\' && i + 1 < doc.size() && IsRtfLetter(doc[i + 1])) {
            const TRtfControlWord w = ReadRtfControlWord(doc, i + 1);
            if (w.Word == "ansicpg" && w.Number && *w.Number > 0)
                return static_cast<int>(*w.Number);
            if (w.Word == "mac")
                page = 10000;
            else if (w.Word == "pc")
                page = 437;
            else if (w.Word == "pca")
                page = 850;
            i = w.End;
        } else {
            ++i;
        }
    }
    return page;
}

// Walks the font table from its "{" to the matching "}" and gives up at the first font in another
// code page. Without a font table the document's page stands.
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
        } else if (c == '\\' && i + 1 < doc.size() && IsRtfLetter(doc[i + 1])) {
            const TRtfControlWord w = ReadRtfControlWord(doc, i + 1);
            // A charset for which OfCharset knows no code page gives 0, which differs from the
            // page and so also rules fallbacks out.
            if (w.Word == "fcharset" && w.Number && *w.Number != 1 && *w.Number != 2 &&
                TRtfCodePage::OfCharset(static_cast<int>(*w.Number)) != page)
                return 0;
            i = w.End - 1;
        } else if (c == '\\') {
            // Passes over the escaped character, so that \{ and \} do not count as depth.
            ++i;
        }
    }
    return page;
}

std::string RtfAppendedBody(std::string_view body, int docCodePage, int printCodePage,
                            bool newPage) {
    return BodyRewriter(body, docCodePage, printCodePage, newPage).Run();
}
