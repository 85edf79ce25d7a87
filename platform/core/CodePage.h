#pragma once
// The 8-bit code pages the programs deal in: CP1252 (the programs' texts), code page 850
// (the OEM code page of exported texts) and UTF-8 (what Qt and the file system speak).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// CP1252 bytes 0x80..0xFF to code page 850 (entry b - 0x80), with the usual best fit for the
// typographic characters that code page 850 lacks; the bytes below 0x80 are the same in both.
inline constexpr std::array<unsigned char, 128> kAnsiToOemHigh = {
    0x45, 0x3F, 0x2C, 0x9F, 0x22, 0x2E, 0x2B, 0x2B, 0x5E, 0x25, 0x53, 0x3C, 0x4F, 0x3F, 0x5A, 0x3F,
    0x3F, 0x27, 0x27, 0x22, 0x22, 0x07, 0x2D, 0x2D, 0x7E, 0x54, 0x73, 0x3E, 0x6F, 0x3F, 0x7A, 0x59,
    0xFF, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5, 0xF9, 0xB8, 0xA6, 0xAE, 0xAA, 0xF0, 0xA9, 0xEE,
    0xF8, 0xF1, 0xFD, 0xFC, 0xEF, 0xE6, 0xF4, 0xFA, 0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8,
    0xB7, 0xB5, 0xB6, 0xC7, 0x8E, 0x8F, 0x92, 0x80, 0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8,
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E, 0x9D, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0xE8, 0xE1,
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0xF6, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98};

// CP1252 to code page 850, every byte of the text (the stand-in for CharToOemA).
std::string AnsiToOem(const std::string& text);
// Code page 850 to CP1252; characters CP1252 lacks become "?".
std::string OemToAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);
// Characters CP1252 lacks become "?".
std::string Utf8ToAnsi(const std::string& text);
std::uint16_t AnsiCharToUnicode(unsigned char c);
// The CP1252 byte of a Unicode character, or -1.
int UnicodeToAnsiChar(std::uint32_t u);

// A library text: CP1252 bytes, and a character CP1252 lacks as its UTF-8 bytes. Every CP1252
// text is one as it stands; a Polish or Russian translation keeps its letters. A UTF-8 sequence
// counts only when it stands for a character CP1252 lacks, so "Ã¤" stays two CP1252 letters.
std::string TextToUtf8(std::string_view text);
// Lossless: every character CP1252 has as its byte, every other as UTF-8 (invalid bytes as
// U+FFFD).
std::string Utf8ToText(std::string_view utf8);
// The bytes of the first characters of a library text (a cut never splits a character).
std::string_view TextPrefix(std::string_view text, size_t characters);
// The first character of a library text that CP1252 lacks (0 when none) and its position from 1.
std::uint32_t FirstTextCharacterNotInCp1252(std::string_view text, int* column = nullptr);
