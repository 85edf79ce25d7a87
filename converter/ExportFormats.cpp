/*
 * Keeps one table of the export formats, each row joining a name, a command word, an extension and
 * the function that writes it. The lookups and the dialog's filter read that table, and
 * ExportTable uses it to call the writer, so a new format needs a row here and no change to them.
 */
#include "ExportFormats.h"

#include "CsvExport.h"
#include "IcsExport.h"
#include "Table.h"

#include <memory>

const std::vector<TExportFormatInfo>& ExportFormats() {
    // Built once and kept until the program ends, so references and pointers to its rows stay
    // valid. The first row is also the fallback of ExportFormatInfo.
    static const std::vector<TExportFormatInfo> formats = {
        {TExportFormat::Dif, "DIF-Format", "dif", "dif", WriteDif},
        {TExportFormat::Ics, "iCalendar", "ics", "ics", WriteIcs},
        {TExportFormat::Csv, "CSV", "csv", "csv", WriteCsv},
    };
    return formats;
}

const TExportFormatInfo& ExportFormatInfo(TExportFormat format) {
    for (const TExportFormatInfo& f : ExportFormats())
        if (f.Format == format)
            return f;
    return ExportFormats().front();
}

// The word must match exactly, case included; an unknown one gives null.
const TExportFormatInfo* FindExportFormat(std::string_view word) {
    for (const TExportFormatInfo& f : ExportFormats())
        if (word == f.Word)
            return &f;
    return nullptr;
}

std::string ExportDialogFilter() {
    std::string filter;
    for (const TExportFormatInfo& f : ExportFormats())
        filter += (filter.empty() ? "" : "|") + std::string(f.Name) + "|*." + f.Extension;
    return filter;
}

const char* ExportExtension(TExportFormat format) {
    return ExportFormatInfo(format).Extension;
}

TExportCounts ExportTable(TTable& table, const TExportOptions& options, const FilePath& fileName,
                          const TExportProgress& progress) {
    // The columns are checked before the file is made.
    const TExportFields fields(table, options);
    // WriteCsv does not rewind the table itself.
    table.First();
    std::unique_ptr<TExportFile> out =
        options.StandardOutput ? std::make_unique<TExportFile>(TExportFile::StandardOutput{})
                               : std::make_unique<TExportFile>(fileName);
    TExportCounts counts = ExportFormatInfo(options.Format).Write(table, options, *out, progress);
    // Skipped when the writer throws, which leaves the file uncommitted.
    out->Close();
    // Read after the pass, when the whole table has been gone through.
    counts.Lost = table.LostRecords();
    counts.FirstLost = table.FirstLostRecord();
    counts.LostMemos = table.LostMemos();
    counts.FirstLostMemo = table.FirstLostMemo();
    return counts;
}
