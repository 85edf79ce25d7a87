/*
 * Fills numbers into text patterns by scanning for placeholders, and builds from them the one- or
 * two-line summary of an export.
 */
#include "CountsText.h"

std::string FillNumbers(const std::string& pattern, std::initializer_list<long long> numbers) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        const auto index = static_cast<size_t>(next - '1');
        // With two numbers, "%2" gives index 1 and is replaced, while "%3" gives index 2 and stays
        // as text; a "%" at the very end sees '\0' and stays too.
        if (pattern[i] == '%' && next >= '1' && next <= '9' && index < numbers.size()) {
            out += std::to_string(numbers.begin()[index]);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string ExportCountsText(const std::string& countsPattern, const std::string& undatedPattern,
                             const TExportCounts& counts) {
    std::string text = FillNumbers(countsPattern, {counts.Exported, counts.DeletedSkipped});
    if (counts.UndatedSkipped > 0)
        text += "\n" + FillNumbers(undatedPattern, {counts.UndatedSkipped});
    return text;
}
