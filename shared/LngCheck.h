#pragma once
// The checks of a language file's lines, shared by the language editor (before Save) and the
// language tool: what a translator must look at before the programs read the file.
#include "LngFileForm.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The key of a language line: the text before its first "=" (the whole line without one),
// trimmed.
std::string KeyOfLine(const std::string& line);
// The stored form of a language line; DescrambleLine undoes ScrambleLine.
std::string ScrambleLine(const std::string& line);
std::string DescrambleLine(const std::string& line);

enum class TLngProblemKind {
    MissingTranslation, // no value, or the key as its value: the editor's search stops here
    DuplicateKey,       // the translator reads only the first line of a key
    NoEquals,           // no "=": no key and value
    EmptyKey,           // "=" first: no text can ever find it
    NoTilde,            // a key not beginning with "~"
    ValueTooLong,       // over 255 characters: cut when the file is read
    NotInCodePage,      // a character code page 1252 lacks: it would be stored as "?"
    Placeholders,       // %1, %2, %s not the same as in the reference language's line
    Accelerator,        // an accelerator "&" where the reference has none, or none where it has
    ControlCharacter,   // NUL or another control byte: cuts or garbles the text
    Utf8Text,           // UTF-8 bytes in a code page 1252 file: the windows show "WÃ¤hlen"
    InvalidUtf8,        // bytes that are no UTF-8 in a file of the UTF-8 form
    FrenchSpacing,      // a warning: an ordinary space before ":", ";", "?" or "!" in French
};

// A kind that is only a warning: the file works, a careful reader would still change it.
bool IsLngWarning(TLngProblemKind kind);

struct TLngProblem {
    int Line = 0; // 1-based
    TLngProblemKind Kind = TLngProblemKind::MissingTranslation;
    int FirstLine = 0;           // DuplicateKey: where the key first appears
    std::uint32_t Character = 0; // NotInCodePage: the first such character
    int Column = 0; // NotInCodePage, ControlCharacter, FrenchSpacing: position in the line, from 1
};

struct TLngCheckOptions {
    // Also report missing translations (the editor saves templates without asking).
    bool Missing = true;
    // Skip lines beginning with "#" and blank lines, as building a language file drops them.
    bool SkipComments = false;
    // The reference language's lines (UTF-8): placeholders and accelerators are compared with
    // the line of the same key there. Empty: not compared.
    std::vector<std::string> Reference;
    // The file's form: in the UTF-8 form every character is at home, and bytes that are no
    // UTF-8 (U+FFFD in the lines) are reported instead.
    TLngFileForm Form = TLngFileForm::Cp1252;
    // French typography: a no-break space (U+00A0, code page 1252 has no narrow one) before
    // ":", ";", "?" and "!"; an ordinary space there is a warning.
    bool FrenchSpacing = false;
};

// Lines as UTF-8 text (the CP1252 lines of a file converted, or the editor's text).
std::vector<TLngProblem> CheckLanguageLines(const std::vector<std::string>& utf8Lines,
                                            const TLngCheckOptions& options = {});

// Whether lines read from where a stored (scrambled) file belongs are a plain file: its keys
// begin with "~" as they stand, and descrambled hardly any does. The lines as read, not
// descrambled.
bool LooksUnscrambled(const std::vector<std::string>& storedLines);

bool LooksUnscrambledText(std::string_view storedText);
// DescrambleLine and ScrambleLine over a whole file's bytes at once (line breaks are outside the
// scrambled band).
void DescrambleInPlace(std::string& text);
void ScrambleInPlace(std::string& text);

// The same checks over a whole file's CP1252 text where it stands (lines split as the programs
// split them, no copy of a line), for files of any size; the reference (the options' Reference
// is not read) is a CP1252 text too. Each problem is handed over with its line, in line order.
void CheckLanguageText(
    std::string_view ansiText, std::string_view ansiReference, const TLngCheckOptions& options,
    const std::function<void(const TLngProblem&, std::string_view line)>& report);

// The keys one CP1252 text has and the other lacks, compared upper-cased as the translator
// compares them: each once, as its first line has it (trimmed), in the first text's order.
std::vector<std::string> KeysMissingInText(std::string_view have, std::string_view lack);

// A CP1252 line the missing-translation search stops on.
bool IsUntranslatedLine(const std::string& line);

// The first character of a UTF-8 text that code page 1252 lacks: its code point and its
// position from 1, or {0, 0}.
struct TForeignCharacter {
    std::uint32_t Character = 0;
    int Column = 0;
};
TForeignCharacter FirstCharacterNotInCodePage(const std::string& utf8);

// "U+0142 'ł'" (UTF-8) for messages.
std::string DescribeCharacter(std::uint32_t character);

// The English description the language tool prints ("duplicate key (first in line 3)").
std::string LngProblemDescription(const TLngProblem& problem);
// The translation key of the kind's description in the editor's boxes.
const char* LngProblemKey(TLngProblemKind kind);
