/*
 * Converts language files between their bytes on disk and library texts in memory. Loading picks
 * the form from the mark, strips it, splits the lines, descrambles them and decodes UTF-8; saving
 * encodes each line before rotating it. LngFileLinesOfBytes and LngFileBytes do this on bytes
 * alone, while LoadLngFile and SaveLngFile add the file access and name the file in errors.
 */
#include "LngFileForm.h"

#include "CodePage.h"
#include "SafeFile.h"
#include "Utf8.h"

#include <cstdio>

namespace {
// The stored form rotates the band "!" .. "~" (94 characters) by 29 places.
constexpr unsigned char kBandFirst = 0x21;
constexpr unsigned char kBandLast = 0x7E;
constexpr int kBandSize = kBandLast - kBandFirst + 1;
constexpr int kRotation = 29;

std::string unicodeName(std::uint32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    return code;
}
} // namespace

std::string RotateLngLine(std::string_view line, bool scramble) {
    const int by = scramble ? kRotation : -kRotation;
    std::string out(line);
    for (auto& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        // Adding kBandSize keeps the left side of % from going negative when descrambling. "!"
        // scrambles to (0 + 29 + 94) % 94 = 29, which is ">"; back again, (29 - 29 + 94) % 94 = 0
        // gives "!".
        if (c >= kBandFirst && c <= kBandLast)
            ch = static_cast<char>(kBandFirst + (c - kBandFirst + by + kBandSize) % kBandSize);
    }
    return out;
}

TLngFileForm LngFileFormOf(std::string_view start) {
    // substr shortens itself to what is there, so empty input or input shorter than the mark
    // counts as code page 1252.
    return start.substr(0, kUtf8FileMark.size()) == kUtf8FileMark ? TLngFileForm::Utf8
                                                                  : TLngFileForm::Cp1252;
}

std::string_view LngFileBody(std::string_view bytes, TLngFileForm form) {
    // For Utf8 the bytes must really begin with the mark, since substr throws when they are
    // shorter. The result is a view into the caller's bytes.
    return form == TLngFileForm::Utf8 ? bytes.substr(kUtf8FileMark.size()) : bytes;
}

ENotInCodePage::ENotInCodePage(int line, std::uint32_t character)
    : Exception("line " + std::to_string(line) + ": character " + unicodeName(character) +
                " is not in code page 1252; the file would need the UTF-8 form"),
      Line(line), Character(character) {}

TLngFileLines LngFileLinesOfBytes(std::string_view bytes, bool scrambled) {
    TLngFileLines file;
    file.Form = LngFileFormOf(bytes);
    TStringList raw;
    raw.SetText(std::string(LngFileBody(bytes, file.Form)));
    file.Lines.Reserve(raw.Count());
    // Splitting before descrambling works because CR and LF lie outside the rotated band.
    for (const auto& stored : raw.Lines()) {
        std::string line = scrambled ? RotateLngLine(stored, false) : stored;
        file.Lines.Add(file.Form == TLngFileForm::Utf8 ? Utf8ToText(line) : line);
    }
    return file;
}

TLngFileLines LoadLngFile(const FilePath& fileName, bool scrambled) {
    std::string bytes;
    try {
        bytes = ReadWholeFile(fileName);
    } catch (const EFileError& e) {
        // The errno value is passed on, so callers can still tell the causes apart.
        throw EFileError("Cannot open file \"" + ShowPath(fileName) + "\": " + e.Message(),
                         e.Error);
    }
    return LngFileLinesOfBytes(bytes, scrambled);
}

std::string LngFileBytes(const TStringList& lines, TLngFileForm form, bool scramble,
                         std::string_view lineBreak) {
    std::string out;
    if (form == TLngFileForm::Utf8)
        out += kUtf8FileMark;
    for (int i = 0; i < lines.Count(); ++i) {
        std::string line;
        if (form == TLngFileForm::Utf8) {
            line = TextToUtf8(lines[i]);
        } else {
            if (const std::uint32_t c = FirstTextCharacterNotInCp1252(lines[i]))
                throw ENotInCodePage(i + 1, c);
            line = lines[i];
        }
        out += scramble ? RotateLngLine(line, true) : line;
        out += lineBreak;
    }
    return out;
}

void SaveLngFile(const TStringList& lines, const FilePath& fileName, TLngFileForm form,
                 bool scramble) {
    // The bytes are complete before the file is touched, so ENotInCodePage leaves the old file
    // unchanged.
    const std::string bytes = LngFileBytes(lines, form, scramble);
    try {
        WriteWholeFile(fileName, bytes);
    } catch (const EFileError& e) {
        throw EFileError("Cannot write file \"" + ShowPath(fileName) + "\": " + e.Message(),
                         e.Error);
    }
}

TLngFileForm LngFileFormNeeded(const TStringList& lines) {
    for (const auto& line : lines.Lines())
        if (FirstTextCharacterNotInCp1252(line))
            return TLngFileForm::Utf8;
    return TLngFileForm::Cp1252;
}
