#pragma once
// File-name helpers, the program's own path and the exception classes of the platform.
#include "FilePath.h"

#include <stdexcept>
#include <string>
#include <string_view>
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

// Full path of the running program file (/proc/self/exe unless a test set another).
FilePath ProgramFileName();
void SetProgramFileName(const FilePath& path);

// Replaces the extension (from the last "." of the file-name part) by ext, or appends it.
FilePath ChangeFileExt(const FilePath& fileName, std::string_view ext);
// The extension with its dot, or empty (the name's bytes).
std::string ExtractFileExt(const FilePath& fileName);
// The directory part with its trailing separator, or empty.
FilePath ExtractFilePath(const FilePath& fileName);
FilePath ExtractFileName(const FilePath& fileName);
// A regular file (or a link to one) exists under that name.
bool FileExists(const FilePath& fileName);
bool DirectoryExists(const FilePath& dirName);
// The regular file in folder (empty: the current folder) whose name equals one of names
// without regard to case (letters of UTF-8 names, else ASCII letters), as on the systems the
// programs' files come from: the first name that matches wins, its exact spelling before any other;
// empty when there is none.
FilePath FindFileIgnoringCase(const FilePath& folder, const std::vector<std::string>& names);
FilePath GetCurrentDir();
bool SetCurrentDir(const FilePath& dirName);
// The system's text for an errno value, as a CP1252 text.
std::string SysErrorMessage(int error);
// Decimal integer with optional sign and surrounding blanks; throws EConvertError otherwise.
int StrToInt(const std::string& text);
std::string IntToStr(long long value);
