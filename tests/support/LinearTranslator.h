/*
 * Translates keys, or texts already displayed, by scanning two lists. LanguageLines holds the
 * loaded language; UsedKeys gathers a line for each key asked for and leads a displayed text back
 * to its key. To switch languages, call Commit while the old lines are loaded, then Load, then
 * Translate the displayed texts again.
 */
#pragma once
// The translator's lookups done the plain way: every search a scan from the first line,
// both sides of each comparison computed afresh. Tests and the benchmark hold the indexed
// translator against it.
#include "AAUT1.h"
#include "LTrans.h"
#include "StringList.h"

#include <string>

class LinearTranslator {
public:
    TStringList UsedKeys;
    TStringList LanguageLines;

    // The lines of a language file as read (already descrambled).
    void Load(const TStringList& fileLines) {
        LanguageLines.Clear();
        for (const auto& line : fileLines.Lines()) {
            // A line without a value shows its key: "~A=" is stored as "~A=~A".
            if (ValueOfLine(line).empty())
                LanguageLines.Add(KeyOfLine(line) + "=" + KeyOfLine(line));
            else
                LanguageLines.Add(line);
        }
    }

    std::string Translate(const std::string& text, bool keepAmpersand) {
        if (text.empty())
            return {};
        std::string key = text;
        if (text[0] != '~') {
            if (StripAmpersand(text).empty())
                return text;
            int found = -1;
            // The first entry with the same text wins, so keys sharing a value are told apart by
            // their order here.
            for (int i = 0; i < UsedKeys.Count() && found < 0; ++i)
                if (StripAmpersand(ValueOfLine(UsedKeys[i])) == StripAmpersand(text))
                    found = i;
            if (found < 0)
                return text;
            key = KeyOfLine(UsedKeys[found]);
        }
        const std::string k = UpperCaseGerman(key);
        bool used = false;
        for (int i = 0; i < UsedKeys.Count() && !used; ++i)
            used = UpperCaseGerman(KeyOfLine(UsedKeys[i])) == k;
        for (int i = 0; i < LanguageLines.Count(); ++i) {
            if (UpperCaseGerman(KeyOfLine(LanguageLines[i])) != k)
                continue;
            const std::string line = LanguageLines[i];
            if (!used)
                UsedKeys.Add(line);
            const std::string v = ValueOfLine(line);
            return v.empty() || keepAmpersand ? v : StripAmpersand(v);
        }
        // An unknown key is recorded without a value and returned in upper case: "~a" gives "~A"
        // and the entry "~A=".
        if (!used)
            UsedKeys.Add(k + "=");
        return k;
    }

    void Commit() {
        for (int i = 0; i < UsedKeys.Count(); ++i)
            for (int j = 0; j < LanguageLines.Count(); ++j)
                if (KeyOfLine(LanguageLines[j]) == KeyOfLine(UsedKeys[i])) {
                    // Keys must match in exact case here, unlike in Translate: an entry "~ok" is
                    // not replaced by a line "~OK".
                    UsedKeys.Put(i, LanguageLines[j]);
                    break;
                }
        UsedKeys.Sort();
    }

    std::string LookupValue(const std::string& key) {
        const std::string k = UpperCaseGerman(TrimmedCopy(key));
        for (int i = 0; i < LanguageLines.Count(); ++i)
            if (UpperCaseGerman(KeyOfLine(LanguageLines[i])) == k)
                return ValueOfLine(LanguageLines[i]);
        return "Not found!";
    }
};
