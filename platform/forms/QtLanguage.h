#pragma once
// Qt's own texts (the file dialog's columns and places, the context menus of text fields) in
// the program's language: Qt's translation for the language of a country number ("049" German)
// is installed, the previous one removed. Numbers without a Qt translation, and English, leave
// Qt's texts English.
#include <string>

// The Qt language code of a shipped language's country number ("049" -> "de", lang/
// languages.txt); empty for English and for numbers the list lacks.
std::string QtLanguageOfCountry(const std::string& countryNumber);
// True when a translation for that language was found and installed.
bool SetQtLanguage(const std::string& countryNumber);
