/*
 * Decodes, checks and writes UTF-8. Both DecodeUtf8 and IsValidUtf8 walk the bytes with
 * sequenceAt, so they share one notion of a valid sequence. SanitizeUtf8 decodes and re-encodes
 * only text that fails the check.
 */
#include "Utf8.h"

namespace {

// Length of the valid sequence at pos, or 0 when the byte there starts none.
size_t sequenceAt(std::string_view s, size_t pos, std::uint32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length;
    std::uint32_t value;
    std::uint32_t minimum;
    // The lead byte gives the length and the top bits of the value; minimum is the smallest code
    // point that needs that length.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0; // continuation byte, C0/C1 overlong lead, or F5..FF
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (pos + length > s.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 over 0x82 to 0x20AC.
        value = (value << 6) | (c & 0x3F);
    }
    // Only the finished value shows these errors: E0 80 AF gives 0x2F, below 0x800 and so
    // overlong; ED A0 80 gives the surrogate 0xD800. codePoint is set only on success.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

} // namespace

std::vector<std::uint32_t> DecodeUtf8(std::string_view bytes) {
    std::vector<std::uint32_t> out;
    // Enough for any input, as each code point uses up at least one byte.
    out.reserve(bytes.size());
    for (size_t pos = 0; pos < bytes.size();) {
        std::uint32_t cp = 0;
        const size_t length = sequenceAt(bytes, pos, cp);
        if (length == 0) {
            out.push_back(kReplacementCharacter);
            // Moves on by one byte only, so a valid character after a broken sequence survives: E2
            // 82 41 gives U+FFFD twice, then "A".
            ++pos;
        } else {
            out.push_back(cp);
            pos += length;
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    for (size_t pos = 0; pos < bytes.size();) {
        std::uint32_t cp = 0;
        const size_t length = sequenceAt(bytes, pos, cp);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

bool LooksLikeUtf8(std::string_view bytes) {
    bool high = false;
    for (const char c : bytes)
        high = high || static_cast<unsigned char>(c) >= 0x80;
    return high && IsValidUtf8(bytes);
}

// Picks the shortest form, as the decoder demands: 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t u) {
    if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
        u = kReplacementCharacter;
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (u >> 18)));
        out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

std::string SanitizeUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    // A starting size only: each replaced byte grows to three, and the string extends itself when
    // needed.
    out.reserve(bytes.size() + 8);
    for (std::uint32_t cp : DecodeUtf8(bytes))
        AppendUtf8(out, cp);
    return out;
}
