#pragma once
// One rule for every import (PO and TS) over the language file it replaces: a text that is no
// final translation (empty, only its key, fuzzy or unfinished) never replaces a translation the
// file holds; a retired entry (obsolete, vanished) writes no line, and a line of the file it
// would drop is named or kept; a key twice is refused unless our own export marked it so.
#include "LngEntries.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// "FILE: entry N (key "K"): ", the beginning of a message about an entry.
std::string EntryWhere(const std::string& file, const TLngEntry& entry);
std::string EntryWhere(const std::string& file, int line, std::string_view key);

struct TLngImport {
    std::string Report; // what the translator should hear (standard error), or empty
    std::string Errors; // refusals, each naming its entry; then nothing is to be written
};

struct TLngImportOptions {
    std::string File;         // the imported file's name, for messages
    std::string Out;          // the replaced file's name, for messages
    bool Po = true;           // "fuzzy" (PO) or "unfinished" (TS) in messages
    bool KeepRetired = false; // a retired entry keeps the replaced file's line of its key
};

// earlier: the lines (UTF-8) of the file the import replaces; none when there is none.
// write: each line (UTF-8) of the new file in order, with the entry it came from (an index of
// entries); what is handed over is valid during the call only.
TLngImport ApplyImportRule(const TLngEntryTable& entries, const TLngLinesView& earlier,
                           const TLngImportOptions& options,
                           const std::function<void(size_t, std::string_view)>& write);
