#include "SysUtils.h"

#include "CodePage.h"
#include "StringList.h"

#include <algorithm>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string& programFileNameOverride() {
    static std::string path;
    return path;
}
} // namespace

std::string NativePath(const std::string& ansiPath) {
    return AnsiToUtf8(ansiPath);
}

std::string AnsiPath(const std::string& nativePath) {
    return Utf8ToAnsi(nativePath);
}

std::string ProgramFileName() {
    if (!programFileNameOverride().empty())
        return programFileNameOverride();
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : AnsiPath(p.string());
}

void SetProgramFileName(const std::string& path) {
    programFileNameOverride() = path;
}

namespace {
size_t fileNameStart(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}
} // namespace

std::string ChangeFileExt(const std::string& fileName, const std::string& ext) {
    const size_t start = fileNameStart(fileName);
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || dot < start)
        return fileName + ext;
    return fileName.substr(0, dot) + ext;
}

std::string ExtractFileExt(const std::string& fileName) {
    const size_t start = fileNameStart(fileName);
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || dot < start)
        return {};
    return fileName.substr(dot);
}

std::string ExtractFilePath(const std::string& fileName) {
    return fileName.substr(0, fileNameStart(fileName));
}

std::string ExtractFileName(const std::string& fileName) {
    return fileName.substr(fileNameStart(fileName));
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return !fileName.empty() && ::stat(NativePath(fileName).c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& dirName) {
    struct stat st {};
    return !dirName.empty() && ::stat(NativePath(dirName).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FindFileIgnoringCase(const std::string& folder, const std::vector<std::string>& names) {
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::vector<std::string> entries;
    bool listed = false;
    for (const auto& name : names) {
        if (FileExists(prefix + name))
            return prefix + name;
        if (!listed) {
            std::error_code ec;
            for (std::filesystem::directory_iterator
                     it(NativePath(folder.empty() ? "." : folder), ec),
                 end;
                 !ec && it != end; it.increment(ec))
                entries.push_back(AnsiPath(it->path().filename().string()));
            std::sort(entries.begin(), entries.end());
            listed = true;
        }
        for (const auto& entry : entries)
            if (AnsiCompareText(entry, name) == 0 && FileExists(prefix + entry))
                return prefix + entry;
    }
    return {};
}

std::string GetCurrentDir() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : AnsiPath(p.string());
}

bool SetCurrentDir(const std::string& dirName) {
    return ::chdir(NativePath(dirName).c_str()) == 0;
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
    if (i >= text.size())
        throw EConvertError("'" + text + "' is not a valid integer value");
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            throw EConvertError("'" + text + "' is not a valid integer value");
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            throw EConvertError("'" + text + "' is not a valid integer value");
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<int>(value);
}

std::string IntToStr(long long value) {
    return std::to_string(value);
}
