#pragma once
// The export file of the converter: one line per record of a table,
//   "date","flag","text" CR LF
// with nothing escaped; a line break in a text is written as a blank. Shared by the window and the
// command-line export, so that both write the same bytes.
#include "SafeFile.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TField;
class TTable;

// The date field of a line from the text form of a date value: characters 1-2, ".",
// characters 4-5, ".", then characters 7-10 when the text has 10 characters or is a timestamp
// "dd.mm.yyyy hh:mm[:ss]" (all digits, so its date keeps its year); a two-digit year
// ("05.01.03") gets its century by the window 1930-2029; any other text gets "19" and
// characters 7-8. Positions past the end of the text give nothing.
std::string ExportDate(std::string_view dateText);

// The parts of a line, written into a buffer the caller holds, so that an export allocates
// nothing per record. Each Write* returns the end of what it wrote.
// At most this many bytes of a date field.
constexpr size_t kExportDateBytes = 10;
char* WriteExportDate(char* out, std::string_view dateText);
// At most text.size() bytes: the text converted to code page 850 unless ansi, each line break
// (CR LF, CR or LF) one blank. changed, when given, grows by the characters written as another
// one (a look-alike or "?" for what code page 850 lacks).
char* WriteExportText(char* out, std::string_view text, bool ansi, long long* changed = nullptr);
// The most bytes a line of these texts takes.
size_t ExportLineRoom(std::string_view text, const std::string_view* second);
// One line with its CR LF: the date field of dateText, "J" when yearly, and the text field,
// text then (when given) one blank and second, each converted to code page 850 unless ansi.
char* WriteExportLine(char* out, std::string_view dateText, bool yearly, std::string_view text,
                      const std::string_view* second, bool ansi, long long* changed = nullptr);

// The export file's name for a chosen path: in the file-name part (after the last "/"),
// everything after its first "." becomes extension; without a "." there, "." and extension are
// appended.
FilePath ExportFileName(const FilePath& path, const std::string& extension);
// ExportFileName with "dif".
FilePath DifFileName(const FilePath& path);

// The export file, written beside its name and put in place by Close: a file that was there
// keeps its content until the export is complete. Destroyed without Close (a failed export),
// the lines written so far stay only where no file of that name existed. Throws EInOutError
// (with the file and the system's reason) when it cannot be created or written.
class TExportFile {
public:
    explicit TExportFile(const FilePath& fileName);
    // Standard output instead of a file (the bytes go out as they are made; nothing to keep).
    struct StandardOutput {};
    explicit TExportFile(StandardOutput);
    ~TExportFile();
    TExportFile(const TExportFile&) = delete;
    TExportFile& operator=(const TExportFile&) = delete;

    void Write(std::string_view bytes);
    // Room for n more bytes, at the place returned; Wrote(end) then says where they end. The
    // bytes go to the file in blocks of a megabyte or more.
    char* Room(size_t n) {
        return open_ && used_ + n <= capacity_ ? buffer_.get() + used_ : roomAfterFlush(n);
    }
    void Wrote(const char* end) {
        used_ = static_cast<size_t>(end - buffer_.get());
        if (used_ >= kBlockBytes)
            flush();
    }
    void Close();
    // Bytes handed on so far (for the counts of a standard-output export).
    long long Written() const { return written_ + static_cast<long long>(used_); }

private:
    // The buffer is written out when it holds this much.
    static constexpr size_t kBlockBytes = 1 << 20;
    char* roomAfterFlush(size_t n);
    void flush();
    [[noreturn]] void fail(const EFileError& error) const;

    FilePath fileName_;
    std::unique_ptr<TReplacement> file_;
    // Not cleared first: a small export touches only the pages it writes.
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    size_t used_ = 0;
    long long written_ = 0;
    bool standardOutput_ = false;
    // A file or standard output to write to, until Close.
    bool open_ = false;
};

enum class TExportFormat {
    // The appointment program's lines (above).
    Dif,
    // iCalendar, one all-day event per record (IcsExport.h).
    Ics,
    // Comma-separated values (RFC 4180), UTF-8, a header line of the field names (CsvExport.h).
    Csv,
};

struct TExportOptions;
struct TExportCounts;
using TExportProgress = std::function<bool(long long done, long long total)>;

struct TExportOptions {
    // Target columns: the date column, the first and optionally a second text column.
    std::vector<std::string> Columns;
    // "J" in every line's flag field.
    bool Yearly = false;
    // Texts as the table gives them (CP1252); otherwise converted to code page 850.
    bool Ansi = false;
    TExportFormat Format = TExportFormat::Dif;
    // Standard output instead of the file named.
    bool StandardOutput = false;
    // The iCalendar DTSTAMP ("yyyymmddThhmmssZ"); empty: the time of the export.
    std::string Stamp = {};
    // The identity of the table in its events' UIDs instead of its path (--calendar-id).
    std::string CalendarId = {};
};

struct TExportCounts {
    long long Exported = 0;
    // Deleted dBASE records the table passed over.
    long long DeletedSkipped = 0;
    // Records whose date cannot be read (only iCalendar skips them; the lines keep any date).
    long long UndatedSkipped = 0;
    // Characters of the .dif export's texts written as another character: "?" for what code page
    // 1252 (and, without Ansi, 850) lacks, and the look-alikes code page 850 has for the rest.
    long long Replaced = 0;
    // Records of a damaged table that a salvaging export could not read, from record FirstLost.
    long long Lost = 0;
    long long FirstLost = 0;
    // Memo texts a salvaging export could not read (memo file missing or cut short), from
    // record FirstLostMemo.
    long long LostMemos = 0;
    long long FirstLostMemo = 0;
};

// The date, first and optional second text column of an export, checked against the open table
// before anything is written.
struct TExportFields {
    TExportFields(TTable& table, const TExportOptions& options);
    TField& Date;
    TField& Text;
    TField* Second;
    // The text field of the current record as WriteExportLine joins it, in UTF-8.
    std::string JoinedText() const;
};

// An export that has been cancelled through its progress callback.
class EExportCancelled : public Exception {
public:
    using Exception::Exception;
};

// TExportProgress is told now and then how many records of how many the table holds (deleted
// ones included) are done; returning false cancels the export, which then fails with
// EExportCancelled.

// Records between two calls of the progress callback.
constexpr long long kProgressRecords = 4096;

// Tells progress (when set) that done records of the table's are done; throws EExportCancelled
// when it says to stop.
void ReportProgress(const TExportProgress& progress, const TTable& table, long long done);

// The .dif lines of every record of the open table (at its first record) into out; does not Close
// it. The writer of the format table's DIF entry (ExportFormats.h).
TExportCounts WriteDif(TTable& table, const TExportOptions& options, TExportFile& out,
                       const TExportProgress& progress);
