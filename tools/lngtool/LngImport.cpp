#include "LngImport.h"

#include "AAUT1.h"
#include "CodePage.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// Keys by their hash, equal hashes in the order of their index; a key is compared again where
// it stands. Sixteen bytes a key instead of a map node with a copy of it.
struct KeyRef {
    std::size_t Hash;
    std::uint32_t Index;
    bool operator<(const KeyRef& other) const {
        return Hash != other.Hash ? Hash < other.Hash : Index < other.Index;
    }
};

std::size_t hashOf(std::string_view key) {
    return std::hash<std::string_view>()(key);
}

// The run of refs with a hash: [first, last).
std::pair<size_t, size_t> runOf(const std::vector<KeyRef>& refs, std::size_t hash) {
    const auto first = std::lower_bound(refs.begin(), refs.end(), KeyRef{hash, 0});
    auto last = first;
    while (last != refs.end() && last->Hash == hash)
        ++last;
    return {static_cast<size_t>(first - refs.begin()), static_cast<size_t>(last - refs.begin())};
}

std::string upperKey(std::string_view utf8Key) {
    return UpperCaseGerman(Utf8ToAnsi(std::string(utf8Key)));
}

std::string_view keyOfLine(std::string_view line) {
    return line.substr(0, line.find('='));
}

// The lines of the replaced file by their key: the n-th line of a key answers the n-th entry of
// that key, so each is taken once, in the file's order.
class EarlierLines {
public:
    explicit EarlierLines(const TLngLinesView& lines) : lines_(lines) {
        std::string scratch;
        refs_.reserve(lines.Count());
        for (size_t i = 0; i < lines.Count(); ++i)
            refs_.push_back(
                {hashOf(keyOfLine(lines.Utf8(i, scratch))), static_cast<std::uint32_t>(i)});
        std::sort(refs_.begin(), refs_.end());
        taken_.assign(refs_.size(), false);
        skip_.assign(refs_.size(), 0);
    }

    // The next line of key not taken yet, taken now; or none.
    std::optional<std::string> Take(std::string_view key) {
        const auto [first, last] = runOf(refs_, hashOf(key));
        if (first == last)
            return std::nullopt;
        std::string scratch;
        // Taken lines at the front of a run are skipped at once: a key many lines share costs
        // no more than one.
        for (size_t k = first + skip_[first]; k < last; ++k) {
            if (taken_[k])
                continue;
            const std::string_view line = lines_.Utf8(refs_[k].Index, scratch);
            if (keyOfLine(line) != key)
                continue;
            taken_[k] = true;
            while (first + skip_[first] < last && taken_[first + skip_[first]])
                ++skip_[first];
            return std::string(line);
        }
        return std::nullopt;
    }

private:
    const TLngLinesView& lines_;
    std::vector<KeyRef> refs_;
    std::vector<bool> taken_;
    std::vector<std::uint32_t> skip_; // at a run's first ref: how many at its front are taken
};

// A report's section: its count and title, then one line per entry.
void section(std::string& report, const std::vector<std::string>& items, const std::string& title,
             const std::string& file) {
    if (items.empty())
        return;
    report += file + ": " + std::to_string(items.size()) + " " + title + ":\n";
    for (const auto& item : items)
        report += "  " + item + "\n";
}

// For each live entry whose key (upper-cased, as the programs compare keys) an earlier live
// entry has: its index and the earlier one's, in the entries' order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> repeatedKeys(const TLngEntryTable& t) {
    std::vector<KeyRef> refs;
    refs.reserve(t.Size());
    for (size_t i = 0; i < t.Size(); ++i)
        if (!t.Entries[i].Retired && !TrimmedCopy(std::string(t.Key(i))).empty())
            refs.push_back({hashOf(upperKey(t.Key(i))), static_cast<std::uint32_t>(i)});
    std::sort(refs.begin(), refs.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> repeated;
    for (size_t run = 0; run < refs.size();) {
        size_t end = run + 1;
        while (end < refs.size() && refs[end].Hash == refs[run].Hash)
            ++end;
        if (end - run > 1) {
            const std::string firstUpper = upperKey(t.Key(refs[run].Index));
            for (size_t j = run + 1; j < end; ++j) {
                const std::string upper = upperKey(t.Key(refs[j].Index));
                size_t i = run;
                if (upper != firstUpper)
                    while (i < j && upperKey(t.Key(refs[i].Index)) != upper)
                        ++i;
                if (i < j)
                    repeated.emplace_back(refs[j].Index, refs[i].Index);
            }
        }
        run = end;
    }
    std::sort(repeated.begin(), repeated.end());
    return repeated;
}

} // namespace

std::string EntryWhere(const std::string& file, int line, std::string_view key) {
    return file + ": entry " + std::to_string(line) + " (key \"" + ShownText(std::string(key)) +
           "\"): ";
}

std::string EntryWhere(const std::string& file, const TLngEntry& entry) {
    return EntryWhere(file, entry.Line, entry.Key);
}

TLngImport ApplyImportRule(const TLngEntryTable& entries, const TLngLinesView& earlier,
                           const TLngImportOptions& options,
                           const std::function<void(size_t, std::string_view)>& write) {
    EarlierLines before(earlier);
    // Keys of live entries: asked only about retired ones, so built only when there are any.
    std::vector<KeyRef> liveKeys;
    if (std::any_of(entries.Entries.begin(), entries.Entries.end(),
                    [](const auto& e) { return e.Retired != 0; })) {
        liveKeys.reserve(entries.Size());
        for (size_t i = 0; i < entries.Size(); ++i)
            if (!entries.Entries[i].Retired)
                liveKeys.push_back({hashOf(entries.Key(i)), static_cast<std::uint32_t>(i)});
        std::sort(liveKeys.begin(), liveKeys.end());
    }
    const auto isLive = [&](std::string_view key) {
        const auto [first, last] = runOf(liveKeys, hashOf(key));
        for (size_t k = first; k < last; ++k)
            if (entries.Key(liveKeys[k].Index) == key)
                return true;
        return false;
    };
    const auto repeated = repeatedKeys(entries);
    size_t nextRepeated = 0;
    TLngImport result;
    std::vector<std::string> guesses, untranslated, retired, notes;
    const std::string guess = options.Po ? "fuzzy" : "unfinished";
    std::string line;
    for (size_t i = 0; i < entries.Size(); ++i) {
        const TLngReadEntry& e = entries.Entries[i];
        const int number = static_cast<int>(i) + 1;
        const std::string_view key = entries.Key(i);
        const std::string_view value = entries.Value(i);
        const std::string where = EntryWhere(options.File, number, key);
        const std::string entry =
            "entry " + std::to_string(number) + " (key \"" + ShownText(std::string(key)) + "\"): ";
        const std::optional<std::string> heldLine = before.Take(key);
        if (!entries.ReadNote(i).empty())
            notes.push_back(entry + std::string(entries.ReadNote(i)));
        if (e.Retired) {
            // The key left the translation; a line of the replaced file goes with it only when
            // no live entry has the key, and then it is said (or kept).
            if (!heldLine || isLive(key))
                continue;
            const std::string word(entries.Retired(i));
            if (options.KeepRetired) {
                retired.push_back(entry + word + ", kept \"" + ShownText(*heldLine) + "\"");
                write(i, *heldLine);
            } else {
                retired.push_back(entry + word + ", the line \"" + ShownText(*heldLine) + "\" of " +
                                  options.Out + " is not written");
            }
            continue;
        }
        if (nextRepeated < repeated.size() && repeated[nextRepeated].first == i) {
            if (!e.DuplicateNote)
                result.Errors += where + "the key of entry " +
                                 std::to_string(repeated[nextRepeated].second + 1) +
                                 " again (the programs read only the first)\n";
            ++nextRepeated;
        }
        std::string_view out = value;
        std::string heldValue;
        const bool final = !IsUntranslatedValue(std::string(key), std::string(value));
        if (e.HasEquals && (e.Fuzzy || !final)) {
            const std::string shown = "\"" + ShownText(std::string(value)) + "\"";
            const auto eq = heldLine ? heldLine->find('=') : std::string::npos;
            if (eq != std::string::npos)
                heldValue = heldLine->substr(eq + 1);
            const bool heldTranslated =
                eq != std::string::npos && !IsUntranslatedValue(heldLine->substr(0, eq), heldValue);
            if (heldTranslated) {
                out = heldValue;
                const std::string kept = ", kept \"" + ShownText(heldValue) + "\"";
                if (e.Fuzzy && final)
                    guesses.push_back(where + guess + " " + shown + kept);
                else if (out != value)
                    untranslated.push_back(
                        entry + (e.Fuzzy ? guess + " " : "") +
                        (TrimmedCopy(std::string(value)).empty() ? "empty" : shown) + kept);
            } else if (e.Fuzzy && final) {
                out = std::string_view();
                guesses.push_back(where + guess + " " + shown + ", left untranslated");
            }
        }
        line.assign(key);
        if (e.HasEquals) {
            line += '=';
            line.append(out);
        }
        write(i, line);
    }
    std::string& r = result.Report;
    if (!guesses.empty()) {
        r += options.File + ": " + std::to_string(guesses.size()) +
             " fuzzy or unfinished entries not taken as translations:\n";
        for (const auto& g : guesses)
            r += "  " + g + "\n";
    }
    section(r, untranslated,
            "untranslated entries (empty or the key) left the translation of " + options.Out +
                " as it was",
            options.File);
    section(r, retired,
            std::string("retired entries (obsolete, vanished) whose key ") + options.Out +
                " holds" + (options.KeepRetired ? "" : "; --keep-retired keeps their lines"),
            options.File);
    section(r, notes, "entries read with a note", options.File);
    return result;
}
