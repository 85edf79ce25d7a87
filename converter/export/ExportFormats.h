#pragma once
// The table of output formats, and the export of a table in one of them: what the window, the
// command line, the help text and the tests know of each format. A format's writer lives in its
// own unit (Export, IcsExport, CsvExport); this one puts them side by side.
#include "Export.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One output format: what the window, the command line, the help text and the tests know of it.
struct TExportFormatInfo {
    TExportFormat Format;
    // The file type's name in the save dialog ("iCalendar").
    const char* Name;
    // The word of the command line's --format.
    const char* Word;
    // The export file's extension, without the dot; the dialog's filter is "*." and it.
    const char* Extension;
    // The command line's help of --format WORD: lines of at most 62 characters, "\n" between.
    const char* Description;
    // What the counts of an export in this format say: whether records without a readable date
    // are skipped (and counted), and whether texts are narrowed to a code page (characters
    // written as look-alikes or "?" counted).
    bool SkipsUndated;
    bool NarrowsTexts;
    // Writes every record of the open table (at its first record) into out; does not Close it.
    TExportCounts (*Write)(TTable& table, const TExportOptions& options, TExportFile& out,
                           const TExportProgress& progress);
};

// Every format, in the order of the save dialog's file types (its FilterIndex is the place + 1).
const std::vector<TExportFormatInfo>& ExportFormats();
const TExportFormatInfo& ExportFormatInfo(TExportFormat format);
// The format of a command-line word, or nullptr.
const TExportFormatInfo* FindExportFormat(std::string_view word);
// "DIF-Format|*.dif|iCalendar|*.ics|...": the save dialog's filter; name, when given, words a
// format's file type (in the window's language).
std::string
ExportDialogFilter(const std::function<std::string(const TExportFormatInfo&)>& name = {});
// "dif, ics or csv" and "dif|ics|csv": the words of --format.
std::string ExportFormatWords();
std::string ExportFormatChoice();
// The help of every format, one "  --format WORD   ..." paragraph each.
std::string ExportFormatsHelp();

// The extension of a format's export file, without the dot.
const char* ExportExtension(TExportFormat format);

// Writes every record of the open table, from its first, into the file fileName (or standard
// output, options.StandardOutput) in the options' format. Returns the counts. Throws EInOutError or
// EDatabaseError (no table open, a column that is not a field of the table, a damaged table), or
// EExportCancelled. The columns are checked before anything is written; a later failure (a cancel
// too) keeps an earlier file of that name as it was, and keeps the lines written so far where there
// was none.
TExportCounts ExportTable(TTable& table, const TExportOptions& options, const FilePath& fileName,
                          const TExportProgress& progress = {});
