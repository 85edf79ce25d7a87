/*
 * Looks up shipped languages by number in the table generated by the build; both text lookups go
 * through find and turn its null into an empty string.
 */
#include "Languages.h"

#include "LanguageTable.h" // written by the build from lang/languages.txt

#include <algorithm>

std::span<const TLanguageEntry> LanguageTable() {
    return kLanguageTable;
}

namespace {
const TLanguageEntry* find(std::string_view number) {
    const auto it = std::find_if(kLanguageTable.begin(), kLanguageTable.end(),
                                 [&](const TLanguageEntry& e) { return e.Number == number; });
    // Points into the table itself, so the caller must not free it.
    return it == kLanguageTable.end() ? nullptr : &*it;
}
} // namespace

std::string LanguageCodeOfNumber(std::string_view number) {
    const TLanguageEntry* e = find(number);
    return e ? std::string(e->Code) : std::string();
}

std::string LanguageOwnName(std::string_view number) {
    const TLanguageEntry* e = find(number);
    return e ? std::string(e->OwnName) : std::string();
}
