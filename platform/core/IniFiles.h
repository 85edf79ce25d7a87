#pragma once
// Access to one Windows-style INI file: sections and keys compared without regard
// to case; a write replaces one value and keeps every other line as it was.
#include "SysUtils.h"

#include <string>

class EIniFileError : public EInOutError {
public:
    using EInOutError::EInOutError;
};

class TIniFile {
public:
    // makeFolder: the first write makes the file's missing folders (the user's settings
    // folder, made only once something is written); else a missing folder is an error.
    explicit TIniFile(FilePath fileName, bool makeFolder = false)
        : fileName_(std::move(fileName)), makeFolder_(makeFolder) {}

    const FilePath& FileName() const { return fileName_; }

    // The stored value, or def when the section or key is missing (a missing file reads as
    // empty). Throws EIniFileError when the file exists but cannot be read.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    // Creates or replaces the value. Throws EIniFileError when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

private:
    FilePath fileName_;
    bool makeFolder_ = false;
};
