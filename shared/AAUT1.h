#pragma once
// Small text operations of the language machinery. Texts are CP1252; "blank" is the space alone.
#include <cstdint>
#include <string>

void TrimLeadingBlanks(std::string& text);
void TrimTrailingBlanks(std::string& text);
void TrimBlanks(std::string& text);
std::string TrimmedCopy(const std::string& text);
// a-z and ä, ö, ü upper-cased; every other byte kept, so the length never changes.
std::string UpperCaseGerman(const std::string& text);
// Four upper-case hexadecimal digits with leading zeros.
std::string HexWord(std::uint16_t value);
// The position count characters after position. Callers keep it inside their buffer.
const char* OffsetPointer(const char* position, std::ptrdiff_t count);
char* OffsetPointer(char* position, std::ptrdiff_t count);
