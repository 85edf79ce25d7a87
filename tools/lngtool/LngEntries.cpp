#include "LngEntries.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "LTrans.h"
#include "Languages.h"
#include "LngCheck.h"

#include <map>
#include <set>
#include <utility>

const char* const kNoEqualsNote = "Line without \"=\": kept as it is, nothing to translate.";
const char* const kDuplicateNote = "Duplicate key: the programs read line ";
const char* const kEmptyKeyNote = "Empty key: the line begins with \"=\".";

namespace {
std::string upperKey(const std::string& utf8Line) {
    return UpperCaseGerman(KeyOfLine(Utf8ToAnsi(utf8Line)));
}
} // namespace

std::vector<TLngEntry> ExchangeEntries(const std::vector<std::string>& lines,
                                       const std::vector<std::string>& reference) {
    std::map<std::string, std::string> referenceText;
    for (const auto& line : reference) {
        const std::string value =
            TrimmedCopy(line.substr(std::min(line.size(), line.find('=') + 1)));
        if (line.find('=') != std::string::npos && !value.empty() && !upperKey(line).empty())
            referenceText.emplace(upperKey(line), value);
    }
    std::vector<TLngEntry> entries;
    std::map<std::string, int> firstLine;
    std::set<std::pair<std::string, std::string>> used;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        TLngEntry e;
        e.Line = static_cast<int>(i) + 1;
        const auto eq = line.find('=');
        e.HasEquals = eq != std::string::npos;
        e.Key = e.HasEquals ? line.substr(0, eq) : line;
        e.Value = e.HasEquals ? line.substr(eq + 1) : std::string();
        e.Untranslated = e.HasEquals && IsUntranslatedLine(Utf8ToAnsi(line));
        const std::string upper = upperKey(line);
        if (!TrimmedCopy(e.Key).empty()) {
            const auto [it, inserted] = firstLine.emplace(upper, e.Line);
            if (!inserted)
                e.DuplicateOf = it->second;
        }
        const auto ref = referenceText.find(upper);
        e.Source = ref != referenceText.end() && e.HasEquals ? ref->second : TrimmedCopy(e.Key);
        if (e.Source.empty() || !e.HasEquals)
            e.Source = "(line " + std::to_string(e.Line) + ")";
        if (!used.insert({e.Key, e.Source}).second) {
            e.Source += " (line " + std::to_string(e.Line) + ")";
            used.insert({e.Key, e.Source});
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

bool IsUntranslatedValue(const std::string& key, const std::string& value) {
    const std::string trimmed = TrimmedCopy(value);
    return trimmed.empty() || trimmed == TrimmedCopy(key);
}

bool IsGuess(const TLngEntry& entry) {
    return entry.HasEquals && !IsUntranslatedValue(entry.Key, entry.Value);
}

std::string LineOfEntry(const TLngEntry& entry) {
    return entry.HasEquals ? entry.Key + "=" + entry.Value : entry.Key;
}

std::string LanguageOfFile(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string()
                                    : LanguageCodeOfNumber(fileName.substr(dot + 1));
}
