#include "Table.h"

#include "StringList.h"
#include "TableFiles.h"
#include "TableReader.h"

#include <QString>

#include <algorithm>
#include <string_view>

TField::TField(TTableReader& reader, int index, std::string name, TFieldType type, int size)
    : reader_(&reader), index_(index), name_(std::move(name)), type_(type), size_(size) {}

std::string TField::AsString() const {
    std::string text;
    reader_->FieldText(index_, text, TTextForm::Unicode);
    return text;
}

std::string TField::AnsiString() const {
    std::string text;
    reader_->FieldText(index_, text, TTextForm::Ansi);
    return text;
}

std::string_view TField::madeView(std::string& scratch, TTextForm form) const {
    reader_->FieldText(index_, scratch, form);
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
        reader = OpenTableFile(path, TReadOptions{CodePage, Salvage});
        const auto& defs = reader->FieldDefs();
        fields_.reserve(defs.size());
        for (size_t i = 0; i < defs.size(); ++i) {
            fields_.push_back(std::make_unique<TField>(*reader, static_cast<int>(i), defs[i].Name,
                                                       defs[i].DataType, defs[i].Size));
            fields_.back()->direct_ = reader->DirectText(static_cast<int>(i), TTextForm::Unicode);
            fields_.back()->ansiDirect_ = reader->DirectText(static_cast<int>(i), TTextForm::Ansi);
            fields_.back()->record_ = &record_;
        }
        eof_ = !reader->First();
        record_ = reader->RecordBytes();
    } catch (const EDatabaseError& e) {
        fields_.clear();
        record_ = nullptr;
        eof_ = true;
        const std::string message = e.Message() + "\nFile: " + ShowPath(path);
        if (dynamic_cast<const EDamagedTable*>(&e))
            throw EDamagedTable(message);
        throw EDatabaseError(message);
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

std::vector<TField*> TTable::matches(const std::string& name) const {
    std::vector<TField*> found;
    // Names are mostly asked for as the table spells them: that costs a plain comparison.
    for (const auto& f : fields_)
        if (f->FieldName() == name)
            found.push_back(f.get());
    if (!found.empty())
        return found;
    const QString wanted = QString::fromUtf8(name);
    for (const auto& f : fields_)
        if (QString::fromUtf8(f->FieldName()).compare(wanted, Qt::CaseInsensitive) == 0)
            found.push_back(f.get());
    if (!found.empty())
        return found;
    // No field is called so: "@3" names the third field, "NAME#2" the second of the fields
    // called NAME (two fields of one name are both reachable).
    const auto number = [](std::string_view digits) {
        if (digits.empty() || digits.size() > 6 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return size_t{0};
        return static_cast<size_t>(std::stoul(std::string(digits)));
    };
    if (name.size() > 1 && name[0] == '@') {
        const size_t n = number(std::string_view(name).substr(1));
        if (n >= 1 && n <= fields_.size())
            found.push_back(fields_[n - 1].get());
        return found;
    }
    const size_t hash = name.rfind('#');
    if (hash != std::string::npos && hash > 0) {
        const size_t k = number(std::string_view(name).substr(hash + 1));
        const std::vector<TField*> same = matches(name.substr(0, hash));
        if (k >= 1 && k <= same.size())
            found.push_back(same[k - 1]);
    }
    return found;
}

std::string TTable::FieldReference(int index) const {
    if (index < 0 || index >= FieldCount())
        return {};
    const TField* field = fields_[static_cast<size_t>(index)].get();
    const std::vector<TField*> same = matches(field->FieldName());
    if (same.size() <= 1)
        return field->FieldName();
    const auto at = std::find(same.begin(), same.end(), field);
    if (at == same.end()) // a name another field also answers to, but differently spelt
        return "@" + std::to_string(index + 1);
    return field->FieldName() + "#" + std::to_string(at - same.begin() + 1);
}

TField* TTable::FindField(const std::string& name) {
    const std::vector<TField*> found = matches(name);
    return found.size() == 1 ? found.front() : nullptr;
}

int TTable::MatchingFields(const std::string& name) const {
    return static_cast<int>(matches(name).size());
}

TField& TTable::FieldByName(const std::string& name) {
    const std::vector<TField*> found = matches(name);
    if (found.size() == 1)
        return *found.front();
    throw EDatabaseError("Field '" + name + (found.empty() ? "' not found" : "' is ambiguous") +
                         " (fields: " + FieldList() + ")");
}

std::string TTable::FieldList() const {
    std::string list;
    for (const auto& f : fields_)
        list += (list.empty() ? "" : ", ") + f->FieldName();
    return list;
}

std::string TTable::TextCodePage() const {
    return reader_ ? reader_->CodePage() : std::string();
}

long long TTable::LostRecords() const {
    return reader_ ? static_cast<long long>(reader_->LostRecords()) : 0;
}

long long TTable::FirstLostRecord() const {
    return reader_ ? static_cast<long long>(reader_->FirstLostRecord()) : 0;
}

std::string TTable::CodePageWarning() const {
    return reader_ ? reader_->CodePageWarning() : std::string();
}

bool TTable::MayBeDos() const {
    return reader_ && reader_->MayBeDos();
}

long long TTable::LostMemos() const {
    return reader_ ? static_cast<long long>(reader_->LostMemos()) : 0;
}

long long TTable::FirstLostMemo() const {
    return reader_ ? static_cast<long long>(reader_->FirstLostMemo()) : 0;
}

long long TTable::AnsiReplaced() const {
    return reader_ ? static_cast<long long>(reader_->AnsiReplaced()) : 0;
}

void TTable::checkActive() const {
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TTable::rethrowWithFile(const EDatabaseError& e) const {
    const std::string message = e.Message() + "\nFile: " + ShowPath(fileName_);
    if (dynamic_cast<const EDamagedTable*>(&e))
        throw EDamagedTable(message);
    throw EDatabaseError(message);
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
