/*
 * Trims and upper-cases CP1252 text, formats 16-bit values as hexadecimal and moves character
 * pointers. The trimming functions and UpperCaseGerman work byte by byte and hold no state; the
 * two OffsetPointer overloads share offsetAddress, which checks for wrap-around when the variant
 * asks for it.
 */
#include "AAUT1.h"

#include "Variant.h"

#include <cstdint>
#include <stdexcept>

void TrimLeadingBlanks(std::string& text) {
    const auto first = text.find_first_not_of(' ');
    // A text of blanks alone has no first other character and is emptied.
    text.erase(0, first == std::string::npos ? text.size() : first);
}

void TrimTrailingBlanks(std::string& text) {
    const auto last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
}

void TrimBlanks(std::string& text) {
    TrimLeadingBlanks(text);
    TrimTrailingBlanks(text);
}

std::string TrimmedCopy(const std::string& text) {
    std::string copy = text;
    TrimBlanks(copy);
    return copy;
}

std::string UpperCaseGerman(const std::string& text) {
    std::string out = text;
    for (auto& ch : out) {
        // Where char is signed, the umlaut bytes would be negative and never equal 0xE4, 0xF6 or
        // 0xFC.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            ch = static_cast<char>(c - 32);
        else if (c == 0xE4)
            ch = static_cast<char>(0xC4);
        else if (c == 0xF6)
            ch = static_cast<char>(0xD6);
        else if (c == 0xFC)
            ch = static_cast<char>(0xDC);
    }
    return out;
}

std::string HexWord(std::uint16_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out(4, '0');
    // Fills from the right, lowest four bits first: 0x1A2F puts "F" at index 3 and "1" at index 0.
    for (int i = 3; i >= 0; --i) {
        out[static_cast<size_t>(i)] = digits[value & 0xF];
        value = static_cast<std::uint16_t>(value >> 4);
    }
    return out;
}

namespace {
std::uintptr_t offsetAddress(std::uintptr_t address, std::ptrdiff_t count) {
    // A negative count becomes a large unsigned number, and the sum wraps round to the address
    // that many bytes lower.
    const auto step = static_cast<std::uintptr_t>(count);
    const std::uintptr_t sum = address + step;
    if (Variant().CheckedPointerOffsets) {
        // A step forward must not land lower, nor a step back higher; a count of 0 passes.
        const bool wrapped = count >= 0 ? sum < address : sum > address;
        if (wrapped)
            throw std::overflow_error("Integer overflow");
    }
    return sum;
}
} // namespace

const char* OffsetPointer(const char* position, std::ptrdiff_t count) {
    return reinterpret_cast<const char*>(
        offsetAddress(reinterpret_cast<std::uintptr_t>(position), count));
}

char* OffsetPointer(char* position, std::ptrdiff_t count) {
    return reinterpret_cast<char*>(
        offsetAddress(reinterpret_cast<std::uintptr_t>(position), count));
}
