#pragma once
// Reader of dBASE tables: dBASE III, IV, 5 and 7 (level 7 headers), FoxPro 2 and Visual FoxPro.
// Records stream through a buffer of large blocks read with pread; memo texts are read from the
// memo file on demand.
#include "TableReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDbfMemo;
class TTextRecoder;

class TDbfReader : public TTableReader {
public:
    // Checks the header against the file's size; throws EDatabaseError when the file is not a
    // readable dBASE table. siblings finds the memo file (".dbt"/".fpt") and a ".cpg" file;
    // options.CodePage, when given, is the texts' code page whatever the table says.
    TDbfReader(std::unique_ptr<TByteSource> table, const TSiblingOpener& siblings,
               const TReadOptions& options = {});
    ~TDbfReader() override;

    const std::vector<TFieldDef>& FieldDefs() const override { return defs_; }
    bool First() override;
    bool Next() override;
    void FieldText(int field, std::string& out, TTextForm form = TTextForm::Unicode) override;
    std::uint64_t RecordCount() const override { return recordCount_; }
    TDirectText DirectText(int field, TTextForm form) const override;
    std::uint64_t AnsiReplaced() const override;
    std::uint64_t LostRecords() const override { return lost_; }
    std::uint64_t FirstLostRecord() const override { return firstLost_; }
    std::uint64_t LostMemos() const override { return lostMemos_; }
    std::string CodePageWarning() const override { return codePageWarning_; }
    bool MayBeDos() const override { return dosBytes_; }
    std::uint64_t FirstLostMemo() const override { return firstLostMemo_; }
    const char* RecordBytes() const override { return record_; }
    std::uint64_t DeletedSkipped() const override { return deletedSkipped_; }

    // The iconv name of the code page the texts are converted from; empty for none.
    std::string CodePage() const override;

    // How a field's bytes are read (public for the type table of the source file).
    enum class Kind {
        Text,
        VarText,
        Date,
        Decimal,
        Logical,
        Memo,
        BinaryMemo,
        IntegerLE,
        IntegerBE,
        DoubleLE,
        DoubleBE,
        Currency,
        DateTimeVfp,
        TimestampBE,
        VarBytes,
        Empty,
    };

private:
    struct Field {
        Kind kind = Kind::Empty;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        int nullBit = -1;
        int varBit = -1;
    };

    void readHeader(const TSiblingOpener& siblings, const TReadOptions& options);
    void openMemo(const TSiblingOpener& siblings, const FilePath& table);
    // Refuses (or, salvaging, counts) memo values of live records that the memo file cannot give.
    // memoFile is the memo file's name (the one expected where there is none).
    void checkMemos(const FilePath& memoFile);
    // The block a memo field of a record refers to; false when the field holds no block number.
    static bool memoBlock(const Field& f, const char* p, std::uint64_t& block);
    void chooseCodePage(const TSiblingOpener& siblings, unsigned char languageDriver,
                        const std::string& forced);
    void lookForDosBytes();
    bool seekLive(std::uint64_t from);
    // The record at index when it lies in the buffer, else nullptr.
    const char* buffered(std::uint64_t index) const {
        if (index < bufferFirst_ || index - bufferFirst_ >= bufferCount_)
            return nullptr;
        return buffer_.data() + (index - bufferFirst_) * recordLength_;
    }
    [[noreturn, gnu::cold]] static void cutShort();
    const char* recordAt(std::uint64_t index);
    bool flag(int bit) const;
    // text is the recoder of a text memo, nullptr for a binary one.
    void memoText(const Field& f, const char* p, TTextRecoder* text, std::string& out);

    std::unique_ptr<TByteSource> file_;
    std::unique_ptr<TDbfMemo> memo_;
    bool salvage_ = false;
    std::uint64_t lost_ = 0;
    std::uint64_t firstLost_ = 0;
    std::uint64_t lostMemos_ = 0;
    // Set at Open: what the code-page mark says that cannot be followed; whether the table has
    // no mark at all, and whether its first texts look like a DOS code page.
    std::string codePageWarning_;
    bool unmarked_ = false;
    bool dosBytes_ = false;
    std::uint64_t firstLostMemo_ = 0;
    std::unique_ptr<TTextRecoder> recoder_; // to UTF-8
    std::unique_ptr<TTextRecoder> ansi_;    // to CP1252
    TTextRecoder& recoder(TTextForm form) { return form == TTextForm::Ansi ? *ansi_ : *recoder_; }
    std::vector<TFieldDef> defs_;
    std::vector<Field> fields_;
    unsigned char version_ = 0;
    bool visualFoxPro_ = false;
    bool level7_ = false;
    std::uint32_t headerLength_ = 0;
    std::uint32_t recordLength_ = 0;
    std::uint64_t recordCount_ = 0;
    std::int64_t nullFlagsOffset_ = -1;
    std::uint32_t nullFlagsLength_ = 0;

    // Records [bufferFirst_, bufferFirst_ + bufferCount_) lie in buffer_.
    std::vector<char> buffer_;
    std::uint64_t bufferFirst_ = 0;
    std::uint64_t bufferCount_ = 0;
    std::uint64_t chunkRecords_ = 1;
    // The current record, kept in held_ when the buffer moves on past it.
    std::vector<char> held_;
    const char* record_ = nullptr;
    std::uint64_t current_ = 0;
    // Records before this index were looked at once since First; each deletion counts once.
    std::uint64_t scanned_ = 0;
    std::uint64_t deletedSkipped_ = 0;
    std::string scratch_;
};
