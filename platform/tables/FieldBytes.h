#pragma once
// Fields whose text can be read straight from the record's bytes (texts with no code page to
// convert, dBASE dates): how long the text is, and where a field's text lies in a record. Shared
// by the readers and by the inline path of TField::View, which reads such fields without a call
// into the reader.
#include "ValueText.h"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

// n less the blanks at the end of p[0, n), eight at a time: most text fields are mostly padding.
inline std::size_t WithoutTrailingBlanks(const char* p, std::size_t n) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    while (n >= 8) {
        // The last byte is the highest: the zero bytes on top are the blanks at the end.
        const std::uint64_t other = LoadWordLe(p + n - 8) ^ kBlanks;
        if (other != 0)
            return n - static_cast<std::size_t>(std::countl_zero(other) / 8);
        n -= 8;
    }
    while (n > 0 && p[n - 1] == ' ')
        --n;
    return n;
}

// Where the first NUL of p[0, n) is, or n; eight bytes at a time, as a text field is short and a
// call of memchr per field costs more than the search.
inline std::size_t FirstNul(const char* p, std::size_t n) {
    if (n < 8) {
        std::size_t i = 0;
        while (i < n && p[i] != '\0')
            ++i;
        return i;
    }
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    // Whole words; the last one ends with the field and may cover bytes looked at already.
    for (std::size_t i = 0;; i += 8) {
        const std::size_t at = i < n - 8 ? i : n - 8;
        const std::uint64_t word = LoadWordLe(p + at);
        // The lowest marked byte is a NUL (a false mark lies only above a true one).
        const std::uint64_t nul = (word - kOnes) & ~word & kHighs;
        if (nul != 0)
            return at + static_cast<std::size_t>(std::countr_zero(nul) / 8);
        if (at == n - 8)
            return n;
    }
}

// A dBASE C field: its trailing blanks dropped; a NUL ends the text, whose own trailing blanks go
// as well.
inline std::size_t DbfTextLength(const char* p, std::size_t length) {
#if defined(__SSE2__)
    // Fields of 16 to 32 bytes, the usual ones, in two loads (the second ending with the field)
    // and no loop: the NULs and the other bytes as bit masks over the field.
    if (length >= 16 && length <= 32) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + length - 16));
        const __m128i zeros = _mm_setzero_si128(), blanks = _mm_set1_epi8(' ');
        const auto mask = [](__m128i bytes) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(bytes)));
        };
        const unsigned shift = static_cast<unsigned>(length - 16);
        const std::uint64_t nuls =
            mask(_mm_cmpeq_epi8(head, zeros)) | mask(_mm_cmpeq_epi8(tail, zeros)) << shift;
        const std::uint64_t others = (mask(_mm_cmpeq_epi8(head, blanks)) ^ 0xFFFF) |
                                     (mask(_mm_cmpeq_epi8(tail, blanks)) ^ 0xFFFF) << shift;
        // The text ends at the first NUL; then its blanks at the end go.
        const unsigned end =
            nuls ? static_cast<unsigned>(std::countr_zero(nuls)) : static_cast<unsigned>(length);
        const std::uint64_t kept = others & ((std::uint64_t{1} << end) - 1);
        return kept ? static_cast<std::size_t>(64 - std::countl_zero(kept)) : 0;
    }
#endif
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
