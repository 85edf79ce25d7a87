#pragma once
// The export file of the converter: one line per record of a table,
//   "date","flag","text" CR LF
// with nothing escaped. Shared by the window and the command-line export, so that both write
// the same bytes.
#include <cstdio>
#include <string>
#include <vector>

class TTable;

// The date field of a line from the text form of a date value: characters 1-2, ".",
// characters 4-5, ".", then characters 7-10 when the text has 10 characters; a two-digit year
// ("05.01.03") gets its century by the window 1930-2029; any other text gets "19" and
// characters 7-8. Positions past the end of the text give nothing.
std::string ExportDate(const std::string& dateText);

// CP1252 to the OEM code page 850, the whole text whatever its length.
std::string ConvertToOem(const std::string& text);

// The text field: first, then (when given) one blank and second; each converted to code page
// 850 unless ansi.
std::string ExportText(const std::string& first, const std::string* second, bool ansi);

// One line with its CR LF.
std::string ExportLine(const std::string& dateText, bool yearly, const std::string& text);

// The export file's name for a chosen path: in the file-name part (after the last "/"),
// everything after its first "." becomes "dif"; without a "." there, ".dif" is appended.
std::string DifFileName(const std::string& path);

// The export file: created (or truncated) when constructed, closed by Close or, keeping what
// was written, by the destructor. Throws EInOutError when it cannot be created or written.
class TExportFile {
public:
    explicit TExportFile(const std::string& fileName);
    ~TExportFile();
    TExportFile(const TExportFile&) = delete;
    TExportFile& operator=(const TExportFile&) = delete;

    void Write(const std::string& bytes);
    void Close();

private:
    [[noreturn]] void fail(const char* what) const;

    std::string fileName_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
};

struct TExportOptions {
    // Target columns: the date column, the first and optionally a second text column.
    std::vector<std::string> Columns;
    // "J" in every line's flag field.
    bool Yearly = false;
    // Texts as the table gives them (CP1252); otherwise converted to code page 850.
    bool Ansi = false;
};

// Writes every record of the open table, from its first, into the file fileName (created or
// truncated first). Returns the number of lines. Throws EInOutError or EDatabaseError (no
// table open, a column that is not a field of the table, a damaged table); the lines written
// before the failure stay in the file.
long long ExportTable(TTable& table, const TExportOptions& options, const std::string& fileName);
