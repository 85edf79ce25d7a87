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

// The entries in the PO file's order (Key, HasEquals and Value; Line counts the entries).
std::vector<TLngEntry> ReadPo(const std::string& text);
