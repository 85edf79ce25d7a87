#include "Table.h"

#include "StringList.h"
#include "TableFiles.h"
#include "TableReader.h"

TField::TField(TTableReader& reader, int index, std::string name, TFieldType type, int size)
    : reader_(&reader), index_(index), name_(std::move(name)), type_(type), size_(size) {}

std::string TField::AsString() const {
    std::string text;
    reader_->FieldText(index_, text);
    return text;
}

std::string_view TField::madeView(std::string& scratch) const {
    reader_->FieldText(index_, scratch);
    return scratch;
}

TTable::TTable() = default;
TTable::~TTable() = default;

void TTable::Open() {
    if (Active())
        return;
    const FilePath path = ResolveTablePath(DatabaseName, TableName);
    std::unique_ptr<TTableReader> reader;
    try {
        if (path.empty())
            throw EDatabaseError("No table name given.");
        reader = OpenTableFile(path);
        const auto& defs = reader->FieldDefs();
        fields_.reserve(defs.size());
        for (size_t i = 0; i < defs.size(); ++i) {
            fields_.push_back(std::make_unique<TField>(*reader, static_cast<int>(i), defs[i].Name,
                                                       defs[i].DataType, defs[i].Size));
            fields_.back()->direct_ = reader->DirectText(static_cast<int>(i));
            fields_.back()->record_ = &record_;
        }
        eof_ = !reader->First();
        record_ = reader->RecordBytes();
    } catch (const EDatabaseError& e) {
        fields_.clear();
        record_ = nullptr;
        eof_ = true;
        throw EDatabaseError(e.Message() + "\nFile: " + ShowPath(path));
    }
    reader_ = std::move(reader);
    fileName_ = path;
}

void TTable::Close() {
    fields_.clear();
    record_ = nullptr;
    reader_.reset();
    fileName_ = FilePath();
    eof_ = true;
}

void TTable::SetActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

void TTable::GetFieldNames(TStringList& list) const {
    list.Clear();
    for (const auto& f : fields_)
        list.Add(f->FieldName());
}

TField& TTable::Fields(int index) {
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError("Field index out of range (" + std::to_string(index) + ")");
    return *fields_[static_cast<size_t>(index)];
}

TField* TTable::FindField(const std::string& name) {
    // Names are mostly asked for as the table spells them: that costs a plain comparison.
    for (const auto& f : fields_)
        if (f->FieldName() == name)
            return f.get();
    for (const auto& f : fields_)
        if (AnsiCompareText(f->FieldName(), name) == 0)
            return f.get();
    return nullptr;
}

TField& TTable::FieldByName(const std::string& name) {
    if (TField* f = FindField(name))
        return *f;
    throw EDatabaseError("Field '" + name + "' not found");
}

void TTable::checkActive() const {
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TTable::rethrowWithFile(const EDatabaseError& e) const {
    throw EDatabaseError(e.Message() + "\nFile: " + ShowPath(fileName_));
}

void TTable::First() {
    checkActive();
    try {
        eof_ = !reader_->First();
        record_ = reader_->RecordBytes();
    } catch (const EDatabaseError& e) {
        eof_ = true;
        record_ = reader_->RecordBytes();
        rethrowWithFile(e);
    }
}

long long TTable::DeletedSkipped() const {
    return reader_ ? static_cast<long long>(reader_->DeletedSkipped()) : 0;
}

long long TTable::RecordCount() const {
    return reader_ ? static_cast<long long>(reader_->RecordCount()) : 0;
}

void TTable::Next() {
    checkActive();
    if (eof_)
        return;
    try {
        eof_ = !reader_->Next();
        record_ = reader_->RecordBytes();
    } catch (const EDatabaseError& e) {
        eof_ = true;
        record_ = reader_->RecordBytes();
        rethrowWithFile(e);
    }
}
