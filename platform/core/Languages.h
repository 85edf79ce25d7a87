#pragma once
// The shipped languages' table of country numbers, language codes and names, made by the build
// from lang/languages.txt (the one list; nothing else in the programs names a code).
#include <span>
#include <string>
#include <string_view>

struct TLanguageEntry {
    std::string_view Number;  // "049"
    std::string_view Code;    // "de", as gettext and Qt name it
    std::string_view OwnName; // "Deutsch", UTF-8
};

std::span<const TLanguageEntry> LanguageTable();
// The code of a country number ("049" gives "de"), or empty for a number the list lacks.
std::string LanguageCodeOfNumber(std::string_view number);
// The language's name in the language itself (UTF-8), or empty.
std::string LanguageOwnName(std::string_view number);
