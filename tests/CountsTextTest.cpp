// The counts line of the done box: placeholders of a language file's pattern filled in, never
// read as a printf format.
#include "CountsText.h"

#include <gtest/gtest.h>

namespace {

struct FillCase {
    const char* name;
    std::string pattern;
    std::string expected;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class CountsFill : public testing::TestWithParam<FillCase> {};

TEST_P(CountsFill, ReplacesOnlyNumberedPlaceholders) {
    EXPECT_EQ(FillNumbers(GetParam().pattern, {12, 3}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountsFill,
    testing::Values(FillCase{"German", "%1 Datens\xE4tze exportiert, %2 gel\xF6schte",
                             "12 Datens\xE4tze exportiert, 3 gel\xF6schte"},
                    FillCase{"OtherOrder", "%2 skipped, %1 exported", "3 skipped, 12 exported"},
                    FillCase{"Twice", "%1/%1", "12/12"},
                    FillCase{"NoNumberForIt", "%3 %9", "%3 %9"},
                    FillCase{"PrintfFormsStay", "%d %s %n %%", "%d %s %n %%"},
                    FillCase{"PercentBeforeAPlaceholder", "%%1", "%12"},
                    FillCase{"TrailingPercent", "100%", "100%"}, FillCase{"Empty", "", ""},
                    FillCase{"NoPlaceholder", "fertig", "fertig"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ExportCountsText, UndatedLineOnlyWhenRecordsWereSkippedForIt) {
    const std::string counts = "%1 exported, %2 deleted";
    const std::string undated = "%1 undated";
    EXPECT_EQ(ExportCountsText(counts, undated, {5, 0, 0}), "5 exported, 0 deleted");
    EXPECT_EQ(ExportCountsText(counts, undated, {5, 2, 1}), "5 exported, 2 deleted\n1 undated");
    EXPECT_EQ(ExportCountsText(counts, undated, {0, 0, 7}), "0 exported, 0 deleted\n7 undated");
}

} // namespace
