/*
 * Splits filter texts at "|" into pairs of description and mask, splits masks at ";", and joins
 * both again in the form Qt's file dialog reads.
 */
#include "FileFilter.h"

#include "QtText.h"

std::vector<TFileFilter> ParseFilter(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The "<=" keeps an empty last part: "A|" gives "A" and "", hence an empty mask, while "A"
    // alone gets "*".
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        const size_t end = bar == std::string::npos ? filter.size() : bar;
        parts.push_back(filter.substr(start, end - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::vector<TFileFilter> entries;
    // The loop has made one empty part even from an empty text, which would become an entry with
    // mask "*".
    if (filter.empty())
        return entries;
    for (size_t i = 0; i < parts.size(); i += 2)
        entries.push_back({parts[i], i + 1 < parts.size() ? parts[i + 1] : std::string("*")});
    return entries;
}

QStringList MaskPatterns(const std::string& mask) {
    QStringList patterns;
    for (const QString& part : QStr(mask).split(u';', Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty())
            patterns << pattern;
    }
    return patterns;
}

QStringList QtNameFilters(const std::string& filter) {
    QStringList filters;
    for (const auto& entry : ParseFilter(filter))
        filters << QStr(entry.Description) + QStringLiteral(" (") +
                       MaskPatterns(entry.Mask).join(u' ') + u')';
    return filters;
}
