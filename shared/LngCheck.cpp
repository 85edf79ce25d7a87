/*
 * Checks language files, whose lines read key=value, and reports each problem with its line and,
 * where it has one, its column. Both entry points, one for a list of UTF-8 lines and one for a
 * whole text, end in checkLines, which indexes the keys of the reference language, finds the
 * duplicates and then goes through the lines in order. Both forms of storage are read through
 * views, so the text or list must outlive the check. Beside this stand the scrambling of a whole
 * text by byte table and the search for keys that one text has and another lacks.
 */
#include "LngCheck.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "Utf8.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

namespace {
constexpr size_t kMaxValue = 255;

// The placeholders of a text, sorted: "%1".."%99" and printf's "%s", "%d" ("%%" is none).
std::vector<std::string_view> placeholders(std::string_view text) {
    // Holds views into text. Sorting makes word order irrelevant: "%2 of %1" agrees with "%1: %2",
    // while a second "%s" still makes a difference.
    std::vector<std::string_view> found;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        const char next = text[i + 1];
        if (next == '%') {
            // Passes over the second "%", or "%%1" would be taken for "%1".
            ++i;
        } else if (next >= '1' && next <= '9') {
            // Takes one more digit at most: "%123" gives "%12" and the 3 is plain text.
            size_t end = i + 2;
            while (end < text.size() && end < i + 3 && text[end] >= '0' && text[end] <= '9')
                ++end;
            found.push_back(text.substr(i, end - i));
        } else if (next == 's' || next == 'd' || next == 'u' || next == 'i') {
            found.push_back(text.substr(i, 2));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// An accelerator is "&" before a character ("&&" is a plain "&", "& " no accelerator).
bool hasAccelerator(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        if (text[i + 1] != ' ')
            return true;
    }
    return false;
}

// The column (from 1) of the first ordinary space before ":", ";", "?" or "!" in the value, or 0.
int frenchSpacing(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return 0;
    // Starts two behind the "=", so that the space tested lies in the value too. In "~A=Ja !" the
    // "=" is at index 2 and the "!" at 6, and 6 is also the space's column counted from 1.
    for (size_t i = eq + 2; i < line.size(); ++i)
        if (line[i - 1] == ' ' && std::string_view(":;?!").find(line[i]) != std::string_view::npos)
            return static_cast<int>(i); // the space's column
    return 0;
}

// Gives the column from 1, or 0 for none. Tabs pass, and so do bytes from 0x80 on, which the
// unsigned cast keeps from looking negative.
int firstControl(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// The translator's reading of a line (KeyOfLine, ValueOfLine, UpperCaseGerman) on views: a
// file of any size is checked where it stands, without a copy of each line.
std::string_view trimBlanks(std::string_view s) {
    // Only the space is trimmed; a tab stays part of the key or value.
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string_view keyOf(std::string_view line) {
    return trimBlanks(line.substr(0, line.find('=')));
}

std::string_view valueOf(std::string_view line) {
    const std::string_view trimmed = trimBlanks(line);
    const auto eq = trimmed.find('=');
    if (eq == std::string_view::npos)
        return {};
    // Cut first, trimmed after: blanks behind the "=" use up part of the 255 bytes.
    return trimBlanks(trimmed.substr(eq + 1, kMaxValue));
}

bool untranslated(std::string_view line) {
    // True for "~OK=", for "~OK=~OK" and for a line without "=", whose value is empty. The
    // comparison with the key heeds case.
    const std::string_view value = valueOf(line);
    return value.empty() || value == keyOf(line);
}

unsigned char upperGerman(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    // The small umlauts of code page 1252, whose capitals lie 0x20 lower: 0xE4 becomes 0xC4. Other
    // accented letters keep their case, so keys that differ there are different keys.
    if (c == 0xE4 || c == 0xF6 || c == 0xFC)
        return static_cast<unsigned char>(c - 0x20);
    return c;
}

std::uint32_t upperHash(std::string_view key) {
    // FNV-1a over the upper-cased bytes. Keys that upperEqual accepts share a hash, but a shared
    // hash does not prove equal keys, so the users of the hash compare again.
    std::uint32_t hash = 2166136261u;
    for (const char c : key)
        hash = (hash ^ upperGerman(static_cast<unsigned char>(c))) * 16777619u;
    return hash;
}

bool upperEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperGerman(static_cast<unsigned char>(a[i])) !=
            upperGerman(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Lines split as the programs split them: CR LF, CR or LF; a break after the last line adds no
// line.
size_t lineEnd(std::string_view text, size_t from) {
    const char* p = text.data();
    const size_t size = text.size();
    while (from < size && p[from] != '\n' && p[from] != '\r')
        ++from;
    return from;
}

template <class F> void forEachLine(std::string_view text, F f) {
    size_t pos = 0;
    std::uint32_t number = 0;
    while (pos < text.size()) {
        const size_t end = lineEnd(text, pos);
        f(number++, static_cast<std::uint32_t>(pos), text.substr(pos, end - pos));
        if (end == text.size())
            return;
        // CR LF is one break: in "A\r\nB" the first line ends at index 1 and the next begins at 3.
        pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

// Keys of a file's lines, by upper-cased hash; a key is compared again where it stands. Eight
// bytes a line: a file of 600,000 lines needs under 5 MB beside its text.
struct KeyRef {
    std::uint32_t Hash;
    std::uint32_t At; // where the line stands (offset in a text, or index in a list)
};

bool byHashThenAt(const KeyRef& a, const KeyRef& b) {
    // Within one hash the lines stand in file order, so the first match found in KeyIndex and in
    // duplicates is the earliest line.
    return a.Hash != b.Hash ? a.Hash < b.Hash : a.At < b.At;
}

// The lines of one file, a whole text or a list of lines, as views.
class Lines {
public:
    // Neither constructor copies: the text or list has to outlive this object and the views it
    // gives out.
    explicit Lines(std::string_view text) : text_(text) {}
    explicit Lines(const std::vector<std::string>& list) : list_(&list) {}
    // Calls f with the line's number from 0, its place for at() and the line. In a list number and
    // place are the same; in a text the place is a byte offset.
    template <class F> void each(F f) const {
        if (list_) {
            for (size_t i = 0; i < list_->size(); ++i)
                f(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i),
                  std::string_view((*list_)[i]));
        } else {
            forEachLine(text_, f);
        }
    }
    // The number of lines (a text: counted in one pass over its breaks).
    size_t Count() const {
        if (list_)
            return list_->size();
        size_t count = 0;
        forEachLine(text_, [&count](std::uint32_t, std::uint32_t, std::string_view) { ++count; });
        return count;
    }
    // Takes a place handed out by each, not a line number; in a text another offset would start in
    // the middle of a line.
    std::string_view at(std::uint32_t at) const {
        if (list_)
            return (*list_)[at];
        return text_.substr(at, lineEnd(text_, at) - at);
    }

private:
    std::string_view text_;
    const std::vector<std::string>* list_ = nullptr;
};

// The first line of each key, found by its upper-cased hash.
class KeyIndex {
public:
    // Keeps a reference to lines, so that object must outlive the index. First relies on the order
    // made here.
    KeyIndex(const Lines& lines, std::vector<KeyRef> keys) : lines_(lines), keys_(std::move(keys)) {
        std::sort(keys_.begin(), keys_.end(), byHashThenAt);
    }
    // The first line of the key (as KeyRef), or nullptr.
    const KeyRef* First(std::string_view key) const {
        // With place 0 the probe sorts before or level with each entry of its hash, so lower_bound
        // lands on the first of them; the loop then steps over other keys with the same hash.
        const KeyRef probe{upperHash(key), 0};
        auto it = std::lower_bound(keys_.begin(), keys_.end(), probe, byHashThenAt);
        for (; it != keys_.end() && it->Hash == probe.Hash; ++it)
            if (upperEqual(keyOf(lines_.at(it->At)), key))
                return &*it;
        return nullptr;
    }
    const std::vector<KeyRef>& Keys() const { return keys_; }
    const Lines& Source() const { return lines_; }

private:
    const Lines& lines_;
    std::vector<KeyRef> keys_;
};

bool skipped(std::string_view line, const TLngCheckOptions& options) {
    // The blank test comes first and guards line[0] against an empty line. Only a "#" in the first
    // column marks a comment; behind a blank it does not.
    return options.SkipComments && (trimBlanks(line).empty() || line[0] == '#');
}

// Every line that repeats an earlier line's key, with that first line (both 0-based), in line
// order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> duplicates(const Lines& lines,
                                                                const TLngCheckOptions& options) {
    std::vector<KeyRef> keys;
    keys.reserve(lines.Count());
    lines.each([&](std::uint32_t, std::uint32_t at, std::string_view line) {
        const std::string_view key = keyOf(line);
        if (!skipped(line, options) && !key.empty())
            keys.push_back({upperHash(key), at});
    });
    std::sort(keys.begin(), keys.end(), byHashThenAt);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found; // where: the line, its first
    for (size_t run = 0; run < keys.size();) {
        size_t end = run + 1;
        while (end < keys.size() && keys[end].Hash == keys[run].Hash)
            ++end;
        for (size_t j = run + 1; j < end; ++j)
            for (size_t i = run; i < j; ++i)
                if (upperEqual(keyOf(lines.at(keys[i].At)), keyOf(lines.at(keys[j].At)))) {
                    found.emplace_back(keys[j].At, keys[i].At);
                    break;
                }
        run = end;
    }
    if (found.empty())
        return found;
    // Where the lines stand, as line numbers: one more pass, for the few lines concerned.
    std::vector<std::uint32_t> places;
    for (const auto& [at, first] : found) {
        places.push_back(at);
        places.push_back(first);
    }
    // Sorted and without repeats for the binary searches below; numbers runs parallel to places.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    std::vector<std::uint32_t> numbers(places.size());
    lines.each([&](std::uint32_t number, std::uint32_t at, std::string_view) {
        const auto it = std::lower_bound(places.begin(), places.end(), at);
        if (it != places.end() && *it == at)
            numbers[static_cast<size_t>(it - places.begin())] = number;
    });
    const auto numberOf = [&](std::uint32_t at) {
        return numbers[static_cast<size_t>(std::lower_bound(places.begin(), places.end(), at) -
                                           places.begin())];
    };
    for (auto& [at, first] : found) {
        at = numberOf(at);
        first = numberOf(first);
    }
    // Back to line order, which the sort by hash lost; checkLines walks this list forward only.
    std::sort(found.begin(), found.end());
    return found;
}

using Report = std::function<void(const TLngProblem&, std::string_view line)>;

// The checks of every line of a file (CP1252); utf8Lines, when given, are the same lines as
// UTF-8, for characters code page 1252 lacks.
void checkLines(const Lines& lines, const std::vector<std::string>* utf8Lines,
                const Lines& referenceLines, const TLngCheckOptions& options,
                const Report& report) {
    std::vector<KeyRef> referenceKeys;
    referenceKeys.reserve(referenceLines.Count());
    referenceLines.each([&](std::uint32_t, std::uint32_t at, std::string_view line) {
        // A reference line without a translation has no text to compare with and stays out of the
        // index.
        if (line.find('=') != std::string_view::npos && !untranslated(line))
            referenceKeys.push_back({upperHash(keyOf(line)), at});
    });
    const KeyIndex reference(referenceLines, std::move(referenceKeys));
    const auto duplicate = duplicates(lines, options);
    auto nextDuplicate = duplicate.begin();
    lines.each([&](std::uint32_t index, std::uint32_t, std::string_view line) {
        const int number = static_cast<int>(index) + 1;
        if (skipped(line, options))
            return;
        const bool blank = trimBlanks(line).empty();
        const auto add = [&](TLngProblemKind kind, int column = 0, int firstLine = 0,
                             std::uint32_t character = 0) {
            report({number, kind, firstLine, character, column}, line);
        };
        if (options.Missing && untranslated(line))
            add(TLngProblemKind::MissingTranslation);
        if (!blank) {
            const std::string_view key = keyOf(line);
            const bool hasEquals = line.find('=') != std::string_view::npos;
            if (!hasEquals)
                add(TLngProblemKind::NoEquals);
            else if (key.empty())
                add(TLngProblemKind::EmptyKey);
            // Tested apart from the "=": a line "Open" gets both NoEquals and NoTilde.
            if (!key.empty() && key[0] != '~')
                add(TLngProblemKind::NoTilde);
            while (nextDuplicate != duplicate.end() && nextDuplicate->first < index)
                ++nextDuplicate;
            if (nextDuplicate != duplicate.end() && nextDuplicate->first == index)
                add(TLngProblemKind::DuplicateKey, 0, static_cast<int>(nextDuplicate->second) + 1);
            const std::string_view trimmed = trimBlanks(line);
            const auto eq = trimmed.find('=');
            // Measured here on the line, as the result of valueOf cannot exceed the limit.
            if (eq != std::string_view::npos && trimmed.size() - eq - 1 > kMaxValue)
                add(TLngProblemKind::ValueTooLong);
            const KeyRef* ref =
                hasEquals && !reference.Keys().empty() ? reference.First(key) : nullptr;
            // Compared only when both sides are translated; an empty value or a bare key would
            // bring up the missing translation as a second problem.
            if (ref && !untranslated(line)) {
                const std::string_view value = valueOf(line);
                const std::string_view refValue = valueOf(referenceLines.at(ref->At));
                if (placeholders(value) != placeholders(refValue))
                    add(TLngProblemKind::Placeholders);
                if (hasAccelerator(value) != hasAccelerator(refValue))
                    add(TLngProblemKind::Accelerator);
            }
        }
        if (options.FrenchSpacing && !blank)
            if (const int column = frenchSpacing(line))
                add(TLngProblemKind::FrenchSpacing, column);
        if (const int column = firstControl(line))
            add(TLngProblemKind::ControlCharacter, column);
        // This form ends here: the checks further down concern code page 1252 alone. Without
        // utf8Lines the line's own bytes are taken to be UTF-8.
        if (options.Form == TLngFileForm::Utf8) {
            // Every character is at home; bytes that are no UTF-8 show as U+FFFD once read.
            const std::string_view text = utf8Lines ? std::string_view((*utf8Lines)[index]) : line;
            if (text.find("\xEF\xBF\xBD") != std::string_view::npos || !IsValidUtf8(text))
                add(TLngProblemKind::InvalidUtf8);
            return;
        }
        if (LooksLikeUtf8(line))
            add(TLngProblemKind::Utf8Text);
        if (utf8Lines) {
            // Needs the UTF-8 line, since the code page 1252 line cannot hold such a character.
            // Only the first one in a line is reported.
            const TForeignCharacter foreign = FirstCharacterNotInCodePage((*utf8Lines)[index]);
            if (foreign.Column > 0)
                add(TLngProblemKind::NotInCodePage, foreign.Column, 0, foreign.Character);
        }
    });
}

std::vector<std::string> ansiLines(const std::vector<std::string>& utf8Lines) {
    std::vector<std::string> out;
    out.reserve(utf8Lines.size());
    // One result for each input line: checkLines reads both lists with the same index.
    for (const auto& line : utf8Lines)
        out.push_back(Utf8ToAnsi(line));
    return out;
}

// The first lines with "=" tell: a file is one form or the other throughout.
bool looksUnscrambled(const Lines& lines) {
    constexpr size_t kProbe = 200;
    size_t plain = 0, scrambled = 0;
    const std::string tilde = ScrambleLine("~");
    lines.each([&](std::uint32_t, std::uint32_t, std::string_view line) {
        // A line with "=" is not empty, so line[0] exists below. Lines that begin with neither
        // mark do not use up the probe, and once it is full the rest are passed over.
        if (plain + scrambled >= kProbe || line.find('=') == std::string_view::npos)
            return;
        plain += line[0] == '~';
        scrambled += line[0] == tilde[0];
    });
    // Plain has to lead by more than two to one: 3 against 1 is enough, 2 against 1 is not, and a
    // file with neither mark gives false.
    return plain > 0 && plain > 2 * scrambled;
}
} // namespace

bool IsLngWarning(TLngProblemKind kind) {
    return kind == TLngProblemKind::FrenchSpacing;
}

bool LooksUnscrambled(const std::vector<std::string>& storedLines) {
    return looksUnscrambled(Lines(storedLines));
}

bool LooksUnscrambledText(std::string_view storedText) {
    // The beginning tells (a cut last line may count once either way).
    return looksUnscrambled(Lines(storedText.substr(0, 64 * 1024)));
}

namespace {
// Every byte's image under a line function: the function applied to a file in place.
std::string byteTable(std::string (*rotate)(const std::string&)) {
    // Puts each byte value at its own index and rotates all 256 as one line. This holds only for a
    // function that changes a byte without regard to its place or neighbours and keeps the length.
    std::string all(256, '\0');
    for (int c = 0; c < 256; ++c)
        all[static_cast<size_t>(c)] = static_cast<char>(c);
    return rotate(all);
}
void mapBytes(std::string& text, const std::string& table) {
    for (auto& c : text)
        c = table[static_cast<unsigned char>(c)];
}
} // namespace

void DescrambleInPlace(std::string& text) {
    // Built at the first call and kept. Line breaks go through the table like other bytes.
    static const std::string table = byteTable(DescrambleLine);
    mapBytes(text, table);
}

void ScrambleInPlace(std::string& text) {
    static const std::string table = byteTable(ScrambleLine);
    mapBytes(text, table);
}

std::vector<std::string> KeysMissingInText(std::string_view have, std::string_view lack) {
    const Lines haveLines(have), lackLines(lack);
    const auto index = [](const Lines& lines) {
        std::vector<KeyRef> keys;
        keys.reserve(lines.Count());
        lines.each([&](std::uint32_t, std::uint32_t at, std::string_view line) {
            keys.push_back({upperHash(keyOf(line)), at});
        });
        return keys;
    };
    // Two indexes: one tells whether lack has the key, the other where the key first stands in
    // have. "~A", "~B", "~a" against "~B" give only "~A".
    const KeyIndex present(lackLines, index(lackLines));
    const KeyIndex own(haveLines, index(haveLines));
    std::vector<std::string> missing;
    haveLines.each([&](std::uint32_t, std::uint32_t at, std::string_view line) {
        const std::string_view key = keyOf(line);
        // The index own holds each line of have, so its First finds at least this line and does
        // not return null.
        if (!present.First(key) && own.First(key)->At == at) // its first line only
            missing.emplace_back(key);
    });
    return missing;
}

bool IsUntranslatedLine(const std::string& line) {
    return untranslated(line);
}

TForeignCharacter FirstCharacterNotInCodePage(const std::string& utf8) {
    int column = 0;
    // Columns count characters, not bytes: in "ä€Ω" the Ω is in column 3, though it starts at byte
    // index 5.
    for (const std::uint32_t c : DecodeUtf8(utf8)) {
        ++column;
        if (c == kReplacementCharacter || UnicodeToAnsiChar(c) < 0)
            return {c, column};
    }
    return {};
}

std::string DescribeCharacter(std::uint32_t character) {
    char code[16];
    // Padded to four digits: 0x3A9 gives U+03A9, followed by the character in quotes. Eight
    // digits, the most 32 bits need, still fit the buffer.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    std::string text = code;
    if (character >= 0x20 && character != 0x7F) {
        text += " '";
        AppendUtf8(text, character);
        text += "'";
    }
    return text;
}

std::vector<TLngProblem> CheckLanguageLines(const std::vector<std::string>& utf8Lines,
                                            const TLngCheckOptions& options) {
    // Both copies must live through the call, as Lines and the reported views point into them; the
    // lambda below therefore keeps the problem and drops the line.
    const std::vector<std::string> lines = ansiLines(utf8Lines);
    const std::vector<std::string> reference = ansiLines(options.Reference);
    std::vector<TLngProblem> problems;
    checkLines(Lines(lines), &utf8Lines, Lines(reference), options,
               [&problems](const TLngProblem& p, std::string_view) { problems.push_back(p); });
    return problems;
}

void CheckLanguageText(std::string_view ansiText, std::string_view ansiReference,
                       const TLngCheckOptions& options, const Report& report) {
    // Without UTF-8 lines NotInCodePage is not reported. The reference is the one passed in;
    // options.Reference is not read. The line handed to report points into ansiText.
    checkLines(Lines(ansiText), nullptr, Lines(ansiReference), options, report);
}

// A new kind needs a case here and in LngProblemKey; without one both return an empty text.
std::string LngProblemDescription(const TLngProblem& problem) {
    switch (problem.Kind) {
    case TLngProblemKind::MissingTranslation:
        return "missing translation";
    case TLngProblemKind::DuplicateKey:
        return "duplicate key (first in line " + std::to_string(problem.FirstLine) + ")";
    case TLngProblemKind::NoEquals:
        return "no \"=\"";
    case TLngProblemKind::EmptyKey:
        return "empty key";
    case TLngProblemKind::NoTilde:
        return "key without \"~\"";
    case TLngProblemKind::ValueTooLong:
        return "value over 255 characters";
    case TLngProblemKind::NotInCodePage:
        return "character " + DescribeCharacter(problem.Character) + " in column " +
               std::to_string(problem.Column) + " is not in code page 1252";
    case TLngProblemKind::Placeholders:
        return "placeholders (%1, %s) differ from the reference language";
    case TLngProblemKind::Accelerator:
        return "accelerator \"&\" differs from the reference language";
    case TLngProblemKind::ControlCharacter:
        return "control character in column " + std::to_string(problem.Column);
    case TLngProblemKind::Utf8Text:
        return "the text is UTF-8, not code page 1252 (the windows would show \"Ã¤\" for \"ä\")";
    case TLngProblemKind::InvalidUtf8:
        return "bytes that are not UTF-8 in a file of the UTF-8 form";
    case TLngProblemKind::FrenchSpacing:
        return "warning: an ordinary space in column " + std::to_string(problem.Column) +
               " before \":\", \";\", \"?\" or \"!\"; French puts a no-break space there";
    }
    return {};
}

const char* LngProblemKey(TLngProblemKind kind) {
    switch (kind) {
    case TLngProblemKind::MissingTranslation:
        return "~CHECK_MISSING_TRANSLATION";
    case TLngProblemKind::DuplicateKey:
        return "~CHECK_DUPLICATE_KEY";
    case TLngProblemKind::NoEquals:
        return "~CHECK_NO_EQUALS";
    case TLngProblemKind::EmptyKey:
        return "~CHECK_EMPTY_KEY";
    case TLngProblemKind::NoTilde:
        return "~CHECK_NO_TILDE";
    case TLngProblemKind::ValueTooLong:
        return "~CHECK_VALUE_TOO_LONG";
    case TLngProblemKind::NotInCodePage:
        return "~CHECK_NOT_IN_CODE_PAGE";
    case TLngProblemKind::Placeholders:
        return "~CHECK_PLACEHOLDERS";
    case TLngProblemKind::Accelerator:
        return "~CHECK_ACCELERATOR";
    case TLngProblemKind::ControlCharacter:
        return "~CHECK_CONTROL_CHARACTER";
    case TLngProblemKind::Utf8Text:
        return "~CHECK_UTF8_TEXT";
    case TLngProblemKind::InvalidUtf8:
        return "~CHECK_INVALID_UTF8";
    case TLngProblemKind::FrenchSpacing:
        return "~CHECK_FRENCH_SPACING";
    }
    return "";
}

std::string KeyOfLine(const std::string& line) {
    const auto eq = line.find('=');
    return TrimmedCopy(eq == std::string::npos ? line : line.substr(0, eq));
}

std::string ScrambleLine(const std::string& line) {
    // Differs from DescrambleLine in the flag alone; byteTable needs both as plain functions of
    // one string.
    return RotateLngLine(line, true);
}

std::string DescrambleLine(const std::string& line) {
    return RotateLngLine(line, false);
}
