#pragma once
// An indexed list of 8-bit (CP1252) texts, as the programs keep their language
// lines, messages and file lines.
#include "FilePath.h"

#include <cstdint>
#include <string>
#include <vector>

class TStringList {
public:
    TStringList() = default;

    int Add(const std::string& s);
    void Insert(int index, const std::string& s);
    void Delete(int index);
    const std::string& Get(int index) const;
    void Put(int index, const std::string& s);
    const std::string& operator[](int index) const { return Get(index); }
    int Count() const { return static_cast<int>(lines_.size()); }
    void Clear();
    void Assign(const TStringList& other);
    void Reserve(int capacity) { lines_.reserve(static_cast<size_t>(capacity)); }
    int Capacity() const { return static_cast<int>(lines_.capacity()); }
    // Index of the first line equal to s (case-insensitive, as the platform's list does), or -1.
    int IndexOf(const std::string& s) const;

    // Lines end with CR LF, a lone CR or a lone LF; a break after the last line adds no line.
    // Throws EInOutError when the file cannot be read or is no regular file (never blocks).
    void LoadFromFile(const FilePath& fileName);
    void SetText(const std::string& text);
    // Every line followed by CR LF; the file is replaced as a whole, so a failed save leaves the
    // old file as it was. Throws EInOutError when the file cannot be written.
    void SaveToFile(const FilePath& fileName) const;
    std::string Text() const;

    // Case-insensitive sort of whole lines (CP1252 letters folded).
    void Sort();

    const std::vector<std::string>& Lines() const { return lines_; }
    // Grows with every change; indexes built over the list compare it to see whether they are
    // stale.
    std::uint64_t Version() const { return version_; }

private:
    void checkIndex(int index) const;
    std::vector<std::string> lines_;
    std::uint64_t version_ = 0;
};

// Case-insensitive comparison used by Sort and IndexOf: <0, 0, >0.
int AnsiCompareText(const std::string& a, const std::string& b);
