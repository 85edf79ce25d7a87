#include "RtfText.h"

#include "CodePage.h"

#include <algorithm>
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
    std::size_t End = 0; // behind the word and its delimiting space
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
    w.End = i;
    return w;
}

const char Hex[] = "0123456789abcdef";

} // namespace

bool NeedsRtfEscape(std::string_view value) {
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n' || c == '\t')
            return true;
    }
    return false;
}

std::string EscapeRtfText(std::string_view value) {
    if (!NeedsRtfEscape(value))
        return std::string(value);
    std::string out;
    out.reserve(value.size() + value.size() / 2 + 8);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
        case '{':
        case '}':
            out += '\\';
            out += c;
            break;
        case '\r':
            if (i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
            [[fallthrough]];
        case '\n':
            // The space ends the control word, so that a following letter or digit stays text.
            out += "\\line ";
            break;
        case '\t':
            out += "\\tab ";
            break;
        default:
            if (u >= 0x80) {
                out += "\\'";
                out += Hex[u >> 4];
                out += Hex[u & 15];
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string DecodeMarkerName(std::string_view raw, int uc) {
    if (raw.find('\\') == std::string_view::npos)
        return std::string(raw);
    const std::string asWritten(raw);
    std::string out;
    // Characters of a \uN's fallback still to drop.
    long skip = 0;
    const auto put = [&](char c) {
        if (skip > 0)
            --skip;
        else
            out += c;
    };
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '{' || c == '}')
            return asWritten;
        if (c != '\\' || i + 1 == raw.size()) {
            put(c);
            ++i;
            continue;
        }
        const char next = raw[i + 1];
        if (next == '\\' || next == '{' || next == '}') {
            put(next);
            i += 2;
        } else if (next == '\'') {
            const int high = i + 2 < raw.size() ? hexValue(raw[i + 2]) : -1;
            const int low = i + 3 < raw.size() ? hexValue(raw[i + 3]) : -1;
            if (high < 0 || low < 0)
                return asWritten;
            put(static_cast<char>(high * 16 + low));
            i += 4;
        } else if (isLetter(next)) {
            const ControlWord w = readControlWord(raw, i + 1);
            if (w.Word == "uc" && w.Number && *w.Number >= 0) {
                uc = static_cast<int>(*w.Number);
            } else if (w.Word == "u" && w.Number) {
                // Negative numbers stand for the upper half of the 16-bit range.
                const long code = *w.Number < 0 ? *w.Number + 65536 : *w.Number;
                const int ansi =
                    code >= 0 ? UnicodeToAnsiChar(static_cast<std::uint32_t>(code)) : -1;
                if (ansi < 0)
                    return asWritten;
                put(static_cast<char>(ansi));
                skip = uc;
            } else {
                return asWritten;
            }
            i = w.End;
        } else {
            return asWritten;
        }
    }
    return out;
}

int TRtfUcTracker::At(std::string_view doc, std::size_t position) {
    position = std::min(position, doc.size());
    std::size_t i = scanned_;
    while (i < position) {
        if (binary_ > 0) {
            const std::size_t n = std::min(binary_, position - i);
            binary_ -= n;
            i += n;
            continue;
        }
        const char c = doc[i];
        if (c == '{') {
            stack_.push_back(stack_.back());
            ++i;
        } else if (c == '}') {
            if (stack_.size() > 1)
                stack_.pop_back();
            ++i;
        } else if (c != '\\' || i + 1 == doc.size()) {
            ++i;
        } else if (isLetter(doc[i + 1])) {
            const ControlWord w = readControlWord(doc, i + 1);
            if (w.Word == "uc" && w.Number && *w.Number >= 0)
                stack_.back() = static_cast<int>(*w.Number);
            else if (w.Word == "bin" && w.Number && *w.Number > 0)
                binary_ = static_cast<std::size_t>(*w.Number);
            i = w.End;
        } else {
            i += doc[i + 1] == '\'' ? 4 : 2;
        }
    }
    scanned_ = std::max(scanned_, i);
    return stack_.back();
}
