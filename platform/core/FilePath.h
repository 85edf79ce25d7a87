#pragma once
// A file-system name: the bytes the system gives (UTF-8 on today's Linux, but any bytes are
// legal), kept apart from the CP1252 texts so that a name is never converted on its way from
// where it enters to the system call. It is decoded only to be shown.
#include <iosfwd>
#include <string>
#include <string_view>

class FilePath {
public:
    FilePath() = default;
    // The name's bytes as the system spells them (argv, readdir, a dialog's encoded name).
    explicit FilePath(std::string bytes) : bytes_(std::move(bytes)) {}
    explicit FilePath(const char* bytes) : bytes_(bytes ? bytes : "") {}

    const std::string& Bytes() const { return bytes_; }
    const char* c_str() const { return bytes_.c_str(); }
    bool empty() const { return bytes_.empty(); }
    size_t size() const { return bytes_.size(); }

    // Appends bytes to the name: an extension, or a name below a folder given with its "/".
    FilePath& operator+=(std::string_view tail) {
        bytes_ += tail;
        return *this;
    }
    FilePath& operator+=(const FilePath& tail) { return *this += tail.bytes_; }
    friend FilePath operator+(FilePath head, std::string_view tail) { return head += tail; }
    friend FilePath operator+(FilePath head, const FilePath& tail) { return head += tail; }

    friend bool operator==(const FilePath& a, const FilePath& b) { return a.bytes_ == b.bytes_; }
    friend bool operator!=(const FilePath& a, const FilePath& b) { return a.bytes_ != b.bytes_; }
    friend bool operator<(const FilePath& a, const FilePath& b) { return a.bytes_ < b.bytes_; }

private:
    std::string bytes_;
};

// Writes the shown UTF-8 form (test failures, logs).
std::ostream& operator<<(std::ostream& out, const FilePath& path);

// The name as a CP1252 text for message boxes and other CP1252 texts: decoded as UTF-8 (bytes
// that do not decode are shown as "?"), letters with marks outside CP1252 by their base letter
// ("Łódź" as "Lódz"), other characters CP1252 lacks as "?". Only for showing: never opened.
std::string ShowPath(const FilePath& path);
// The name as UTF-8 for a terminal or a log: invalid bytes as U+FFFD.
std::string ShowPathUtf8(const FilePath& path);

// A name typed by the user or read from a CP1252 text (an INI value, a language file): the
// CP1252 text encoded as UTF-8, the system's encoding of names.
FilePath PathFromAnsi(const std::string& ansi);
// The CP1252 text of a name for storing in an INI file; exact for names whose characters are all
// in CP1252 (the only ones an INI value can hold).
std::string PathToAnsi(const FilePath& path);
// True when PathFromAnsi(PathToAnsi(path)) gives path back.
bool PathFitsAnsi(const FilePath& path);

// An absolute, lexically clean form of path: a relative path is taken from the current folder
// once; "." and ".." parts and doubled separators are removed. The root stays "/".
FilePath AbsolutePath(const FilePath& path);
// Joins a folder and a name with one separator; an absolute name stays as it is.
FilePath JoinPath(const FilePath& folder, const FilePath& name);
