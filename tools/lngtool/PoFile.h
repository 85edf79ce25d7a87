#pragma once
// Language files as gettext PO files (UTF-8): msgctxt is the key, msgid the text to translate
// (the reference language's, else the key), msgstr the value. Untranslated entries have an
// empty msgstr; a value that is only its key is kept and marked fuzzy.
#include "LngEntries.h"

#include <stdexcept>
#include <string>
#include <vector>

// A PO file that cannot be read as one of ours; the message names the PO line.
class EPoFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string WritePo(const std::vector<TLngEntry>& entries, const std::string& fileName,
                    const std::string& language, const std::string& referenceLanguage);
// A template (POT) to merge translations against: the sources as msgid, every msgstr empty.
std::string WritePot(const std::vector<TLngEntry>& entries, const std::string& fileName,
                     const std::string& referenceLanguage);

// WritePo and WritePot a piece at a time, for files too large to build the PO in memory: the
// header, then each entry appended.
std::string PoHeader(const std::string& fileName, const std::string& language,
                     const std::string& referenceLanguage, bool asTemplate);
void AppendPoEntry(std::string& out, const TLngEntryView& entry, const std::string& fileName,
                   bool asTemplate);

// The PO file's bytes as UTF-8: a byte order mark skipped, a declared charset converted.
std::string PoText(const std::string& bytes);

// The entries in the PO file's order (Key, HasEquals and Value; Line counts the entries).
// Retired entries are skipped wherever they stand; lconvert's "context|key" form is read;
// plural entries and entries without a key are refused, each named.
std::vector<TLngEntry> ReadPo(const std::string& bytes);
// ReadPo for large files: the bytes are decoded where they stand and become the table's texts.
TLngEntryTable ReadPoTable(std::string bytes);
