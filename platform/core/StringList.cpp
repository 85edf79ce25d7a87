/*
 * Keeps an indexed list of byte strings and converts it to and from text with line breaks. Loading
 * passes the whole file through SetText and saving writes the result of Text, so the two share one
 * line format. Sort and IndexOf both rely on AnsiCompareText and so agree on which lines are
 * equal. Mutators raise version_, which is how an index built over the list notices that it is
 * stale.
 */
#include "StringList.h"

#include "SafeFile.h"

#include <algorithm>

namespace {

// CP1252 lower-case folding of letters; everything else is kept.
unsigned char foldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    // Capitals 0xC0 to 0xDE sit 32 below their small forms, so 0xC4 becomes 0xE4. 0xD7 is the
    // multiplication sign and has no small form.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    // These capitals lie outside the block above and do not share its distance of 32, so each is
    // mapped singly.
    switch (c) {
    case 0x8A:
        return 0x9A; // Š
    case 0x8C:
        return 0x9C; // Œ
    case 0x8E:
        return 0x9E; // Ž
    case 0x9F:
        return 0xFF; // Ÿ
    default:
        return c;
    }
}

} // namespace

// Orders by folded byte value, not by dictionary: "Zebra" comes before "Äpfel" because 0x7A is
// less than 0xE4. When one text is the beginning of the other, the shorter comes first.
int AnsiCompareText(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = foldCase(static_cast<unsigned char>(a[i]));
        const unsigned char cb = foldCase(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void TStringList::checkIndex(int index) const {
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

int TStringList::Add(const std::string& s) {
    lines_.push_back(s);
    ++version_;
    return Count() - 1;
}

void TStringList::Insert(int index, const std::string& s) {
    // Unlike checkIndex, this accepts index == Count(), which appends.
    if (index < 0 || index > Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    lines_.insert(lines_.begin() + index, s);
    ++version_;
}

void TStringList::Delete(int index) {
    checkIndex(index);
    lines_.erase(lines_.begin() + index);
    ++version_;
}

const std::string& TStringList::Get(int index) const {
    checkIndex(index);
    return lines_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, const std::string& s) {
    checkIndex(index);
    lines_[static_cast<size_t>(index)] = s;
    ++version_;
}

void TStringList::Clear() {
    lines_.clear();
    ++version_;
}

void TStringList::Assign(const TStringList& other) {
    // Assigning a list to itself changes nothing, so the version stays too.
    if (&other == this)
        return;
    lines_ = other.lines_;
    // The own counter goes on instead of taking over other's, so it cannot fall back to a value an
    // index has already seen.
    ++version_;
}

int TStringList::IndexOf(const std::string& s) const {
    for (int i = 0; i < Count(); ++i)
        if (AnsiCompareText(lines_[static_cast<size_t>(i)], s) == 0)
            return i;
    return -1;
}

// Splits in one pass: "a\r\n\nb" gives "a", "" and "b".
void TStringList::SetText(const std::string& text) {
    lines_.clear();
    std::string line;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines_.push_back(line);
            line.clear();
            // Skips the LF of a CR LF pair, which would otherwise add an empty line.
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
                ++i;
        } else {
            line.push_back(c);
        }
        ++i;
    }
    // Keeps a last line that has no break after it.
    if (!line.empty())
        lines_.push_back(line);
    ++version_;
}

void TStringList::LoadFromFile(const FilePath& fileName) {
    std::string text;
    try {
        // Reads into a local first, so a failed read leaves the list and its version untouched.
        text = ReadWholeFile(fileName);
    } catch (const EFileError& e) {
        throw EFileError("Cannot open file \"" + ShowPath(fileName) + "\": " + e.Message(),
                         e.Error);
    }
    SetText(text);
}

std::string TStringList::Text() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

void TStringList::SaveToFile(const FilePath& fileName) const {
    try {
        WriteWholeFile(fileName, Text());
    } catch (const EFileError& e) {
        throw EFileError("Cannot write file \"" + ShowPath(fileName) + "\": " + e.Message(),
                         e.Error);
    }
}

// Stable, so lines that differ only in case keep their relative order.
void TStringList::Sort() {
    std::stable_sort(lines_.begin(), lines_.end(), [](const std::string& a, const std::string& b) {
        return AnsiCompareText(a, b) < 0;
    });
    ++version_;
}
