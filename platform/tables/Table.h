#pragma once
// Table access for the converter, our stand-in for the BDE table component: a read-only,
// forward-only view of a dBASE (".dbf") or Paradox (".db") table. The table type follows the
// file's extension, compared without regard to case.
//
// Text forms (TField::AsString), the same for both formats. Texts and field names are UTF-8,
// decoded once from the table's code page (TTable::CodePage when set; else dBASE: a ".cpg" file
// beside the table, else the language-driver byte, else none: CP1252; Paradox: the code page in
// the header, 437 for Paradox 3); AnsiString gives the texts in CP1252 instead, "?" for what it
// lacks. An empty value always gives an empty text.
//   text (dBASE C, V;             as stored; leading blanks kept; the blanks dBASE pads C fields
//     Paradox A)                  with dropped; a NUL ends the text
//   memo (dBASE M;                the whole memo text (up to 64 MiB)
//     Paradox M, F)
//   date (dBASE D; Paradox D)     "dd.mm.yyyy", always with a four-digit year, whatever the locale
//   time (Paradox T)              "hh:mm:ss"
//   timestamp (Visual FoxPro T;   "dd.mm.yyyy hh:mm:ss"
//     dBASE 7 @; Paradox @)
//   integer (dBASE I, +;          decimal digits, "-" for negatives: "-42"
//     Paradox S, I, +)
//   number (dBASE N, F, O,        decimal with "." as point, no grouping, no trailing zeros in
//     Visual FoxPro B, Y;         the fraction: "12.5", "-0.25", "3"; binary floating-point
//     Paradox N, $, #)            values as the shortest decimal that reads back the same, in
//                                 plain notation from 1e-6 to below 1e15 ("1.5e+20" outside)
//   logical (dBASE L; Paradox L)  "True" or "False"
//   binary (dBASE IV/5 B memo,    the raw bytes, not converted
//     Visual FoxPro Q, W;
//     Paradox B, Y)
//   OLE and pictures (dBASE G,    empty
//     P; Paradox O, G)
// A dBASE number field holding text that is no number gives that text with its blanks trimmed;
// a dBASE number field filled with "*" (too wide for its field) is empty. Dates and times that
// cannot be (month 13, year 0, a day count before 01.01.0001) give an empty text. At Eof the last
// record stays current.
#include "FieldBytes.h"
#include "SysUtils.h"
#include "TableTypes.h"
#include "TextRecoder.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TStringList;
class TTable;
class TTableReader;

// One column of an open table; its value is that of the table's current record.
class TField {
public:
    TField(TTableReader& reader, int index, std::string name, TFieldType type, int size);
    const std::string& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }
    int Index() const { return index_; }
    // The value of the current record as UTF-8 text, in the form described above.
    std::string AsString() const;
    // The same with its texts in CP1252.
    std::string AnsiString() const;
    // The same texts without a new string: a view into the current record's bytes where they are
    // the text as they stand, else into scratch (its storage reused). Valid until the table
    // moves or scratch changes.
    std::string_view View(std::string& scratch) const {
        if (direct_.Direct() && *record_)
            return direct_.Of(*record_, scratch);
        return madeView(scratch, TTextForm::Unicode);
    }
    std::string_view AnsiView(std::string& scratch) const {
        if (ansiDirect_.Direct() && *record_)
            return ansiDirect_.Of(*record_, scratch);
        return madeView(scratch, TTextForm::Ansi);
    }

private:
    friend class TTable;
    std::string_view madeView(std::string& scratch, TTextForm form) const;

    TTableReader* reader_;
    // Text fields that need no conversion, and dBASE dates, are read from the current record
    // directly.
    TDirectText direct_;
    TDirectText ansiDirect_;
    const char* const* record_ = nullptr;
    int index_;
    std::string name_;
    TFieldType type_;
    int size_;
};

class TTable {
public:
    TTable();
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    // The table's folder; a TableName without folder is looked up there. Ignored when TableName
    // is a full path.
    FilePath DatabaseName;
    // The table file: a bare name (looked up in DatabaseName) or a path. A name without
    // extension finds "<name>.db", then "<name>.dbf".
    FilePath TableName;
    // The readers never write; the flag only records the caller's intent.
    bool ReadOnly = false;
    // The code page of the table's texts as iconv names it ("CP866"); empty: as the table says.
    std::string CodePage;
    // A damaged table gives its intact records instead of being refused (LostRecords says how
    // many it lacks).
    bool Salvage = false;

    // Opens the table and moves to its first record. Throws EDatabaseError when the file is not
    // a readable table (the message names the reason and the file); the table then stays closed.
    void Open();
    // Frees the fields; FieldByName references die here.
    void Close();
    void SetActive(bool active);
    bool Active() const { return reader_ != nullptr; }

    // Clears the list and fills it with the field names (UTF-8) in the table's field order; a
    // closed table has no fields, the list is then left empty.
    void GetFieldNames(TStringList& list) const;
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index);
    // The field of that name (UTF-8): the one field spelt exactly so, else the one field whose
    // name differs only in case; nullptr when there is none or more than one. Where no field is
    // called so, "@N" names the N-th field (from 1) and "NAME#K" the K-th of the fields NAME
    // gives, so that each of two fields of one name can be named.
    TField* FindField(const std::string& name);
    // How many fields FindField would choose from (0: unknown, 1: found, more: ambiguous).
    int MatchingFields(const std::string& name) const;
    // Throws EDatabaseError "Field 'X' not found" (or "... is ambiguous") with the list of the
    // table's fields when FindField finds none.
    TField& FieldByName(const std::string& name);
    // The name that gives exactly this field: its own, or "NAME#K" where more fields answer to
    // it (empty for an index out of range).
    std::string FieldReference(int index) const;
    // "A, B, C": the field names for a message.
    std::string FieldList() const;
    // The code page the texts are decoded from (iconv name), empty for CP1252 or while closed.
    std::string TextCodePage() const;
    // Why the code page the table names is not followed (English), empty when it is.
    std::string CodePageWarning() const;
    // Whether the table names no code page but its texts look like a DOS program's (bytes
    // code page 1252 leaves undefined): a hint to read it in code page 850.
    bool MayBeDos() const;
    // Characters of CP1252 texts (AnsiString, AnsiView) that became "?" since Open.
    long long AnsiReplaced() const;
    // Records of a damaged table a salvaging read could not give (known at Open, or once Eof
    // is reached), and the number (from 1) of the first of them.
    long long LostRecords() const;
    long long FirstLostRecord() const;
    // Memo values a salvaging read could not give (the memo file missing or cut short), and the
    // number of the first record with one.
    long long LostMemos() const;
    long long FirstLostMemo() const;

    // Record navigation in table order; deleted dBASE records are skipped. Eof becomes true at
    // once for an empty table and after Next on the last record (which then stays current).
    // First and Next throw EDatabaseError on a closed table or a damaged file.
    void First();
    void Next();
    bool Eof() const { return eof_; }
    // Deleted dBASE records passed over since the last First (0 while closed).
    long long DeletedSkipped() const;
    // The records the table's header counts, deleted ones included (0 while closed).
    long long RecordCount() const;

    // The file the table was opened from (empty while closed).
    const FilePath& FileName() const { return fileName_; }

private:
    std::vector<TField*> matches(const std::string& name) const;
    void checkActive() const;
    [[noreturn]] void rethrowWithFile(const EDatabaseError& e) const;

    std::unique_ptr<TTableReader> reader_;
    std::vector<std::unique_ptr<TField>> fields_;
    // The reader's current record, taken after every move.
    const char* record_ = nullptr;
    FilePath fileName_;
    bool eof_ = true;
};
