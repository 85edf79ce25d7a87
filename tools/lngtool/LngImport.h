#pragma once
// One rule for every import (PO and TS) over the language file it replaces: a text that is no
// final translation (empty, only its key, fuzzy or unfinished) never replaces a translation the
// file holds; a retired entry (obsolete, vanished) writes no line, and a line of the file it
// would drop is named or kept; a key twice is refused unless our own export marked it so.
#include "LngEntries.h"

#include <string>
#include <vector>

struct TLngImportLine {
    const TLngEntry* Entry; // what the line came from, for messages about it
    std::string Line;       // UTF-8
};

// "FILE: entry N (key "K"): ", the beginning of a message about an entry.
std::string EntryWhere(const std::string& file, const TLngEntry& entry);

struct TLngImport {
    std::vector<TLngImportLine> Lines;
    std::string Report; // what the translator should hear (standard error), or empty
    std::string Errors; // refusals, each naming its entry; then nothing is written
};

struct TLngImportOptions {
    std::string File;         // the imported file's name, for messages
    std::string Out;          // the replaced file's name, for messages
    bool Po = true;           // "fuzzy" (PO) or "unfinished" (TS) in messages
    bool KeepRetired = false; // a retired entry keeps the replaced file's line of its key
};

// earlier: the lines (UTF-8) of the file the import replaces; empty when there is none.
TLngImport ApplyImportRule(const std::vector<TLngEntry>& entries,
                           const std::vector<std::string>& earlier,
                           const TLngImportOptions& options);
