#pragma once
// The shipped languages as lang/languages.txt lists them: country number and language code of
// each line ("049 de Deutsch"); blank lines and "#" comments left out.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct TShippedLanguage {
    std::string Number;
    std::string Code;
};

inline std::vector<TShippedLanguage> ShippedLanguages(const std::string& listFile) {
    std::ifstream list(listFile);
    std::vector<TShippedLanguage> languages;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        TShippedLanguage language;
        fields >> language.Number >> language.Code;
        languages.push_back(language);
    }
    return languages;
}
