#pragma once
// The seam between TTable and the format readers: a forward-only cursor over the records of one
// table, giving each field of the current record as text.
#include "FieldBytes.h"
#include "TableTypes.h"
#include "TextRecoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TByteSource;

// Longest memo or BLOb value handed on; the rest of a longer one is dropped, so that a corrupt
// length cannot claim unbounded memory.
constexpr std::uint32_t kMaxMemoBytes = 64u << 20;

struct TFieldDef {
    std::string Name; // UTF-8, decoded from the table's code page
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0; // bytes of the field in the record
};

// How a table is read.
struct TReadOptions {
    // The code page of the texts as iconv names it; empty: as the table says.
    std::string CodePage = {};
    // A damaged table gives its intact records (and says how many were lost) instead of being
    // refused.
    bool Salvage = false;
    // The table's file, to name the files beside it in messages (empty: named by extension).
    FilePath Table = {};
};

// Opens a file beside the table by its extension (".dbt", ".MB", ...; found without regard to
// case); nullptr when there is none.
using TSiblingOpener = std::function<std::unique_ptr<TByteSource>(const std::string& extension)>;

class TTableReader {
public:
    virtual ~TTableReader();
    // The visible fields in the table's field order.
    virtual const std::vector<TFieldDef>& FieldDefs() const = 0;
    // Moves to the first record; false when the table has none.
    virtual bool First() = 0;
    // Moves to the next record; false (and the last record stays current) when there is none.
    virtual bool Next() = 0;
    // Replaces out by the text form of a field of the current record (see Table.h), its texts
    // in the form asked for.
    virtual void FieldText(int field, std::string& out, TTextForm form = TTextForm::Unicode) = 0;
    // Where the field's text (in that form) lies in RecordBytes() as it is, or Direct false when
    // it must be made by FieldText.
    virtual TDirectText DirectText(int, TTextForm) const { return {}; }
    // Characters of texts given in CP1252 that became "?" since the table was opened.
    virtual std::uint64_t AnsiReplaced() const { return 0; }
    // Records a salvaging read could not give (the header counts them, the file lacks them),
    // and the number (from 1, deleted records counted) of the first of them.
    virtual std::uint64_t LostRecords() const { return 0; }
    virtual std::uint64_t FirstLostRecord() const { return 0; }
    // Memo values of live records that a salvaging read could not give (their memo file is
    // missing or cut short), and the number of the first record with one.
    virtual std::uint64_t LostMemos() const { return 0; }
    virtual std::uint64_t FirstLostMemo() const { return 0; }
    // Why the code page the table names is not followed (an unknown ".cpg" text or
    // language-driver byte), in English; empty when it is.
    virtual std::string CodePageWarning() const { return {}; }
    // Whether the table names no code page and its texts hold bytes code page 1252 leaves
    // undefined, as those of DOS programs do (a hint to try code page 850).
    virtual bool MayBeDos() const { return false; }
    // The iconv name of the code page the texts are decoded from; empty for none (CP1252).
    virtual std::string CodePage() const { return {}; }
    // The current record's bytes (nullptr before the first record); they stay where they are
    // until the cursor moves.
    virtual const char* RecordBytes() const { return nullptr; }
    // Deleted records passed over since the last First (only dBASE marks records deleted).
    virtual std::uint64_t DeletedSkipped() const { return 0; }
    // The records the header counts, deleted ones included.
    virtual std::uint64_t RecordCount() const = 0;
};
