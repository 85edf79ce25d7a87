/*
 * Turns the lines of a language file into entries for a translation tool, and keeps the entries
 * read back from such a tool in one shared text buffer. For an export, ForEachExchangeEntry
 * indexes the reference and the file's keys by hash, finds the duplicates, then walks the lines
 * once more and hands each entry to a callback as views; ExchangeEntries collects copies of them.
 * For an import, Append or Adopt records where each key and value lies in the buffer, and
 * ToEntries makes separate strings of them.
 */
#include "LngEntries.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "LTrans.h"
#include "Languages.h"
#include "LngCheck.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

const char* const kNoEqualsNote = "Line without \"=\": kept as it is, nothing to translate.";
const char* const kDuplicateNote = "Duplicate key: the programs read line ";
const char* const kEmptyKeyNote = "Empty key: the line begins with \"=\".";
const char* const kVerbatimKeyNote = "Key as it stands: its \"|\" is part of it.";

const char* const kRetiredWords[2] = {"obsolete", "vanished"};

std::uint8_t RetiredMark(std::string_view word) {
    for (std::uint8_t i = 0; i < 2; ++i)
        if (word == kRetiredWords[i])
            return static_cast<std::uint8_t>(i + 1);
    return 0;
}

std::string_view TLngEntryTable::Retired(size_t i) const {
    return Entries[i].Retired ? kRetiredWords[Entries[i].Retired - 1] : std::string_view();
}

// The start is taken before the texts go in, since Adopt expects the value right behind the key:
// with 10 bytes in Texts, "OK" and "Gut" give KeyAt 10 and ValueAt 12. Neither argument may be a
// view into Texts, because the first append can move the buffer.
TLngReadEntry& TLngEntryTable::Append(std::string_view key, std::string_view value) {
    const size_t at = Texts.size();
    Texts.append(key);
    Texts.append(value);
    return Adopt(at, key.size(), value.size());
}

TLngReadEntry& TLngEntryTable::Adopt(size_t keyAt, size_t keyLength, size_t valueLength) {
    // Offsets and lengths are stored in 32 bits, so the end of the value must fit too; the check
    // comes before the casts that would cut them off.
    if (keyAt + keyLength + valueLength >= 0xFFFFFFFFu)
        throw std::runtime_error("over 4 GB of texts; no language file is that large");
    TLngReadEntry e;
    e.KeyAt = static_cast<std::uint32_t>(keyAt);
    e.KeyLength = static_cast<std::uint32_t>(keyLength);
    e.ValueAt = static_cast<std::uint32_t>(keyAt + keyLength);
    e.ValueLength = static_cast<std::uint32_t>(valueLength);
    Entries.push_back(e);
    // The reference stays valid while more entries are appended, because a deque does not move its
    // elements when it grows at the end.
    return Entries.back();
}

void TLngEntryTable::SetReadNote(TLngReadEntry& entry, std::string note) {
    Notes.push_back(std::move(note));
    // The size after the push is the note's index plus one, which leaves 0 to mean no note. A
    // second note for an entry replaces the first as the one it shows.
    entry.Note = static_cast<std::uint32_t>(Notes.size());
}

std::vector<TLngEntry> TLngEntryTable::ToEntries() const {
    std::vector<TLngEntry> out;
    out.reserve(Entries.size());
    for (size_t i = 0; i < Entries.size(); ++i) {
        TLngEntry e;
        e.Line = static_cast<int>(i) + 1;
        e.Key = Key(i);
        e.Value = Value(i);
        e.HasEquals = Entries[i].HasEquals;
        e.Fuzzy = Entries[i].Fuzzy;
        e.DuplicateNote = Entries[i].DuplicateNote;
        e.Retired = Retired(i);
        e.ReadNote = ReadNote(i);
        out.push_back(std::move(e));
    }
    return out;
}

void ReleaseUnusedTail(std::string& text) {
    // Whole pages past the text (and its terminating zero) only; their content is never read.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    // The start is rounded up and the end down, so no page holding live text is touched. With
    // 4096-byte pages, a text starting 16 bytes into a page, size 5000 and capacity 20000, the
    // range is 8192 to 16384 from that page's start. A short text gives an empty range.
    const std::uintptr_t from = (begin + text.size() + 1 + page - 1) / page * page;
    const std::uintptr_t to = (begin + text.capacity() + 1) / page * page;
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

namespace {
// Hashing and comparing keys both go through this form, so two keys that count as equal also have
// equal hashes.
std::string upperKey(const std::string& utf8Line) {
    return UpperCaseGerman(KeyOfLine(Utf8ToAnsi(utf8Line)));
}
} // namespace

TLngLinesView::TLngLinesView(std::string_view text, bool ansi) : text_(text), ansi_(ansi) {
    size_t pos = 0;
    while (pos < text.size()) {
        starts_.push_back(static_cast<std::uint32_t>(pos));
        const size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            break;
        // "\r\n" is one line break, a lone "\r" or "\n" is one as well. "a\r\nb\n" gives the
        // starts 0 and 3: a break at the end of the text opens no further line, while empty lines
        // in between are kept.
        pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

// The result points into the list, the text or scratch. For converted text the next call with the
// same scratch overwrites it, so a caller that needs two lines at once must copy one or use two
// buffers.
std::string_view TLngLinesView::Utf8(size_t i, std::string& scratch) const {
    if (list_)
        return (*list_)[i];
    const size_t start = starts_[i];
    const size_t end = std::min(text_.find_first_of("\r\n", start), text_.size());
    const std::string_view line = text_.substr(start, end - start);
    if (!ansi_)
        return line;
    scratch = AnsiToUtf8(std::string(line));
    return scratch;
}

namespace {

// Lines by the hash of their upper-cased key; a key is compared again where it stands. Eight
// bytes a line instead of a map node with copies of its texts.
struct KeyRef {
    std::size_t Hash;
    std::uint32_t Index;
    // Ordering equal hashes by index puts the earliest line first in its run, and lets a probe
    // with index 0 find the run's start.
    bool operator<(const KeyRef& other) const {
        return Hash != other.Hash ? Hash < other.Hash : Index < other.Index;
    }
};

std::size_t hashOf(const std::string& upper) {
    return std::hash<std::string>()(upper);
}

std::string upperKeyOf(const TLngLinesView& lines, size_t i) {
    std::string scratch;
    return upperKey(std::string(lines.Utf8(i, scratch)));
}

} // namespace

void ForEachExchangeEntry(const TLngLinesView& lines, const TLngLinesView& reference,
                          const std::function<void(const TLngEntryView&)>& each) {
    std::string scratch;
    // The reference's first line of each key with a text.
    std::vector<KeyRef> referenceKeys;
    for (size_t i = 0; i < reference.Count(); ++i) {
        const std::string line(reference.Utf8(i, scratch));
        const auto eq = line.find('=');
        // A reference line without a text is left out, so that a later line of the same key that
        // has one can supply the source.
        if (eq == std::string::npos || TrimmedCopy(line.substr(eq + 1)).empty())
            continue;
        const std::string upper = upperKey(line);
        if (!upper.empty())
            referenceKeys.push_back({hashOf(upper), static_cast<std::uint32_t>(i)});
    }
    std::sort(referenceKeys.begin(), referenceKeys.end());
    const auto referenceText = [&](const std::string& upper) -> std::optional<std::string> {
        // Different keys can share a hash, so the run is walked until a key really matches; by the
        // index order that is the key's first usable line.
        const KeyRef probe{hashOf(upper), 0};
        for (auto it = std::lower_bound(referenceKeys.begin(), referenceKeys.end(), probe);
             it != referenceKeys.end() && it->Hash == probe.Hash; ++it) {
            // A buffer of its own: the caller still holds a view that may point into the outer
            // scratch.
            std::string s;
            const std::string line(reference.Utf8(it->Index, s));
            if (upperKey(line) == upper)
                return TrimmedCopy(line.substr(line.find('=') + 1));
        }
        return std::nullopt;
    };
    // Duplicate keys: each later line with the index of its key's first line, and every line of
    // such a key (their sources must differ).
    std::vector<KeyRef> keys;
    keys.reserve(lines.Count());
    for (size_t i = 0; i < lines.Count(); ++i) {
        const std::string line(lines.Utf8(i, scratch));
        // Lines with a blank key are not counted as duplicates of each other; a line without "="
        // takes part with its whole text.
        if (!TrimmedCopy(line.substr(0, line.find('='))).empty())
            keys.push_back({hashOf(upperKey(line)), static_cast<std::uint32_t>(i)});
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> duplicateOf; // line, its first line
    std::vector<std::uint32_t> grouped;
    for (size_t run = 0; run < keys.size();) {
        size_t end = run + 1;
        while (end < keys.size() && keys[end].Hash == keys[run].Hash)
            ++end;
        for (size_t j = run + 1; j < end; ++j) {
            const std::string upper = upperKeyOf(lines, keys[j].Index);
            // The search starts at the front of the run and stops at the first match, so each
            // later line points to the first one of its key. Indexes 2, 5 and 9 with one key give
            // the pairs (5, 2) and (9, 2).
            for (size_t i = run; i < j; ++i)
                if (upperKeyOf(lines, keys[i].Index) == upper) {
                    duplicateOf.emplace_back(keys[j].Index, keys[i].Index);
                    grouped.push_back(keys[j].Index);
                    grouped.push_back(keys[i].Index);
                    break;
                }
        }
        run = end;
    }
    // Swapping with an empty vector frees the memory before the export begins, which clear() would
    // not do.
    std::vector<KeyRef>().swap(keys);
    // In line order the pairs can be followed with a single cursor in the loop below; grouped is
    // sorted for the binary search and may hold an index more than once.
    std::sort(duplicateOf.begin(), duplicateOf.end());
    std::sort(grouped.begin(), grouped.end());
    // Only lines of one key can share a key and a source.
    std::set<std::pair<std::string, std::string>> used;
    size_t nextDuplicate = 0;
    for (size_t i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines.Utf8(i, scratch);
        TLngEntryView e;
        e.Line = static_cast<int>(i) + 1;
        const auto eq = line.find('=');
        e.HasEquals = eq != std::string_view::npos;
        e.Key = e.HasEquals ? line.substr(0, eq) : line;
        e.Value = e.HasEquals ? line.substr(eq + 1) : std::string_view();
        const std::string whole(line);
        e.Untranslated = e.HasEquals && IsUntranslatedLine(Utf8ToAnsi(whole));
        if (nextDuplicate < duplicateOf.size() && duplicateOf[nextDuplicate].first == i)
            e.DuplicateOf = static_cast<int>(duplicateOf[nextDuplicate++].second) + 1;
        std::string source;
        std::optional<std::string> ref;
        if (e.HasEquals)
            ref = referenceText(upperKey(whole));
        source = ref ? *ref : TrimmedCopy(std::string(e.Key));
        if (source.empty() || !e.HasEquals)
            source = "(line " + std::to_string(e.Line) + ")";
        if (std::binary_search(grouped.begin(), grouped.end(), static_cast<std::uint32_t>(i)) &&
            !used.insert({std::string(e.Key), source}).second) {
            source += " (line " + std::to_string(e.Line) + ")";
            used.insert({std::string(e.Key), source});
        }
        // The view borrows the local string and perhaps scratch, so the callback must copy what it
        // wants to keep, as EntryOf does.
        e.Source = source;
        each(e);
    }
}

TLngEntry EntryOf(const TLngEntryView& view) {
    TLngEntry e;
    e.Line = view.Line;
    e.Key = view.Key;
    e.HasEquals = view.HasEquals;
    e.Value = view.Value;
    e.Source = view.Source;
    e.Untranslated = view.Untranslated;
    e.DuplicateOf = view.DuplicateOf;
    return e;
}

std::vector<TLngEntry> ExchangeEntries(const std::vector<std::string>& lines,
                                       const std::vector<std::string>& reference) {
    std::vector<TLngEntry> entries;
    ForEachExchangeEntry(TLngLinesView(lines), TLngLinesView(reference),
                         [&](const TLngEntryView& v) { entries.push_back(EntryOf(v)); });
    return entries;
}

// The view borrows the entry's strings, so the entry must outlive it unchanged. The values are
// given by position and must follow the order of the fields in TLngEntryView.
TLngEntryView ViewOf(const TLngEntry& entry) {
    return {entry.Line,   entry.Key,          entry.HasEquals,  entry.Value,
            entry.Source, entry.Untranslated, entry.DuplicateOf};
}

bool IsUntranslatedValue(const std::string& key, const std::string& value) {
    const std::string trimmed = TrimmedCopy(value);
    // Spaces around the texts do not count but letter case does: " OK " for the key "OK" is
    // untranslated, "ok" is a translation.
    return trimmed.empty() || trimmed == TrimmedCopy(key);
}

// The Fuzzy mark is not looked at here; a caller has to test it as well.
bool IsGuess(const TLngEntry& entry) {
    return entry.HasEquals && !IsUntranslatedValue(entry.Key, entry.Value);
}

std::string LineOfEntry(const TLngEntry& entry) {
    // The split was at the first "=", so a value may hold more of them: key "A" and value "b=c"
    // give "A=b=c" again.
    return entry.HasEquals ? entry.Key + "=" + entry.Value : entry.Key;
}

std::string LanguageOfFile(const std::string& fileName) {
    // Only the part after the last dot is looked up; a name without a dot gives an empty string.
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string()
                                    : LanguageCodeOfNumber(fileName.substr(dot + 1));
}

std::string ShownText(const std::string& utf8) {
    std::string out;
    for (const char ch : utf8) {
        // As unsigned, the bytes of UTF-8 characters are 0x80 and above and pass through
        // unchanged; a signed char would make them negative and below 0x20. A tab becomes "\x09".
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        } else {
            out += ch;
        }
    }
    return out;
}
