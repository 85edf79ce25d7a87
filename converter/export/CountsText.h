#pragma once
// The counts of an export as a text of the current language. The patterns come from language
// files, which users edit; so they are filled by placeholders, never as printf formats.
#include "Export.h"

#include <initializer_list>
#include <string>

// pattern with each "%1" ... "%9" replaced by the decimal form of that number of numbers; other
// text, and placeholders without a number, stay as they are.
std::string FillNumbers(const std::string& pattern, std::initializer_list<long long> numbers);

// countsPattern filled with exported (%1) and deleted (%2) records; when records without a
// readable date were skipped, a line of undatedPattern (%1) follows.
std::string ExportCountsText(const std::string& countsPattern, const std::string& undatedPattern,
                             const TExportCounts& counts);
