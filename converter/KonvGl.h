#pragma once
// Globals and version constants of the converter.
#include "StringList.h"

#include <memory>

// Shown in the main window's product label and in the about box.
inline constexpr char VersionText[] = "3.02 (32 Bit)";
inline constexpr char VersionDate[] = "13.03.00";

// Target columns an export needs: 2 (date and one text) or 3 (date and two texts).
extern int ColumnCount;
// Field names of the table opened last, in field order; lives while the main window does.
extern std::unique_ptr<TStringList> FieldNames;
