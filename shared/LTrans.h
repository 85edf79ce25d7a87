#pragma once
// The translator: loads language files, turns translation keys (and texts of an earlier
// translation) into texts of the current language, and records the keys used.
#include "Dialogs.h"
#include "IniFiles.h"
#include "LngCheck.h"
#include "LngFileForm.h"
#include "StringList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

// The entries of BuiltInMessages, in the table's order.
enum TBuiltInMessage : std::size_t {
    bmSelectCountry,          // "~SELECT_COUNTRY"
    bmMissingBacktranslation, // "~MISSING_BACKTRANSLATION_ERROR"
    bmIniHasNoCountryNumber,  // "~PRGR_INI_FILE_HAS_NO_COUNTRY_NUMBER"
    bmLanguageFileMissing,    // "~COUNTRY_NUMBER_FILE_DOES_NOT_EXIST"
    bmCannotWriteIni,         // "~CANNOT_WRITE_IN_PRGR_INI_FILE"
    bmOverwriteFile,          // "~OVERWRITE_FILE?"
    bmNothingFound,           // "~NOTHING_FOUND"
    bmSearchCaption,          // "~SEARCHING_FOR_A_STRING"
    bmSearchPrompt,           // "~GIVE_IN_A_SERACH_STRING"
};
constexpr int BuiltInMessageCount = 9;
// Translated by every successful LoadLanguage, each cut to 100 characters. Program-wide like the
// translator that fills them: boxes of every window and of the translator itself show them.
extern std::array<std::string, BuiltInMessageCount> BuiltInMessages;
// Puts the nine keys back (a fresh program start; used by tests).
void ResetBuiltInMessages();

// Section of the program INI file that holds the settings; one per program, set before the
// translator is made (the translator and the main-window base read it).
extern std::string IniSection;

std::string ValueOfLine(const std::string& line);
std::string StripAmpersand(const std::string& text);

// What the language editor shows for the loaded language: the used keys in their order, each
// as the file has it (an untranslated "~KEY=" stays so), then every other line of the file in
// the file's order (keys this run did not use, their duplicates, comments). Saving the text
// thus keeps every line of the file.
TStringList UsedKeysThenOtherLines(const TStringList& used, const TStringList& fileLines);

class TTranslator {
public:
    TTranslator();

    std::string Translate(const std::string& Text, bool KeepAmpersand);
    bool LoadLanguage();
    void CommitLanguage();
    std::string LookupValue(const std::string& Key);

    FilePath ProgramFileName;
    FilePath IniFileName;
    FilePath CurrentLanguageFileName;
    FilePath LanguageFileName;
    std::unique_ptr<TIniFile> IniFile;
    TStringList UsedKeys;
    TStringList LanguageLines;
    bool Committed = true;
    bool Scrambled = true;
    // The form of the loaded file: the editor saves a file in its own form.
    TLngFileForm LanguageFileForm = TLngFileForm::Cp1252;

private:
    // Indexes that answer the first-line-wins scans; rebuilt whenever their list changed
    // behind the translator's back (the lists are public).
    void syncLanguageIndex();
    void syncUsedIndex();
    void indexUsedLine(int index);
    int findLanguageLine(const std::string& upperKey);
    int appendUsedKey(const std::string& line);

    std::uint64_t languageVersion_ = UINT64_MAX;
    std::unordered_map<std::string, int> languageByUpperKey_;
    std::unordered_map<std::string, int> languageByExactKey_;
    std::uint64_t usedVersion_ = UINT64_MAX;
    std::unordered_set<std::string> usedUpperKeys_;
    std::unordered_map<std::string, int> usedByStrippedValue_;
    // Files already reported as UTF-8 in this run.
    std::unordered_set<std::string> utf8Reported_;
};

// The program-wide translator; null until CreateTranslator. It lives until the program ends.
// Program-wide because every window, box and the RTF component translate through the same
// loaded language and record their keys in one list, which the editor shows.
extern TTranslator* Translator;
TTranslator* CreateTranslator();
// Tests only: drops the program-wide translator.
void DestroyTranslator();

// The text of a key, or fallback (the built-in German words) where no translator exists or the
// loaded file lacks the key or leaves it untranslated.
std::string TranslateOr(const std::string& key, const std::string& fallback);

// Translates the text (when a translator exists) and shows it in a modal message box.
int LngMessageDlg(const std::string& Text, TMsgDlgType Kind, TMsgDlgButtons Buttons,
                  int HelpContext = 0);
