#pragma once
// A folder of its own for one test, removed afterwards.
#include "FilePath.h"

#include <filesystem>
#include <string>

// A path text of a test: a std::string that also goes where a file name is taken.
class TestPath : public std::string {
public:
    TestPath() = default;
    TestPath(std::string text) : std::string(std::move(text)) {}
    TestPath(const char* text) : std::string(text) {}
    operator FilePath() const { return FilePath(static_cast<const std::string&>(*this)); }
    operator std::filesystem::path() const { return std::filesystem::path(c_str()); }
};

inline TestPath operator+(const TestPath& a, const std::string& b) {
    return TestPath(static_cast<const std::string&>(a) + b);
}
inline TestPath operator+(const TestPath& a, std::string&& b) {
    return TestPath(static_cast<const std::string&>(a) + b);
}
inline TestPath operator+(const TestPath& a, const char* b) {
    return TestPath(static_cast<const std::string&>(a) + b);
}
inline TestPath operator+(const TestPath& a, char b) {
    return TestPath(static_cast<const std::string&>(a) + b);
}

// Tests compare names with the bytes they expect.
inline bool operator==(const FilePath& a, const std::string& b) {
    return a.Bytes() == b;
}
inline bool operator==(const FilePath& a, const char* b) {
    return a.Bytes() == b;
}
inline bool operator==(const std::string& a, const FilePath& b) {
    return a == b.Bytes();
}

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const TestPath& Path() const { return path_; }
    // Path of a file in the folder.
    TestPath File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;

private:
    TestPath path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
