#pragma once
// File-name helpers, the program's own path and the exception classes of the platform.
#include <stdexcept>
#include <string>
#include <vector>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message, int helpContext = 0)
        : std::runtime_error(message), HelpContext(helpContext) {}
    std::string Message() const { return what(); }
    int HelpContext;
};

// A file could not be opened, read or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// A text is not a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// File names in the library are CP1252 texts like every other text; the file system speaks
// UTF-8. NativePath converts a name for the file system, AnsiPath one that came from it.
std::string NativePath(const std::string& ansiPath);
std::string AnsiPath(const std::string& nativePath);

// Full path of the running program file (/proc/self/exe unless a test set another).
std::string ProgramFileName();
void SetProgramFileName(const std::string& path);

// Replaces the extension (from the last "." of the file-name part) by ext, or appends it.
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);
// The extension with its dot, or empty.
std::string ExtractFileExt(const std::string& fileName);
// The directory part with its trailing separator, or empty.
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
// A regular file (or a link to one) exists under that name.
bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dirName);
// The regular file in folder (empty: the current folder) whose name equals one of names
// without regard to case, as on the systems the programs' files come from: the first name that
// matches wins, its exact spelling before any other; empty when there is none.
std::string FindFileIgnoringCase(const std::string& folder, const std::vector<std::string>& names);
std::string GetCurrentDir();
bool SetCurrentDir(const std::string& dirName);
// Decimal integer with optional sign and surrounding blanks; throws EConvertError otherwise.
int StrToInt(const std::string& text);
std::string IntToStr(long long value);
