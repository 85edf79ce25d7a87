#pragma once
// Text fields whose bytes are their text as they stand (no code page to convert): how long the
// text is, and where a field's text lies in a record. Shared by the readers and by the inline
// path of TField::View, which reads such fields without a call into the reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// n less the blanks at the end of p[0, n), eight at a time: most text fields are mostly padding.
inline std::size_t WithoutTrailingBlanks(const char* p, std::size_t n) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    while (n >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p + n - 8, sizeof word);
        if (word != kBlanks)
            break;
        n -= 8;
    }
    while (n > 0 && p[n - 1] == ' ')
        --n;
    return n;
}

// Where the first NUL of p[0, n) is, or n; eight bytes at a time, as a text field is short and a
// call of memchr per field costs more than the search.
inline std::size_t FirstNul(const char* p, std::size_t n) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        if ((word - kOnes) & ~word & kHighs)
            break;
    }
    while (i < n && p[i] != '\0')
        ++i;
    return i;
}

// A dBASE C field: its trailing blanks dropped; a NUL ends the text, whose own trailing blanks go
// as well.
inline std::size_t DbfTextLength(const char* p, std::size_t length) {
    const std::size_t n = WithoutTrailingBlanks(p, length);
    const std::size_t nul = FirstNul(p, n);
    return nul == n ? n : WithoutTrailingBlanks(p, nul);
}

// Where a field's text lies in the record's bytes, when it lies there as it is.
struct TDirectText {
    bool Direct = false;
    // dBASE text (blanks at the end dropped); otherwise Paradox alpha (up to a NUL).
    bool TrimBlanks = false;
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;

    std::string_view Of(const char* record) const {
        const char* p = record + Offset;
        return {p, TrimBlanks ? DbfTextLength(p, Length) : FirstNul(p, Length)};
    }
};
