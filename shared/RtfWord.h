#pragma once
// The smallest pieces of RTF, read and written the same way by the template's marker scanner and
// the print file's code-page pass.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline bool IsRtfLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsRtfDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of a hex digit, or -1.
int RtfHexValue(char c);

// A control word at text[at] (just behind its "\"): letters, an optional signed number and the
// space that may end it.
struct TRtfControlWord {
    std::string_view Word;
    std::optional<long> Number;
    std::size_t End = 0;   // behind the word and its delimiting space
    bool Delimited = true; // ended by a space or a character other than a letter or digit
};
TRtfControlWord ReadRtfControlWord(std::string_view text, std::size_t at);

// One \uN with its fallback: N is the UTF-16 unit as a signed 16-bit number. The fallback is
// the code page's byte where one is given (uc 1 only), else "?" each, or a space ending the
// control word when uc is 0.
void AppendRtfUnit(std::string& out, std::uint32_t unit, int uc, int fallbackByte = -1);
