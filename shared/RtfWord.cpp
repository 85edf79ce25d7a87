#include "RtfWord.h"

int RtfHexValue(char c) {
    if (IsRtfDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

TRtfControlWord ReadRtfControlWord(std::string_view text, std::size_t at) {
    TRtfControlWord w;
    std::size_t i = at;
    while (i < text.size() && IsRtfLetter(text[i]))
        ++i;
    w.Word = text.substr(at, i - at);
    const bool negative = i < text.size() && text[i] == '-';
    // A "-" counts only with a digit behind it; otherwise the word ends before the "-" and Number
    // stays empty.
    std::size_t digits = negative ? i + 1 : i;
    if (digits < text.size() && IsRtfDigit(text[digits])) {
        long n = 0;
        // Ten digits at most, as RTF allows; more would overflow and mean nothing.
        for (int count = 0; digits < text.size() && IsRtfDigit(text[digits]); ++digits, ++count)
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

void AppendRtfUnit(std::string& out, std::uint32_t unit, int uc, int fallbackByte) {
    out += "\\u";
    out +=
        std::to_string(unit >= 0x8000 ? static_cast<long>(unit) - 65536 : static_cast<long>(unit));
    if (uc <= 0) {
        // Without the space, a digit following in the text would be read as part of N.
        out += ' ';
    } else if (uc == 1 && fallbackByte >= 0x80) {
        static const char digits[] = "0123456789abcdef";
        out += "\\'";
        out += digits[fallbackByte >> 4];
        out += digits[fallbackByte & 15];
    } else {
        out.append(static_cast<std::size_t>(uc), '?');
    }
}
