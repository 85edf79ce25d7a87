#pragma once
// What TTable and the format readers both speak of: a table's errors and its field types. Kept
// apart from Table.h so that the readers need not include the table that opens them.
#include "SysUtils.h"

// A table could not be opened or read, or a field does not exist.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The table's file is damaged (cut short, counts that do not fit): a salvaging read
// (TTable::Salvage) may still give its intact records.
class EDamagedTable : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

enum class TFieldType {
    ftUnknown,
    ftString,
    ftMemo,
    ftFmtMemo,
    ftBlob,
    ftBytes,
    ftGraphic,
    ftSmallint,
    ftInteger,
    ftAutoInc,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
};
