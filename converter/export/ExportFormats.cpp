/*
 * Holds one table of output formats and derives from it the save dialog's filter, the words and
 * help of --format, the lookups by format or word, and the export itself. Since each of them walks
 * the same rows in the same order, a new row reaches them together. ExportTable picks the row's
 * Write function, gives it an opened output, closes that output and completes the counts from the
 * table.
 */
#include "ExportFormats.h"

#include "CsvExport.h"
#include "IcsExport.h"
#include "Table.h"

#include <algorithm>
#include <memory>

const std::vector<TExportFormatInfo>& ExportFormats() {
    // Built on the first call and kept until the program ends, so the references and pointers that
    // the lookups below return into it stay valid. The rows fill TExportFormatInfo by position:
    // the two flags are SkipsUndated, then NarrowsTexts.
    static const std::vector<TExportFormatInfo> formats = {
        {TExportFormat::Dif, "DIF-Format", "dif", "dif",
         "write the lines above (the default, extension \".dif\"), texts in code\n"
         "page 850 (with --ansi 1252)",
         false, true, WriteDif},
        {TExportFormat::Ics, "iCalendar", "ics", "ics",
         "write an iCalendar file (extension \".ics\") instead: one all-day event\n"
         "per record, texts in UTF-8 (the first line of a text as summary, the\n"
         "whole text as description); records without a readable date are skipped",
         true, false, WriteIcs},
        {TExportFormat::Csv, "CSV", "csv", "csv",
         "write comma-separated values (extension \".csv\", RFC 4180): a header\n"
         "line of the field names, then the chosen columns of each record, UTF-8",
         false, false, WriteCsv},
    };
    return formats;
}

const TExportFormatInfo& ExportFormatInfo(TExportFormat format) {
    for (const TExportFormatInfo& f : ExportFormats())
        if (f.Format == format)
            return f;
    // A value with no row falls back to the first one, DIF, so the order of the rows decides this
    // too.
    return ExportFormats().front();
}

const TExportFormatInfo* FindExportFormat(std::string_view word) {
    for (const TExportFormatInfo& f : ExportFormats())
        if (word == f.Word)
            return &f;
    return nullptr;
}

// An empty name function tests false, and the row's own Name is used instead.
std::string ExportDialogFilter(const std::function<std::string(const TExportFormatInfo&)>& name) {
    std::string filter;
    for (const TExportFormatInfo& f : ExportFormats())
        filter += (filter.empty() ? "" : "|") + (name ? name(f) : std::string(f.Name)) + "|*." +
                  f.Extension;
    return filter;
}

std::string ExportFormatWords() {
    std::string words;
    const auto& formats = ExportFormats();
    // The last word is joined by " or ", those between by a comma: of three words, i = 0 adds
    // nothing before it, i = 1 adds ", " and i = 2 adds " or ".
    for (size_t i = 0; i < formats.size(); ++i)
        words += std::string(i == 0                    ? ""
                             : i + 1 == formats.size() ? " or "
                                                       : ", ") +
                 formats[i].Word;
    return words;
}

std::string ExportFormatChoice() {
    std::string words;
    for (const TExportFormatInfo& f : ExportFormats())
        words += std::string(words.empty() ? "" : "|") + f.Word;
    return words;
}

std::string ExportFormatsHelp() {
    // "  --format ics   " and the description beside it, its further lines under its first.
    constexpr size_t kColumn = 17;
    std::string help;
    for (const TExportFormatInfo& f : ExportFormats()) {
        std::string head = std::string("  --format ") + f.Word;
        // Pads to column 17 but keeps at least one space: "  --format dif" has 14 characters and
        // gets three, while a word of six letters would already fill 17 and get one.
        head.resize(std::max(kColumn, head.size() + 1), ' ');
        help += head;
        for (const char* c = f.Description; *c; ++c)
            help += *c == '\n' ? "\n" + std::string(kColumn, ' ') : std::string(1, *c);
        help += "\n";
    }
    return help;
}

const char* ExportExtension(TExportFormat format) {
    return ExportFormatInfo(format).Extension;
}

TExportCounts ExportTable(TTable& table, const TExportOptions& options, const FilePath& fileName,
                          const TExportProgress& progress) {
    // The columns are checked before the file is made.
    const TExportFields fields(table, options);
    // The writers start at the table's current record, so it has to be the first.
    table.First();
    std::unique_ptr<TExportFile> out =
        options.StandardOutput ? std::make_unique<TExportFile>(TExportFile::StandardOutput{})
                               : std::make_unique<TExportFile>(fileName);
    TExportCounts counts = ExportFormatInfo(options.Format).Write(table, options, *out, progress);
    // The writers leave the file open. When one throws, this line is not reached and the output is
    // destroyed without Close.
    out->Close();
    // These four fields come from the table once the writer has gone through it, replacing
    // whatever the writer left in them.
    counts.Lost = table.LostRecords();
    counts.FirstLost = table.FirstLostRecord();
    counts.LostMemos = table.LostMemos();
    counts.FirstLostMemo = table.FirstLostMemo();
    return counts;
}
