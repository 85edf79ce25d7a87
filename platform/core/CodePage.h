#pragma once
// The 8-bit code pages the programs deal in: CP1252 (the programs' texts), code page 850
// (the OEM code page of exported texts) and UTF-8 (what Qt and the file system speak).
#include <cstdint>
#include <string>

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
