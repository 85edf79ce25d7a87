/*
 * Turns table records into the quoted date, flag and text lines of a .dif export, and carries the
 * bytes of an export to a file or to standard output. WriteDif takes views of a record's fields,
 * asks TExportFile for room for the longest possible line, lets WriteExportLine fill it and
 * reports the end through Wrote. TExportFile collects the bytes in one buffer, flushes it in large
 * blocks, and commits the file in Close. The Write* helpers for dates, texts and lines check no
 * bounds, so their callers must reserve enough first.
 */
#include "Export.h"

#include "CodePage.h"
#include "SysUtils.h"
#include "Table.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool digitsAt(std::string_view d, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
        if (i >= d.size() || !isDigit(d[i]))
            return false;
    return true;
}

bool charAt(std::string_view d, size_t i, char c) {
    return i < d.size() && d[i] == c;
}

// "dd.mm.yyyy hh:mm" or "dd.mm.yyyy hh:mm:ss", the form of the readers' timestamp fields.
bool isTimestamp(std::string_view d) {
    // The length is settled first, so the direct indexing below, up to d[13], stays inside the
    // text.
    if (d.size() != 16 && d.size() != 19)
        return false;
    const bool date = digitsAt(d, 0, 2) && d[2] == '.' && digitsAt(d, 3, 2) && d[5] == '.' &&
                      digitsAt(d, 6, 4) && d[10] == ' ';
    if (!date || !digitsAt(d, 11, 2) || d[13] != ':' || !digitsAt(d, 14, 2))
        return false;
    return d.size() == 16 || (charAt(d, 16, ':') && digitsAt(d, 17, 2));
}

// "05.01.03": two digits after the second separator and nothing more.
bool hasTwoDigitYear(std::string_view d) {
    // The test on d[5] wants a separator before the year, so 20030105 is not taken for a short
    // date.
    return d.size() == 8 && isDigit(d[6]) && isDigit(d[7]) && !isDigit(d[5]);
}

// Characters from..to (1-based, inclusive) of text, as far as it has them.
char* copyChars(char* out, std::string_view text, size_t from, size_t to) {
    if (from > text.size())
        return out;
    const size_t n = std::min(to, text.size()) - from + 1;
    std::memcpy(out, text.data() + from - 1, n);
    return out + n;
}

// Per byte of a CP1252 text: its byte in the .dif file (code page 850, or 1252 as it is) and
// whether that is another character (a look-alike or "?" for what code page 850 lacks).
struct TDifBytes {
    std::array<char, 256> oem{};
    std::array<char, 256> ansi{};
    std::array<unsigned char, 256> oemChanged{};
};

const TDifBytes& difBytes() {
    static const TDifBytes bytes = [] {
        TDifBytes t;
        for (int b = 0; b < 256; ++b) {
            const auto u = static_cast<unsigned char>(b);
            t.ansi[u] = static_cast<char>(u);
            t.oem[u] = static_cast<char>(u < 0x80 ? u : kAnsiToOemHigh[u - 0x80]);
            // What comes back from code page 850 is the same character.
            t.oemChanged[u] = u >= 0x80 && OemToAnsi(std::string(1, t.oem[u])) !=
                                               std::string(1, static_cast<char>(u));
        }
        return t;
    }();
    return bytes;
}

char* copy(char* out, std::string_view bytes) {
    if (!bytes.empty()) // an empty view may have no data at all
        std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

} // namespace

char* WriteExportDate(char* out, std::string_view d) {
    if (d.size() == 10) { // "dd.mm.yyyy" mostly: characters 1-2, 4-5 and 7-10
        const char* p = d.data();
        // The separators are replaced by dots whatever they were: 05/01/2003 becomes 05.01.2003.
        const char date[10] = {p[0], p[1], '.', p[3], p[4], '.', p[6], p[7], p[8], p[9]};
        std::memcpy(out, date, sizeof date);
        return out + sizeof date;
    }
    // Missing positions shorten the field, but the dots and the century stay: an empty text gives
    // "..19".
    out = copyChars(out, d, 1, 2);
    *out++ = '.';
    out = copyChars(out, d, 4, 5);
    *out++ = '.';
    if (isTimestamp(d))
        return copyChars(out, d, 7, 10);
    // The first digit of the year picks the century: 05.01.03 gives 2003, 05.01.30 gives 1930.
    if (hasTwoDigitYear(d)) {
        *out++ = d[6] < '3' ? '2' : '1';
        *out++ = d[6] < '3' ? '0' : '9';
    } else {
        *out++ = '1';
        *out++ = '9';
    }
    return copyChars(out, d, 7, 8);
}

char* WriteExportText(char* out, std::string_view text, bool ansi, long long* changed) {
    const TDifBytes& bytes = difBytes();
    const std::array<char, 256>& map = ansi ? bytes.ansi : bytes.oem;
    long long count = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\r' || b == '\n') {
            // A line of the file is one record: a line break in a text (a memo) is one blank.
            *out++ = ' ';
            // The LF of a CR LF pair is skipped here, so the pair gives one blank, while LF CR
            // gives two.
            if (b == '\r' && i + 1 < n && text[i + 1] == '\n')
                ++i;
            continue;
        }
        *out++ = map[b];
        if (!ansi)
            count += bytes.oemChanged[b];
    }
    if (changed)
        *changed += count;
    return out;
}

size_t ExportLineRoom(std::string_view text, const std::string_view* second) {
    // "date","J","text second" CR LF
    return kExportDateBytes + text.size() + (second ? second->size() + 1 : 0) + 11;
}

char* WriteExportLine(char* out, std::string_view dateText, bool yearly, std::string_view text,
                      const std::string_view* second, bool ansi, long long* changed) {
    *out++ = '"';
    out = WriteExportDate(out, dateText);
    out = copy(out, yearly ? std::string_view("\",\"J\",\"") : std::string_view("\",\"\",\""));
    out = WriteExportText(out, text, ansi, changed);
    if (second) {
        *out++ = ' ';
        out = WriteExportText(out, *second, ansi, changed);
    }
    return copy(out, "\"\r\n");
}

std::string ExportDate(std::string_view dateText) {
    char date[kExportDateBytes];
    return std::string(date, WriteExportDate(date, dateText));
}

FilePath ExportFileName(const FilePath& chosen, const std::string& extension) {
    const std::string& path = chosen.Bytes();
    const size_t slash = path.rfind('/');
    // The search for a dot starts after the last slash, so a dot in a directory name is left
    // alone: /a.b/c.d.txt with "dif" gives /a.b/c.dif.
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find('.', nameStart);
    if (dot == std::string::npos)
        return chosen + ("." + extension);
    return FilePath(path.substr(0, dot + 1) + extension);
}

FilePath DifFileName(const FilePath& chosen) {
    return ExportFileName(chosen, "dif");
}

TExportFile::TExportFile(const FilePath& fileName) : fileName_(fileName) {
    try {
        file_ = std::make_unique<TReplacement>(fileName);
        // An earlier export is replaced only once the new one is on the disk; a new file has
        // nothing at stake, and a sync of it would cost as long as the whole export.
        file_->SetSync(file_->TargetExisted());
    } catch (const EFileError& e) {
        fail(e);
    }
    buffer_ = std::make_unique_for_overwrite<char[]>(kBlockBytes);
    capacity_ = kBlockBytes;
    open_ = true;
}

TExportFile::TExportFile(StandardOutput) : fileName_("-") {
    standardOutput_ = true;
    buffer_ = std::make_unique_for_overwrite<char[]>(kBlockBytes);
    capacity_ = kBlockBytes;
    open_ = true;
}

TExportFile::~TExportFile() {
    if (standardOutput_ && open_) {
        // A destructor must not let an exception out, least of all while another one is unwinding
        // the stack.
        try {
            flush(); // what was made so far, as an unbuffered stream would have it
        } catch (const Exception&) {
        }
        return;
    }
    if (!file_)
        return;
    // A failed export: the lines made so far count as written, as with an unbuffered file.
    try {
        if (used_ > 0)
            file_->Write(std::string_view(buffer_.get(), used_));
    } catch (const EFileError&) {
    }
    file_->KeepIfNew();
}

char* TExportFile::roomAfterFlush(size_t n) {
    if (!open_)
        throw EInOutError("The export file " + ShowPath(fileName_) + " is closed.");
    // The order matters: flush hands the buffer's content on first, so replacing the buffer by a
    // larger one loses nothing. A pointer got from an earlier Room must not be used after this.
    if (used_ + n > capacity_) {
        flush();
        if (n > capacity_) {
            buffer_ = std::make_unique_for_overwrite<char[]>(n);
            capacity_ = n;
        }
    }
    return buffer_.get() + used_;
}

void TExportFile::Write(std::string_view bytes) {
    Wrote(copy(Room(bytes.size()), bytes));
}

void TExportFile::flush() {
    const size_t n = used_;
    // Cleared before writing, so that a block that fails is not written again by the destructor or
    // a later flush.
    used_ = 0;
    written_ += static_cast<long long>(n);
    if (standardOutput_) {
        // write may take fewer bytes than asked, so the loop goes on from done; a call interrupted
        // by a signal is repeated.
        for (size_t done = 0; done < n;) {
            const ssize_t w = ::write(STDOUT_FILENO, buffer_.get() + done, n - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                open_ = false;
                throw EInOutError("standard output\n" + SysErrorMessage(errno));
            }
            done += static_cast<size_t>(w);
        }
        return;
    }
    try {
        file_->Write(std::string_view(buffer_.get(), n));
    } catch (const EFileError& e) {
        fail(e);
    }
}

void TExportFile::Close() {
    if (standardOutput_) {
        if (open_)
            flush();
        open_ = false;
        return;
    }
    if (!file_)
        return;
    // Set before the flush, so that Room refuses further data even if the flush throws; file_ is
    // still held then, and the destructor deals with it.
    open_ = false;
    flush();
    // Once the file is moved out of the member, the destructor will not touch it again, whether
    // Commit succeeds or throws, and a second Close returns early.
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

// Members are initialised in declaration order, Date first, so checked runs before any column is
// indexed; Text and Second rely on that.
TExportFields::TExportFields(TTable& table, const TExportOptions& options)
    : Date(table.FieldByName(checked(options).Columns[0])),
      Text(table.FieldByName(options.Columns[1])),
      Second(options.Columns.size() == 3 ? &table.FieldByName(options.Columns[2]) : nullptr) {}

std::string TExportFields::JoinedText() const {
    std::string text = Text.AsString();
    if (Second)
        text += " " + Second->AsString();
    return text;
}

void ReportProgress(const TExportProgress& progress, const TTable& table, long long done) {
    if (progress && !progress(done, table.RecordCount()))
        throw EExportCancelled("The export was cancelled.");
}

TExportCounts WriteDif(TTable& table, const TExportOptions& options, TExportFile& out,
                       const TExportProgress& progress) {
    const TExportFields fields(table, options);
    // The table's counter may already hold replacements from earlier reading, so only its growth
    // during this export is counted.
    const long long replacedBefore = table.AnsiReplaced();
    TExportCounts counts;
    // Views into the record or these buffers, reused from record to record.
    std::string date, text, second;
    std::string_view secondText;
    const std::string_view* secondView = fields.Second ? &secondText : nullptr;
    long long nextReport = 0;
    long long changed = 0;
    while (!table.Eof()) {
        // The first report comes before the first record, then one every 4096 exported records, so
        // a callback can cancel before any line is written.
        if (counts.Exported == nextReport) {
            ReportProgress(progress, table, counts.Exported + table.DeletedSkipped());
            nextReport += kProgressRecords;
        }
        const std::string_view dateText = fields.Date.AnsiView(date);
        const std::string_view firstText = fields.Text.AnsiView(text);
        if (secondView)
            secondText = fields.Second->AnsiView(second);
        // The views are fetched before this because their sizes decide the room, and table.Next
        // comes after the line is written because they may point into the current record.
        char* line = out.Room(ExportLineRoom(firstText, secondView));
        out.Wrote(WriteExportLine(line, dateText, options.Yearly, firstText, secondView,
                                  options.Ansi, &changed));
        ++counts.Exported;
        table.Next();
    }
    counts.DeletedSkipped = table.DeletedSkipped();
    // Characters can be replaced in two stages: when the table gives its text as CP1252, and when
    // that is mapped to code page 850. With Ansi the second stage adds nothing.
    counts.Replaced = table.AnsiReplaced() - replacedBefore + changed;
    return counts;
}
