#pragma once
// The appointment data file: the one file of an installation that holds the user's own data.
// A copy never replaces the one a target has; the uninstall keeps it unless asked.
#include "FilePath.h"

#include <string>

// Its name as the product ships it.
inline constexpr char DataFileName[] = "TERMINE.QLM";

// Whether a name relative to the target or source is the data file (in any case).
bool IsDataFileName(const FilePath& relative);

// The data file the target folder has (its name in any case), as a path; empty without one.
std::string DataFileInTarget(const FilePath& target);
// A source file of this name (relative to the source) is not copied into target: it is the
// data file and the target has one already.
bool KeepsDataFile(const FilePath& target, const FilePath& name);
