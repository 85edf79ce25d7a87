/*
 * Builds the lines of the DIF export and writes export files through a buffer. A record's date and
 * texts pass through TExportFields, ExportDate and ExportText into ExportLine, and the finished
 * line goes to TExportFile. The file is committed in Close alone; when an exception skips Close,
 * the destructor writes what is buffered and calls KeepIfNew instead. File errors leave as
 * EInOutError with the file's name in front.
 */
#include "Export.h"

#include "CodePage.h"
#include "IcsExport.h"
#include "SysUtils.h"
#include "Table.h"

#include <ctime>

namespace {

constexpr size_t kWriteBuffer = 1 << 20;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters from..to (1-based, inclusive) of text, as far as it has them.
std::string chars(const std::string& text, size_t from, size_t to) {
    // Without this the length below would wrap around: size 5 and from 7 give 5 - 7 + 1.
    if (from > text.size())
        return {};
    return text.substr(from - 1, std::min(to, text.size()) - from + 1);
}

// Positions count from 0 here, unlike in chars; a position past the end counts as no digit.
bool digitsAt(const std::string& d, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
        if (i >= d.size() || !isDigit(d[i]))
            return false;
    return true;
}

// "dd.mm.yyyy hh:mm" or "dd.mm.yyyy hh:mm:ss", the form of the readers' timestamp fields.
bool isTimestamp(const std::string& d) {
    // Each digitsAt proves the characters before the next separator exist, so d[2] and d[5] are at
    // worst the string's closing NUL.
    const bool date =
        digitsAt(d, 0, 2) && d[2] == '.' && digitsAt(d, 3, 2) && d[5] == '.' && digitsAt(d, 6, 4);
    if (!date || d.size() < 16 || d[10] != ' ')
        return false;
    const bool hoursMinutes = digitsAt(d, 11, 2) && d[13] == ':' && digitsAt(d, 14, 2);
    if (!hoursMinutes)
        return false;
    return d.size() == 16 || (d.size() == 19 && d[16] == ':' && digitsAt(d, 17, 2));
}

// "05.01.03": two digits after the second separator and nothing more.
bool hasTwoDigitYear(const std::string& d) {
    // The separator test keeps out eight digits in a row, such as "20030105".
    return d.size() == 8 && isDigit(d[6]) && isDigit(d[7]) && !isDigit(d[5]);
}

} // namespace

std::string ExportDate(const std::string& dateText) {
    const std::string& d = dateText;
    // The separators of the input are replaced by points, whatever they were. "05.01.29" gives
    // 05.01.2029, "05.01.30" gives 05.01.1930, and a timestamp loses its time. An empty text gives
    // "..19", which IcsDate later rejects by its length.
    std::string out = chars(d, 1, 2) + "." + chars(d, 4, 5) + ".";
    if (d.size() == 10 || isTimestamp(d))
        out += chars(d, 7, 10);
    else if (hasTwoDigitYear(d))
        out += (d[6] < '3' ? "20" : "19") + chars(d, 7, 8);
    else
        out += "19" + chars(d, 7, 8);
    return out;
}

std::string ConvertToOem(const std::string& text) {
    return AnsiToOem(text);
}

std::string ExportText(const std::string& first, const std::string* second, bool ansi) {
    std::string text = ansi ? first : ConvertToOem(first);
    // A null second adds nothing, but an empty one still adds the blank.
    if (second) {
        text += ' ';
        text += ansi ? *second : ConvertToOem(*second);
    }
    return text;
}

std::string ExportLine(const std::string& dateText, bool yearly, const std::string& text) {
    std::string line;
    // 16 covers the 11 fixed characters and the two that a two-digit year gains.
    line.reserve(dateText.size() + text.size() + 16);
    line += '"';
    line += ExportDate(dateText);
    line += yearly ? "\",\"J\",\"" : "\",\"\",\"";
    line += text;
    line += "\"\r\n";
    return line;
}

// Looks for the point after the last slash only, so "/a.b/list" becomes "/a.b/list.dif", while
// "list.old.txt" becomes "list.dif".
FilePath ExportFileName(const FilePath& chosen, const std::string& extension) {
    const std::string& path = chosen.Bytes();
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find('.', nameStart);
    if (dot == std::string::npos)
        return chosen + ("." + extension);
    return FilePath(path.substr(0, dot + 1) + extension);
}

FilePath DifFileName(const FilePath& chosen) {
    return ExportFileName(chosen, "dif");
}

const char* ExportExtension(TExportFormat format) {
    return format == TExportFormat::Ics ? "ics" : "dif";
}

TExportFile::TExportFile(const FilePath& fileName) : fileName_(fileName) {
    try {
        file_ = std::make_unique<TReplacement>(fileName);
    } catch (const EFileError& e) {
        fail(e);
    }
    buffer_.reserve(kWriteBuffer);
}

// After Close there is no file left and nothing happens. Otherwise a write error is swallowed,
// since a destructor must not throw, least of all while another exception is under way.
TExportFile::~TExportFile() {
    if (!file_)
        return;
    // A failed export: the lines made so far count as written, as with an unbuffered file.
    try {
        if (!buffer_.empty())
            file_->Write(buffer_);
    } catch (const EFileError&) {
    }
    file_->KeepIfNew();
}

// Bytes reach the file once 1 MiB has gathered, so a full disk may show only in a later Write or
// in Close.
void TExportFile::Write(const std::string& bytes) {
    if (!file_)
        throw EInOutError("The export file " + ShowPath(fileName_) + " is closed.");
    buffer_ += bytes;
    if (buffer_.size() >= kWriteBuffer)
        flush();
}

void TExportFile::flush() {
    try {
        file_->Write(buffer_);
    } catch (const EFileError& e) {
        // Emptied before the throw, or the destructor would write the same bytes a second time.
        buffer_.clear();
        fail(e);
    }
    buffer_.clear();
}

void TExportFile::Close() {
    if (!file_)
        return;
    flush();
    // Taken out of the member first: if Commit fails, the destructor finds no file and does not
    // touch it again. A failed flush above leaves the member set, so that case ends in the
    // destructor's KeepIfNew.
    std::unique_ptr<TReplacement> file = std::move(file_);
    try {
        file->Commit();
    } catch (const EFileError& e) {
        fail(e);
    }
}

void TExportFile::fail(const EFileError& error) const {
    throw EInOutError(ShowPath(fileName_) + "\n" + error.Message());
}

namespace {

const TExportOptions& checked(const TExportOptions& options) {
    if (options.Columns.size() < 2 || options.Columns.size() > 3)
        throw Exception("An export needs a date column and one or two text columns.");
    return options;
}

} // namespace

// checked runs before Columns[0] is read, and the other two initializers rely on it; Date must
// therefore stay the member initialized first.
TExportFields::TExportFields(TTable& table, const TExportOptions& options)
    : Date(table.FieldByName(checked(options).Columns[0])),
      Text(table.FieldByName(options.Columns[1])),
      Second(options.Columns.size() == 3 ? &table.FieldByName(options.Columns[2]) : nullptr) {}

std::string TExportFields::JoinedText(bool ansi) const {
    if (!Second)
        return ExportText(Text.AsString(), nullptr, ansi);
    // Kept in a local because ExportText gets its address.
    const std::string second = Second->AsString();
    return ExportText(Text.AsString(), &second, ansi);
}

TExportCounts ExportTable(TTable& table, const TExportOptions& options, const FilePath& fileName) {
    checked(options);
    if (options.Format == TExportFormat::Ics)
        return ExportIcs(table, options, fileName, IcsStamp(std::time(nullptr)));
    table.First();
    // The fields are looked up before the file is opened, so an unknown column leaves an existing
    // file alone.
    const TExportFields fields(table, options);
    TExportFile out(fileName);
    TExportCounts counts;
    while (!table.Eof()) {
        out.Write(
            ExportLine(fields.Date.AsString(), options.Yearly, fields.JoinedText(options.Ansi)));
        ++counts.Exported;
        table.Next();
    }
    out.Close();
    counts.DeletedSkipped = table.DeletedSkipped();
    return counts;
}
