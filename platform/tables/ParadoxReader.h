#pragma once
// Reader of Paradox tables (versions 3 to 7): records in the order of the data-block chain, one
// block in memory at a time; memo and BLOb values from the ".MB" file on demand.
#include "TableReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TParadoxBlob;
class TTextRecoder;

class TParadoxReader : public TTableReader {
public:
    // Checks the header against the file's size; throws EDatabaseError when the file is not a
    // readable Paradox table (also when it is encrypted). siblings finds the ".MB" file.
    // codePage (an iconv name), when given, is the texts' code page whatever the header says.
    TParadoxReader(std::unique_ptr<TByteSource> table, const TSiblingOpener& siblings,
                   const TReadOptions& options = {});
    ~TParadoxReader() override;

    const std::vector<TFieldDef>& FieldDefs() const override { return defs_; }
    bool First() override;
    bool Next() override;
    void FieldText(int field, std::string& out, TTextForm form = TTextForm::Unicode) override;
    std::uint64_t RecordCount() const override { return recordCount_; }
    TDirectText DirectText(int field, TTextForm form) const override;
    std::uint64_t AnsiReplaced() const override;
    std::uint64_t LostRecords() const override { return lost_; }
    std::uint64_t FirstLostRecord() const override { return firstLost_; }
    const char* RecordBytes() const override;

    // The iconv name of the code page the texts are converted from; empty for none.
    std::string CodePage() const override;
    // The file format: 30, 35, 40, 50 or 70 (Paradox 3.0, 3.5, 4, 5, 7 and later).
    int Version() const { return version_; }

private:
    struct Field {
        unsigned char type = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        int decimals = 0;
    };

    void readHeader(const TSiblingOpener& siblings, const std::string& forcedCodePage);
    std::uint16_t scrambleKey(std::uint32_t checksum);
    void checkPassword();
    bool advance();
    bool advanceChecked();
    bool loadBlock(std::uint32_t number);
    // text is the recoder of a text BLOb, nullptr for a binary one.
    void blobText(const Field& f, const unsigned char* p, TTextRecoder* text, std::string& out);

    std::unique_ptr<TByteSource> file_;
    std::unique_ptr<TParadoxBlob> blob_;
    bool salvage_ = false;
    std::uint64_t lost_ = 0;
    std::uint64_t firstLost_ = 0;
    std::unique_ptr<TTextRecoder> recoder_; // to UTF-8
    std::unique_ptr<TTextRecoder> ansi_;    // to CP1252
    TTextRecoder& recoder(TTextForm form) { return form == TTextForm::Ansi ? *ansi_ : *recoder_; }
    std::vector<TFieldDef> defs_;
    std::vector<Field> fields_;
    int version_ = 0;
    std::uint32_t recordSize_ = 0;
    std::uint32_t headerSize_ = 0;
    std::uint32_t blockSize_ = 0;
    std::optional<std::uint16_t> key_; // the data blocks are scrambled with it
    bool keyFromPassword_ = false;
    std::uint32_t blocksInFile_ = 0;
    std::uint32_t firstBlock_ = 0;
    std::uint64_t recordCount_ = 0;

    std::vector<unsigned char> block_;
    std::vector<unsigned char> held_;
    std::vector<bool> visited_;
    std::uint32_t nextBlock_ = 0;
    std::uint32_t blockRecords_ = 0;
    std::uint32_t inBlock_ = 0;
    std::uint64_t delivered_ = 0;
    const unsigned char* record_ = nullptr;
    std::string scratch_;
};
