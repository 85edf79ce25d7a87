/*
 * Writes a table as comma-separated lines: the header goes through CsvField as strings, the
 * records through writeField straight into the output's buffer. Both quote a value by the same
 * rule, so a change to one must be made to the other. WriteCsv walks the table from its current
 * record to the end and leaves closing the output to the caller.
 */
#include "CsvExport.h"

#include "Table.h"

#include <cstring>
#include <string_view>
#include <vector>

std::string CsvField(std::string_view utf8) {
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(utf8);
    std::string out = "\"";
    for (const char c : utf8) {
        // A quote is written twice: a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

namespace {

// Whether a value needs quotes: it holds a comma, a quote or a line break.
bool needsQuotes(std::string_view v) {
    for (const char c : v)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

// CsvField(v) written at out (at most 2 * v.size() + 2 bytes); returns its end.
char* writeField(char* out, std::string_view v) {
    if (!needsQuotes(v)) {
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!v.empty())
            std::memcpy(out, v.data(), v.size());
        return out + v.size();
    }
    *out++ = '"';
    for (const char c : v) {
        if (c == '"')
            *out++ = '"';
        *out++ = c;
    }
    *out++ = '"';
    return out;
}

} // namespace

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
    // Each record's values go straight into the file's buffer: a view of each, then its bytes.
    std::vector<std::string> scratch(columns.size());
    std::vector<std::string_view> values(columns.size());
    while (!table.Eof()) {
        if (counts.Exported % kProgressRecords == 0)
            ReportProgress(progress, table, counts.Exported + table.DeletedSkipped());
        // Worst case per value: each byte a doubled quote, two enclosing quotes and a comma, so 2
        // * size + 3; the starting 2 is for CR LF. Values of 5 and 10 bytes ask for 2 + 13 + 23 =
        // 38.
        size_t room = 2;
        for (size_t i = 0; i < columns.size(); ++i) {
            values[i] = columns[i]->View(scratch[i]);
            room += 2 * values[i].size() + 3;
        }
        char* at = out.Room(room);
        for (size_t i = 0; i < values.size(); ++i) {
            if (i)
                *at++ = ',';
            at = writeField(at, values[i]);
        }
        *at++ = '\r';
        *at++ = '\n';
        out.Wrote(at);
        ++counts.Exported;
        table.Next();
    }
    counts.DeletedSkipped = table.DeletedSkipped();
    return counts;
}
