#pragma once
// A language file's lines as the entries of a translation tool's file (PO, TS), and back: every
// line becomes one entry, in order, so that an export followed by an import gives the file
// again byte for byte. Texts are UTF-8.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TLngEntry {
    int Line = 0;              // 1-based line of the language file
    std::string Key;           // the bytes before the first "=", or the whole line without one
    bool HasEquals = true;     // false: the line is kept as it is and has nothing to translate
    std::string Value;         // the bytes after the first "="
    std::string Source;        // what the translator sees: the reference's text, else the key
    bool Untranslated = false; // what the editor's missing-translation search stops on
    int DuplicateOf = 0;       // the line where the key first appears, or 0
    // Read from a tool's file: marked as a guess the translator has not confirmed (PO "fuzzy",
    // TS "unfinished"). Never taken as final.
    bool Fuzzy = false;
    // Read from a tool's file: retired by the tool (PO "#~", TS "obsolete" or "vanished"); the
    // word names the mark.
    std::string Retired;
    // Read from a tool's file: our export's note that the key is a duplicate the programs skip.
    bool DuplicateNote = false;
    // Read from a tool's file: what the reader made of it that the translator should hear
    // (length variants, a context read without its header), or empty.
    std::string ReadNote;
};

// Entries read from a tool's file with their texts in one buffer: a large file's import holds
// no string per text. Line of an entry is its index + 1.
struct TLngReadEntry {
    std::uint32_t KeyAt = 0, KeyLength = 0, ValueAt = 0, ValueLength = 0;
    std::uint32_t Note = 0; // ReadNote: 1 + its index in Notes, or 0
    bool HasEquals = true;
    bool Fuzzy = false;
    bool DuplicateNote = false;
    std::uint8_t Retired = 0; // 0, or 1 + the index of its word in kRetiredWords
};

struct TLngEntryTable {
    std::string Texts;
    std::deque<TLngReadEntry> Entries; // no copy of them all when they grow

    std::vector<std::string> Notes;

    size_t Size() const { return Entries.size(); }
    std::string_view Key(size_t i) const {
        return std::string_view(Texts).substr(Entries[i].KeyAt, Entries[i].KeyLength);
    }
    std::string_view Value(size_t i) const {
        return std::string_view(Texts).substr(Entries[i].ValueAt, Entries[i].ValueLength);
    }
    std::string_view Retired(size_t i) const;
    std::string_view ReadNote(size_t i) const {
        return Entries[i].Note ? std::string_view(Notes[Entries[i].Note - 1]) : std::string_view();
    }
    // An entry whose texts are appended to Texts.
    TLngReadEntry& Append(std::string_view key, std::string_view value);
    // An entry whose key and value the reader has placed at the end of Texts (key first).
    TLngReadEntry& Adopt(size_t keyAt, size_t keyLength, size_t valueLength);
    void SetReadNote(TLngReadEntry& entry, std::string note);
    // The entries with strings of their own (Source stays empty).
    std::vector<TLngEntry> ToEntries() const;
};

// The words of the retired marks, "obsolete" and "vanished".
extern const char* const kRetiredWords[2];
// The mark's number for TLngReadEntry::Retired, or 0 for none.
std::uint8_t RetiredMark(std::string_view word);

// Gives the memory of text's bytes past its size back to the system (a reader that decoded a
// large file in place keeps only its front).
void ReleaseUnusedTail(std::string& text);

// The note of a duplicate key's entry (the importer looks for its beginning).
extern const char* const kDuplicateNote;
// The note of a line with "=" first: lconvert writes no msgctxt for its empty key.
extern const char* const kEmptyKeyNote;
// A key holding "|" that does not begin with "~" and a letter: without this note it would read
// as lconvert's "context|key".
extern const char* const kVerbatimKeyNote;

// Whether an entry's text marked fuzzy or unfinished is only a guess: our own export marks
// untranslated lines (empty, or the key as value) so, and those are taken as they are.
bool IsGuess(const TLngEntry& entry);
// A value that translates nothing: empty, or only its key.
bool IsUntranslatedValue(const std::string& key, const std::string& value);

// The note that marks a line without "=" (the importer looks for it).
extern const char* const kNoEqualsNote;

// reference: the lines of the language whose texts the translator sees (may be empty).
// Sources are unique per key, as the exchange formats require.
std::vector<TLngEntry> ExchangeEntries(const std::vector<std::string>& lines,
                                       const std::vector<std::string>& reference);

// An export's entry as views (valid during the call that hands it over): the texts of a large
// file are not copied.
struct TLngEntryView {
    int Line = 0;
    std::string_view Key;
    bool HasEquals = true;
    std::string_view Value;
    std::string_view Source;
    bool Untranslated = false;
    int DuplicateOf = 0;
};
TLngEntryView ViewOf(const TLngEntry& entry);
// The entry a view stands for, with texts of its own.
TLngEntry EntryOf(const TLngEntryView& view);

// A language file's lines as UTF-8, from a list or from one buffer holding the whole text (split
// as the programs split it; CP1252 text converted a line at a time, when it is handed over).
class TLngLinesView {
public:
    explicit TLngLinesView(const std::vector<std::string>& utf8Lines) : list_(&utf8Lines) {}
    TLngLinesView(std::string_view text, bool ansi);
    size_t Count() const { return list_ ? list_->size() : starts_.size(); }
    // Line i as UTF-8; scratch holds it when it had to be converted.
    std::string_view Utf8(size_t i, std::string& scratch) const;

private:
    const std::vector<std::string>* list_ = nullptr;
    std::string_view text_;
    bool ansi_ = false;
    std::vector<std::uint32_t> starts_;
};

// The entries of ExchangeEntries, one at a time, in the file's order.
void ForEachExchangeEntry(const TLngLinesView& lines, const TLngLinesView& reference,
                          const std::function<void(const TLngEntryView&)>& each);

// The language file line of an entry.
std::string LineOfEntry(const TLngEntry& entry);

// The language of a language file's country number ("049" gives "de"), or empty.
std::string LanguageOfFile(const std::string& fileName);

// A text for the terminal: control characters shown as \xNN.
std::string ShownText(const std::string& utf8);
