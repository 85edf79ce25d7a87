#pragma once
// Fields whose text can be read straight from the record's bytes (texts with no code page to
// convert, dBASE dates): how long the text is, and where a field's text lies in a record. Shared
// by the readers and by the inline path of TField::View, which reads such fields without a call
// into the reader.
#include "ValueText.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The eight bytes at p as a number whose lowest byte is p[0], on any machine.
inline std::uint64_t LoadWordLe(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// n less the blanks at the end of p[0, n).
inline std::size_t WithoutTrailingBlanks(const char* p, std::size_t n) {
    while (n > 0 && p[n - 1] == ' ')
        --n;
    return n;
}

// Where the first NUL of p[0, n) is, or n.
inline std::size_t FirstNul(const char* p, std::size_t n) {
    const void* nul = n > 0 ? std::memchr(p, '\0', n) : nullptr;
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : n;
}

// A dBASE C field: its trailing blanks dropped; a NUL ends the text, whose own trailing blanks go
// as well.
inline std::size_t DbfTextLength(const char* p, std::size_t length) {
    const std::size_t n = WithoutTrailingBlanks(p, length);
    const std::size_t nul = FirstNul(p, n);
    return nul == n ? n : WithoutTrailingBlanks(p, nul);
}

// "dd.mm.yyyy" from a dBASE date field's stored "yyyymmdd" into out[0, 10); false, with nothing
// written, when the eight bytes are not the digits of a date of the years 1 to 9999.
inline bool DbfDateText(const char* p, char* out) {
    constexpr std::uint64_t kZeros = 0x3030303030303030ull, kHighNibbles = 0xF0F0F0F0F0F0F0F0ull,
                            kSixes = 0x0606060606060606ull;
    const std::uint64_t word = LoadWordLe(p);
    // Every byte 0x30..0x39: its high half 3, and still 3 with 6 added.
    if ((word & kHighNibbles) != kZeros || ((word + kSixes) & kHighNibbles) != kZeros)
        return false;
    const std::uint64_t d = word - kZeros;
    const auto digit = [d](int i) { return static_cast<int>(d >> (8 * i)) & 0xFF; };
    if (!IsValidDate(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3),
                     digit(4) * 10 + digit(5), digit(6) * 10 + digit(7)))
        return false;
    const char text[10] = {p[6], p[7], '.', p[4], p[5], '.', p[0], p[1], p[2], p[3]};
    std::memcpy(out, text, sizeof text);
    return true;
}

// How a field's text is read from the record's bytes without the reader.
enum class TDirectForm : std::uint8_t {
    None,     // only through the reader
    DbfText,  // the bytes as they stand, blanks at the end dropped (DbfTextLength)
    NulEnded, // the bytes as they stand, up to the first NUL (Paradox alpha)
    DbfDate,  // "yyyymmdd" given as "dd.mm.yyyy" (DbfDateText), empty when no date
};

// Where a field's text lies in the record's bytes, and in which form.
struct TDirectText {
    TDirectForm Form = TDirectForm::None;
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;

    bool Direct() const { return Form != TDirectForm::None; }
    // The text of a direct field: a view into the record, or for a date into scratch.
    std::string_view Of(const char* record, std::string& scratch) const {
        const char* p = record + Offset;
        switch (Form) {
        case TDirectForm::DbfText:
            return {p, DbfTextLength(p, Length)};
        case TDirectForm::NulEnded:
            return {p, FirstNul(p, Length)};
        case TDirectForm::DbfDate:
            if (scratch.size() < 10)
                scratch.resize(10); // once: later dates reuse the ten characters
            if (!DbfDateText(p, scratch.data()))
                return {};
            return {scratch.data(), 10};
        case TDirectForm::None:
            break;
        }
        return {};
    }
};
