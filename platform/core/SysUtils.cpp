/*
 * Splits and searches file names as plain bytes, with "/" as the only separator, and wraps a few
 * system calls and number conversions. The extension and path functions share fileNameStart, so
 * they agree on where the directory part ends. Failed path queries give an empty path or false
 * instead of throwing, while StrToInt reports bad text with EConvertError.
 */
#include "SysUtils.h"

#include "CodePage.h"
#include "Utf8.h"

#include <QString>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
// Holds the path given to SetProgramFileName; empty means none was set. As a local static it is
// built on first use, so start-up order does not matter.
FilePath& programFileNameOverride() {
    static FilePath path;
    return path;
}

bool isAscii(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Index of the first byte after the last slash: 5 for "/usr/a.txt", 0 without a slash.
size_t fileNameStart(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Names in UTF-8 are compared by their letters ("GRÜßE" and "grüße"); other bytes by ASCII.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    // Qt compares only when both names are valid UTF-8 and at least one has a letter beyond ASCII.
    // The length check below stays out of this branch, since two spellings of a letter may differ
    // in byte count.
    if (IsValidUtf8(a) && IsValidUtf8(b) && (!isAscii(a) || !isAscii(b)))
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) ==
               0;
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

FilePath ProgramFileName() {
    // Setting an empty path removes the override and brings back the lookup below.
    if (!programFileNameOverride().empty())
        return programFileNameOverride();
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? FilePath() : FilePath(p.native());
}

void SetProgramFileName(const FilePath& path) {
    programFileNameOverride() = path;
}

FilePath ChangeFileExt(const FilePath& fileName, std::string_view ext) {
    const std::string& name = fileName.Bytes();
    const size_t start = fileNameStart(name);
    const auto dot = name.find_last_of('.');
    // A dot before the file-name part belongs to a folder: in "/a.b/file" the dot is at 2 and the
    // name starts at 5, so ext is appended. ext must bring its own dot, as none is added.
    if (dot == std::string::npos || dot < start)
        return fileName + ext;
    return FilePath(name.substr(0, dot)) + ext;
}

std::string ExtractFileExt(const FilePath& fileName) {
    const std::string& name = fileName.Bytes();
    const size_t start = fileNameStart(name);
    const auto dot = name.find_last_of('.');
    // Only the last dot counts, so "x.tar.gz" gives ".gz". A name such as ".profile" is all
    // extension.
    if (dot == std::string::npos || dot < start)
        return {};
    return name.substr(dot);
}

FilePath ExtractFilePath(const FilePath& fileName) {
    return FilePath(fileName.Bytes().substr(0, fileNameStart(fileName.Bytes())));
}

FilePath ExtractFileName(const FilePath& fileName) {
    return FilePath(fileName.Bytes().substr(fileNameStart(fileName.Bytes())));
}

bool FileExists(const FilePath& fileName) {
    struct stat st {};
    // stat follows links, so a link counts by its target and a dangling one does not exist.
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const FilePath& dirName) {
    struct stat st {};
    return !dirName.empty() && ::stat(dirName.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Tries the names in order of preference and finishes one before the next: with {"a.txt",
// "b.txt"}, a file "A.TXT" wins over an exact "b.txt".
FilePath FindFileIgnoringCase(const FilePath& folder, const std::vector<std::string>& names) {
    const FilePath prefix = folder.empty() || folder.Bytes().back() == '/' ? folder : folder + "/";
    std::vector<std::string> entries;
    bool listed = false;
    for (const auto& name : names) {
        if (FileExists(prefix + name))
            return prefix + name;
        // The folder is read at most once, and only after an exact spelling has missed.
        if (!listed) {
            std::error_code ec;
            // The error_code forms keep a missing or unreadable folder from throwing; the search
            // then goes on with the entries read so far.
            for (std::filesystem::directory_iterator
                     it(folder.empty() ? std::string(".") : folder.Bytes(), ec),
                 end;
                 !ec && it != end; it.increment(ec))
                entries.push_back(it->path().filename().native());
            // Directory order is arbitrary; sorting makes the choice repeatable when several
            // entries differ only in case, "A.TXT" before "a.txt".
            std::sort(entries.begin(), entries.end());
            listed = true;
        }
        for (const auto& entry : entries)
            if (sameIgnoringCase(entry, name) && FileExists(prefix + entry))
                return prefix + entry;
    }
    return {};
}

FilePath GetCurrentDir() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? FilePath() : FilePath(p.native());
}

bool SetCurrentDir(const FilePath& dirName) {
    return ::chdir(dirName.c_str()) == 0;
}

std::string SysErrorMessage(int error) {
    return Utf8ToAnsi(std::generic_category().message(error));
}

int StrToInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches empty text, blanks alone and a sign without digits.
    if (i >= text.size())
        throw EConvertError("'" + text + "' is not a valid integer value");
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            throw EConvertError("'" + text + "' is not a valid integer value");
        value = value * 10 + (c - '0');
        // Stops long digit strings before the long long can overflow. The limit is one above
        // INT_MAX because 2147483648 is still needed for -2147483648.
        if (value > static_cast<long long>(INT_MAX) + 1)
            throw EConvertError("'" + text + "' is not a valid integer value");
    }
    if (negative)
        value = -value;
    // Refuses 2147483648 when it had no minus sign.
    if (value > INT_MAX || value < INT_MIN)
        throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<int>(value);
}

std::string IntToStr(long long value) {
    return std::to_string(value);
}
