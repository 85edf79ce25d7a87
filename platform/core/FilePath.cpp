/*
 * Turns file names into texts for showing or storing, and joins and cleans paths. The forms for
 * showing may lose characters and are not meant to lead back to the file; PathFitsAnsi tells
 * whether the stored CP1252 form does. AbsolutePath and JoinPath work on the raw bytes and split
 * just at "/", so a name that is not valid UTF-8 passes through them unchanged.
 */
#include "FilePath.h"

#include "CodePage.h"
#include "Utf8.h"

#include <QList>
#include <QString>

#include <filesystem>
#include <ostream>
#include <vector>

namespace {

// Base letters of the Latin letters whose marks do not come off by decomposition.
char unmarkedLetter(char32_t c) {
    // 0 means that the letter is not listed, and appendAnsi goes on to decomposition.
    switch (c) {
    case U'ł':
        return 'l';
    case U'Ł':
        return 'L';
    case U'đ':
        return 'd';
    case U'Đ':
        return 'D';
    case U'ı':
        return 'i';
    case U'ħ':
        return 'h';
    case U'Ħ':
        return 'H';
    default:
        return 0;
    }
}

// Adds exactly one byte per character, by the first step that succeeds: its own CP1252 byte, the
// listed base letter, the start of its decomposition, then "?".
void appendAnsi(std::string& out, char32_t cp) {
    const int ansi = UnicodeToAnsiChar(cp);
    if (ansi >= 0 && cp != kReplacementCharacter) {
        out.push_back(static_cast<char>(ansi));
        return;
    }
    if (const char base = unmarkedLetter(cp)) {
        out.push_back(base);
        return;
    }
    if (cp != kReplacementCharacter) {
        // Compatibility decomposition: the first part that CP1252 has stands for the character.
        const QString decomposed =
            QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_KD);
        const auto parts = decomposed.toUcs4();
        if (!parts.isEmpty()) {
            // U+015B decomposes into "s" and a combining accent, so "s" is written. The test below
            // refuses control characters and the -1 of a missing byte.
            const int base = UnicodeToAnsiChar(static_cast<std::uint32_t>(parts.constFirst()));
            if (base >= 0x20 && parts.constFirst() != cp) {
                out.push_back(static_cast<char>(base));
                return;
            }
        }
    }
    out.push_back('?');
}

} // namespace

std::string ShowPath(const FilePath& path) {
    std::string out;
    out.reserve(path.size());
    for (const std::uint32_t cp : DecodeUtf8(path.Bytes()))
        appendAnsi(out, cp);
    return out;
}

std::string ShowPathUtf8(const FilePath& path) {
    return SanitizeUtf8(path.Bytes());
}

FilePath PathFromAnsi(const std::string& ansi) {
    return FilePath(AnsiToUtf8(ansi));
}

std::string PathToAnsi(const FilePath& path) {
    return Utf8ToAnsi(path.Bytes());
}

bool PathFitsAnsi(const FilePath& path) {
    // A character CP1252 lacks comes back as "?", so the comparison fails for it.
    return IsValidUtf8(path.Bytes()) && PathFromAnsi(PathToAnsi(path)) == path;
}

FilePath AbsolutePath(const FilePath& path) {
    std::string full = path.Bytes();
    if (full.empty() || full.front() != '/') {
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).native();
        // Without a readable current folder the path is taken from the root.
        if (ec)
            cwd = "/";
        full = full.empty() ? cwd : cwd + "/" + full;
    }
    std::vector<std::string> parts;
    size_t pos = 0;
    // Runs up to and including the end position, where the part is empty and is dropped.
    // "/a/./b//../c" collects a and b, removes b at "..", adds c and gives "/a/c".
    while (pos <= full.size()) {
        size_t slash = full.find('/', pos);
        if (slash == std::string::npos)
            slash = full.size();
        const std::string part = full.substr(pos, slash - pos);
        // At the root ".." has nothing to remove, so "/../a" gives "/a". Links are not resolved:
        // "link/.." is the folder that holds the link, not the parent of its target.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = slash + 1;
    }
    std::string out;
    for (const auto& part : parts)
        out += "/" + part;
    return FilePath(out.empty() ? std::string("/") : out);
}

FilePath JoinPath(const FilePath& folder, const FilePath& name) {
    // An empty folder adds no separator, which would otherwise turn a relative name into one at
    // the root. It also makes the back() below valid.
    if (folder.empty() || (!name.empty() && name.Bytes().front() == '/'))
        return name;
    if (folder.Bytes().back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::ostream& operator<<(std::ostream& out, const FilePath& path) {
    return out << '"' << ShowPathUtf8(path) << '"';
}
