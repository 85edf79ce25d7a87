#pragma once
// The CSV export (RFC 4180): a header line of the chosen columns' names, then one line per record
// with each chosen column's text, UTF-8, lines ending in CR LF. A value holding a comma, a quote
// or a line break is quoted, its quotes doubled.
#include "Export.h"

#include <string>
#include <string_view>

// One value as a CSV field.
std::string CsvField(std::string_view utf8);

// The writer of the format table: the chosen columns of every record of the open table into out.
TExportCounts WriteCsv(TTable& table, const TExportOptions& options, TExportFile& out,
                       const TExportProgress& progress);
