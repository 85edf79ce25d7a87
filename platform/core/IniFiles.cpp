/*
 * Reads and changes single values of an INI file, going back to the disk on each call and caching
 * nothing in between. Both operations load the lines through readLines and classify them with
 * sectionName and keyLine, so they agree on what counts as a header or a key. Reading returns the
 * first match; writing edits the line list in memory and then replaces the file through
 * WriteWholeFile.
 */
#include "IniFiles.h"

#include "SafeFile.h"
#include "StringList.h"

#include <sys/stat.h>

namespace {

// The folders on the way to a file, made where missing (private: a settings folder).
void makeFoldersOf(const FilePath& file) {
    const std::string& bytes = file.Bytes();
    // Starting at 1 skips the root slash: "/a/b/c.ini" makes "/a", then "/a/b". Results of mkdir
    // are ignored because a folder that exists also fails; a folder really missing shows up when
    // the file is written.
    for (auto slash = bytes.find('/', 1); slash != std::string::npos;
         slash = bytes.find('/', slash + 1))
        ::mkdir(bytes.substr(0, slash).c_str(), 0700);
}

std::string trimmed(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

bool sameName(const std::string& a, const std::string& b) {
    return AnsiCompareText(a, b) == 0;
}

// A section header "[name]" gives name; anything else gives false.
bool sectionName(const std::string& line, std::string& name) {
    const std::string t = trimmed(line);
    if (t.size() < 2 || t.front() != '[')
        return false;
    // Text after the bracket is ignored, so "[Main] x" still opens section Main.
    const auto close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = trimmed(t.substr(1, close - 1));
    return true;
}

bool keyLine(const std::string& line, std::string& key, std::string& value) {
    const std::string t = trimmed(line);
    if (t.empty() || t.front() == ';')
        return false;
    // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = trimmed(line.substr(0, eq));
    value = trimmed(line.substr(eq + 1));
    // Windows drops one pair of quotes around a value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

// Reads the file's lines; false when it does not exist. Throws when it exists but is unreadable
// or no regular file.
bool readLines(const FilePath& fileName, TStringList& lines) {
    if (FileStateOf(fileName) == TFileState::Missing)
        return false;
    try {
        lines.SetText(ReadWholeFile(fileName));
    } catch (const EFileError& e) {
        throw EIniFileError("Cannot read INI file \"" + ShowPath(fileName) + "\": " + e.Message());
    }
    return true;
}

} // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    TStringList lines;
    if (!readLines(fileName_, lines))
        return def;
    bool inSection = false;
    for (const auto& line : lines.Lines()) {
        std::string name;
        if (sectionName(line, name)) {
            inSection = sameName(name, section);
            continue;
        }
        std::string k;
        std::string v;
        if (inSection && keyLine(line, k, v) && sameName(k, key))
            return v;
    }
    return def;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    TStringList lines;
    try {
        // A missing file leaves lines empty and the write creates it. An unreadable one must stop
        // here, or its content would be replaced by the new key alone.
        readLines(fileName_, lines);
    } catch (const EIniFileError&) {
        throw EIniFileError("Cannot write INI file \"" + ShowPath(fileName_) + "\"");
    }
    const std::string newLine = key + "=" + value;
    int sectionStart = -1;
    // Last line of the section that is not blank, so a new key lands before the blank lines that
    // separate sections. With the header at 0, "a=1" at 1 and a blank at 2, the key is inserted at
    // 2.
    int lastInSection = -1;
    bool inSection = false;
    bool done = false;
    for (int i = 0; i < lines.Count() && !done; ++i) {
        std::string name;
        if (sectionName(lines[i], name)) {
            // Only the first section of this name is searched. If a later duplicate holds the key,
            // the new line still goes into the first, where ReadString meets it sooner.
            if (inSection)
                break;
            inSection = sameName(name, section);
            if (inSection) {
                sectionStart = i;
                lastInSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        std::string k;
        std::string v;
        if (keyLine(lines[i], k, v) && sameName(k, key)) {
            lines.Put(i, newLine);
            done = true;
        } else if (!trimmed(lines[i]).empty()) {
            lastInSection = i;
        }
    }
    if (!done) {
        if (sectionStart < 0) {
            if (lines.Count() > 0 && !trimmed(lines[lines.Count() - 1]).empty())
                lines.Add("");
            lines.Add("[" + section + "]");
            lines.Add(newLine);
        } else {
            lines.Insert(lastInSection + 1, newLine);
        }
    }
    try {
        // Folders come first because WriteWholeFile creates its temporary file beside the target.
        if (makeFolder_)
            makeFoldersOf(fileName_);
        WriteWholeFile(fileName_, lines.Text());
    } catch (const EFileError& e) {
        throw EIniFileError("Cannot write INI file \"" + ShowPath(fileName_) +
                            "\": " + e.Message());
    }
}
