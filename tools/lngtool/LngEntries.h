#pragma once
// A language file's lines as the entries of a translation tool's file (PO, TS), and back: every
// line becomes one entry, in order, so that an export followed by an import gives the file
// again byte for byte. Texts are UTF-8.
#include <cstdint>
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
