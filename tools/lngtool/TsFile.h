#pragma once
// Language files as Qt Linguist TS files: one context named after the file, each line a
// message whose disambiguating comment is the key, source the text to translate (the reference
// language's, else the key), translation the value ("unfinished" while untranslated).
#include "LngEntries.h"

#include <QString>
#include <QXmlStreamWriter>

#include <stdexcept>
#include <string>
#include <vector>

class ETsFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string WriteTs(const std::vector<TLngEntry>& entries, const std::string& fileName,
                    const std::string& language, const std::string& referenceLanguage);

// The entries in the file's order (Key, HasEquals and Value; Line counts the entries).
// WriteTs an entry at a time onto a device, for files too large to build the TS in memory.
class TTsWriter {
public:
    // Writes the head.
    TTsWriter(QIODevice* device, const std::string& fileName, const std::string& language,
              const std::string& referenceLanguage);
    void Add(const TLngEntryView& entry);
    // Writes the end.
    void Finish();

private:
    QXmlStreamWriter xml_;
    QString fileName_;
};

std::vector<TLngEntry> ReadTs(const std::string& text);
// ReadTs for large files, streamed from device (sizeHint: its size, or 0).
TLngEntryTable ReadTsTable(QIODevice* device, size_t sizeHint);
TLngEntryTable ReadTsTable(const std::string& text);
