#pragma once
// File filters as the programs write them: "Description|*.ext|Description|*.a;*.b".
#include <QStringList>

#include <string>
#include <vector>

struct TFileFilter {
    std::string Description;
    std::string Mask; // one or more patterns separated by ";"
};

// The pairs of a filter text; a trailing description without mask gets the mask "*".
std::vector<TFileFilter> ParseFilter(const std::string& filter);
// The patterns of a mask ("*.a;*.b" gives "*.a", "*.b"), blanks around them removed.
QStringList MaskPatterns(const std::string& mask);
// The filter as QFileDialog's name filters: "Description (*.a *.b)".
QStringList QtNameFilters(const std::string& filter);
