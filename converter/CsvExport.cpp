/*
 * Writes the records of a table as comma-separated UTF-8 lines, headed by the column names.
 * WriteCsv starts at the table's current record, so the caller has to go to the first one before
 * and close the file afterwards.
 */
#include "CsvExport.h"

#include "Table.h"

#include <vector>

// Quotes a field just when it holds a comma, quote or line break, doubling inner quotes: 5" pipe
// becomes "5"" pipe".
std::string CsvField(std::string_view utf8) {
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(utf8);
    std::string out = "\"";
    for (const char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

TExportCounts WriteCsv(TTable& table, const TExportOptions& options, TExportFile& out,
                       const TExportProgress& progress) {
    const TExportFields fields(table, options);
    std::vector<TField*> columns = {&fields.Date, &fields.Text};
    if (fields.Second)
        columns.push_back(fields.Second);
    std::string line;
    for (size_t i = 0; i < columns.size(); ++i)
        line += (i ? "," : "") + CsvField(columns[i]->FieldName());
    out.Write(line + "\r\n");
    TExportCounts counts;
    std::string value;
    while (!table.Eof()) {
        // True for the first record too, so progress is reported at once.
        if (counts.Exported % kProgressRecords == 0)
            ReportProgress(progress, table, counts.Exported + table.DeletedSkipped());
        line.clear();
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i)
                line += ',';
            // CsvField copies the view before the next column gets the same buffer.
            line += CsvField(columns[i]->View(value));
        }
        line += "\r\n";
        out.Write(line);
        ++counts.Exported;
        table.Next();
    }
    counts.DeletedSkipped = table.DeletedSkipped();
    return counts;
}
