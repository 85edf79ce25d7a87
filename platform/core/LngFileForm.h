#pragma once
// The two forms of a language file, told apart in one place for every reader (the translator,
// the language editor, the checks, the language tool).
//
// - Code page 1252, the first form: every byte one character, as all files before.
// - UTF-8, for languages whose letters code page 1252 lacks (Polish, Russian): the file begins
//   with the byte-order mark EF BB BF. Scrambling moves only bytes 0x21..0x7E, so the mark and
//   every multi-byte sequence are the same in the stored and the plain file, and editors keep
//   the mark.
//
// Inside the programs a language line is a library text (see CodePage.h): CP1252 bytes, and a
// character CP1252 lacks as its UTF-8 bytes. A code page 1252 file therefore reads and writes
// byte for byte as before; a UTF-8 file is decoded once when read and encoded once when saved.
#include "StringList.h"
#include "SysUtils.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class TLngFileForm { Cp1252, Utf8 };

inline constexpr std::string_view kUtf8FileMark{"\xEF\xBB\xBF", 3};

// The stored form of a line (scramble) or the plain one (descramble).
std::string RotateLngLine(std::string_view line, bool scramble);

// The form of a language file from its first bytes (the whole file or its first line).
TLngFileForm LngFileFormOf(std::string_view start);
// The bytes after the mark of the form (the whole text for code page 1252).
std::string_view LngFileBody(std::string_view bytes, TLngFileForm form);

// A text that a code page 1252 file cannot hold: never narrowed to "?" in silence.
class ENotInCodePage : public Exception {
public:
    ENotInCodePage(int line, std::uint32_t character);
    int Line;                // 1-based
    std::uint32_t Character; // the first such character
};

struct TLngFileLines {
    TLngFileForm Form = TLngFileForm::Cp1252;
    TStringList Lines; // library texts, descrambled when the file was scrambled
};

// A file's lines; the mark is no part of the first line.
TLngFileLines LngFileLinesOfBytes(std::string_view bytes, bool scrambled);
// Reads a file (throws EInOutError as TStringList::LoadFromFile does).
TLngFileLines LoadLngFile(const FilePath& fileName, bool scrambled);
// The bytes of lines in form, every line followed by lineBreak; throws ENotInCodePage for the
// first line with a character code page 1252 lacks when form is Cp1252.
std::string LngFileBytes(const TStringList& lines, TLngFileForm form, bool scramble,
                         std::string_view lineBreak = "\r\n");
// LngFileBytes written over the file as a whole (a failed write leaves the old file).
void SaveLngFile(const TStringList& lines, const FilePath& fileName, TLngFileForm form,
                 bool scramble);
// The form a new file of these lines needs: UTF-8 when some line has a character code page
// 1252 lacks.
TLngFileForm LngFileFormNeeded(const TStringList& lines);
