#include "LngImport.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "LngTool.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

struct EarlierLine {
    std::string Line;
    std::string Value;
    bool Translated = false; // a value that is neither empty nor the key
};

std::string upperKey(const std::string& utf8Key) {
    return UpperCaseGerman(Utf8ToAnsi(utf8Key));
}

// A report's section: its count and title, then one line per entry.
void section(std::string& report, const std::vector<std::string>& items, const std::string& title,
             const std::string& file) {
    if (items.empty())
        return;
    report += file + ": " + std::to_string(items.size()) + " " + title + ":\n";
    for (const auto& item : items)
        report += "  " + item + "\n";
}

} // namespace

std::string EntryWhere(const std::string& file, const TLngEntry& entry) {
    return file + ": entry " + std::to_string(entry.Line) + " (key \"" + ShownText(entry.Key) +
           "\"): ";
}

TLngImport ApplyImportRule(const std::vector<TLngEntry>& entries,
                           const std::vector<std::string>& earlier,
                           const TLngImportOptions& options) {
    // The n-th line of a key in the replaced file answers the n-th entry of that key.
    std::map<std::string, std::vector<EarlierLine>> before;
    for (const auto& line : earlier) {
        const auto eq = line.find('=');
        EarlierLine l{line, eq == std::string::npos ? std::string() : line.substr(eq + 1), false};
        const std::string key = line.substr(0, eq);
        l.Translated = eq != std::string::npos && !IsUntranslatedValue(key, l.Value);
        before[key].push_back(std::move(l));
    }
    // Keys of live entries: asked only about retired ones, so built only when there are any.
    std::set<std::string> liveKeys;
    if (std::any_of(entries.begin(), entries.end(),
                    [](const auto& e) { return !e.Retired.empty(); }))
        for (const auto& e : entries)
            if (e.Retired.empty())
                liveKeys.insert(e.Key);
    TLngImport result;
    std::map<std::string, size_t> seen;   // key: entries of it so far
    std::map<std::string, int> firstLive; // upper-cased key: its first entry
    std::vector<std::string> guesses, untranslated, retired, notes;
    const std::string guess = options.Po ? "fuzzy" : "unfinished";
    for (const auto& e : entries) {
        const std::string where = EntryWhere(options.File, e);
        const std::string entry =
            "entry " + std::to_string(e.Line) + " (key \"" + ShownText(e.Key) + "\"): ";
        const auto found = before.find(e.Key);
        const size_t n = found != before.end() ? seen[e.Key]++ : 0;
        const EarlierLine* held =
            found != before.end() && n < found->second.size() ? &found->second[n] : nullptr;
        if (!e.ReadNote.empty())
            notes.push_back(entry + e.ReadNote);
        if (!e.Retired.empty()) {
            // The key left the translation; a line of the replaced file goes with it only when
            // no live entry has the key, and then it is said (or kept).
            if (liveKeys.count(e.Key) || !held)
                continue;
            if (options.KeepRetired) {
                retired.push_back(entry + e.Retired + ", kept \"" + ShownText(held->Line) + "\"");
                result.Lines.push_back({&e, held->Line});
            } else {
                retired.push_back(entry + e.Retired + ", the line \"" + ShownText(held->Line) +
                                  "\" of " + options.Out + " is not written");
            }
            continue;
        }
        if (!TrimmedCopy(e.Key).empty()) {
            const auto [first, fresh] = firstLive.emplace(upperKey(e.Key), e.Line);
            if (!fresh && !e.DuplicateNote)
                result.Errors += where + "the key of entry " + std::to_string(first->second) +
                                 " again (the programs read only the first)\n";
        }
        TLngEntry out = e;
        const bool final = !IsUntranslatedValue(e.Key, e.Value);
        if (e.HasEquals && (e.Fuzzy || !final)) {
            const std::string shown = "\"" + ShownText(e.Value) + "\"";
            if (held && held->Translated) {
                out.Value = held->Value;
                const std::string kept = ", kept \"" + ShownText(held->Value) + "\"";
                if (e.Fuzzy && final)
                    guesses.push_back(where + guess + " " + shown + kept);
                else if (out.Value != e.Value)
                    untranslated.push_back(entry + (e.Fuzzy ? guess + " " : "") +
                                           (TrimmedCopy(e.Value).empty() ? "empty" : shown) + kept);
            } else if (e.Fuzzy && final) {
                out.Value.clear();
                guesses.push_back(where + guess + " " + shown + ", left untranslated");
            }
        }
        result.Lines.push_back({&e, LineOfEntry(out)});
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
