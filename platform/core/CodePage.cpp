/*
 * Converts texts byte by byte between CP1252 and code page 850, and character by character between
 * CP1252 and UTF-8. The low half is the same in each code page, so the tables cover just
 * 0x80..0xFF and are indexed by the byte minus 0x80. The functions for library texts step through
 * the bytes with foreignSequenceAt, which decides whether a position starts a UTF-8 sequence or is
 * a single CP1252 byte. Because they share that one rule, encoding, cutting and searching agree on
 * where a character begins.
 */
#include "CodePage.h"

#include "Utf8.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

// A 0x3F entry is the "?" given to characters without a CP1252 byte, so mapping through this table
// cannot be undone for them.
constexpr std::array<unsigned char, 128> kOemToAnsi = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xC1, 0xC2, 0xC0, 0xA9, 0x3F, 0x3F, 0x3F, 0x3F, 0xA2, 0xA5, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xE3, 0xC3, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xA4,
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x3F, 0xCD, 0xCE, 0xCF, 0x3F, 0x3F, 0x3F, 0x3F, 0xA6, 0xCC, 0x3F,
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
    0xAD, 0xB1, 0x3F, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0x3F, 0xA0};

// CP1252 bytes 0x80..0xFF as Unicode; the five unassigned bytes map to the C1 controls.
constexpr std::array<std::uint16_t, 128> kAnsiToUnicode = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF};

// The length of a UTF-8 sequence at pos that stands for a character CP1252 lacks, else 0.
size_t foreignSequenceAt(std::string_view text, size_t pos, std::uint32_t& codePoint) {
    // The caller must pass a pos inside the text. codePoint is written just when the result is not
    // 0.
    const auto lead = static_cast<unsigned char>(text[pos]);
    // Well-formed UTF-8 sequences of two or more bytes start with 0xC2..0xF4; ASCII and
    // continuation bytes fall outside and are taken as single CP1252 bytes.
    if (lead < 0xC2 || lead > 0xF4)
        return 0;
    const size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The length test comes first because substr would silently shorten a sequence cut off by the
    // end of the text.
    if (pos + length > text.size() || !IsValidUtf8(text.substr(pos, length)))
        return 0;
    const std::vector<std::uint32_t> decoded = DecodeUtf8(text.substr(pos, length));
    // The bytes C5 82 decode to U+0142, which has no CP1252 byte, so the result is 2. C3 A4
    // decodes to U+00E4, which has one, so the result is 0 and both bytes count as letters.
    if (decoded.size() != 1 || UnicodeToAnsiChar(decoded[0]) >= 0)
        return 0;
    codePoint = decoded[0];
    return length;
}

// Replaces one byte by one byte, so the length and the positions in the text stay the same.
std::string mapHigh(const std::string& text, const std::array<unsigned char, 128>& table) {
    std::string out = text;
    for (auto& c : out) {
        // A plain char may be signed; without the cast a high byte would be negative and fail the
        // comparison with 0x80.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80)
            c = static_cast<char>(table[b - 0x80]);
    }
    return out;
}

} // namespace

std::string AnsiToOem(const std::string& text) {
    return mapHigh(text, kAnsiToOemHigh);
}

std::string OemToAnsi(const std::string& text) {
    return mapHigh(text, kOemToAnsi);
}

std::uint16_t AnsiCharToUnicode(unsigned char c) {
    return c < 0x80 ? c : kAnsiToUnicode[c - 0x80];
}

int UnicodeToAnsiChar(std::uint32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<int>(u);
    // Just the first 32 table entries differ from their own byte value; the range test above has
    // settled the rest. U+0152 stands at index 12 and gives 0x8C.
    for (int i = 0; i < 32; ++i)
        if (kAnsiToUnicode[static_cast<size_t>(i)] == u)
            return 0x80 + i;
    return -1;
}

std::string AnsiToUtf8(const std::string& text) {
    std::string out;
    // A guess at the growth: a high byte takes two or three bytes in UTF-8, and the string grows
    // further by itself if a text has many.
    out.reserve(text.size() + text.size() / 4);
    for (char c : text)
        AppendUtf8(out, AnsiCharToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToAnsi(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const std::uint32_t u : DecodeUtf8(text)) {
        // One decoded character gives one output byte, whether it maps or becomes "?".
        const int a = u == kReplacementCharacter ? -1 : UnicodeToAnsiChar(u);
        out.push_back(a < 0 ? '?' : static_cast<char>(a));
    }
    return out;
}

std::string TextToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (size_t i = 0; i < text.size();) {
        std::uint32_t u = 0;
        if (const size_t length = foreignSequenceAt(text, i, u)) {
            // The sequence is UTF-8 already and is copied unchanged; encoding its bytes one by one
            // would turn a single letter into several.
            out.append(text.substr(i, length));
            i += length;
        } else {
            AppendUtf8(out, AnsiCharToUnicode(static_cast<unsigned char>(text[i])));
            ++i;
        }
    }
    return out;
}

std::string Utf8ToText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (const std::uint32_t u : DecodeUtf8(utf8)) {
        // U+FFFD has no CP1252 byte either, so it is kept as UTF-8 here, where Utf8ToAnsi would
        // write "?".
        const int a = UnicodeToAnsiChar(u);
        if (a >= 0)
            out.push_back(static_cast<char>(a));
        else
            AppendUtf8(out, u);
    }
    return out;
}

// The column counts characters, not bytes. Stepping one byte at a time is enough, because the
// search ends at the first longer sequence: for "a" followed by C5 82 it gives U+0142 and column
// 2.
std::uint32_t FirstTextCharacterNotInCp1252(std::string_view text, int* column) {
    int position = 0;
    for (size_t i = 0; i < text.size();) {
        ++position;
        std::uint32_t u = 0;
        if (foreignSequenceAt(text, i, u)) {
            if (column)
                *column = position;
            return u;
        }
        ++i;
    }
    if (column)
        *column = 0;
    return 0;
}

// The result is a view into the caller's bytes and must not outlive them. For "a", C5 82, "b" and
// a count of 2 it covers three bytes; a count beyond the end gives the whole text.
std::string_view TextPrefix(std::string_view text, size_t characters) {
    size_t i = 0;
    for (size_t n = 0; n < characters && i < text.size(); ++n) {
        std::uint32_t u = 0;
        const size_t length = foreignSequenceAt(text, i, u);
        i += length ? length : 1;
    }
    return text.substr(0, i);
}
