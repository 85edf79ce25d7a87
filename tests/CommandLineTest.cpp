// The programs' one command-line convention: what each call gives, or the usage error it is.
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

// Checks ParseCommandLine against a table of calls, each with the action, error text, arguments
// and option values it must give. This option list is shared by all tests here and has one entry
// for each kind: long name, short letter or 0, whether it takes a value, and whether it may be
// repeated. The rows feed one parameterized test, and a separate test covers the accessors. The
// accessor test picks entries by index, so their order matters.
const std::vector<TOptionSpec> kOptions = {{"date", 0, true, false},
                                           {"text", 0, true, true},
                                           {"output", 'o', true, false},
                                           {"yearly", 0, false, false},
                                           {"", 'v', false, false}};

// What one call must give. For actions other than Run only the action and the error are compared,
// so such rows leave the last two fields empty.
struct Row {
    const char* name;
    std::vector<std::string> args;
    TCommandLineAction action;
    std::string error; // UsageError
    std::vector<std::string> positional;
    // Keyed by the long name even when the short letter was given, so "-o out" is found under
    // "output"; an option without a long name uses its letter. A flag that was given holds one
    // empty string.
    std::map<std::string, std::vector<std::string>> values;
};

// Row names become test names, so they must be unique and use only letters and digits.
std::vector<Row> rows() {
    using A = TCommandLineAction;
    const std::string polish = "\xC5\xBC\xC3\xB3\xC5\x82w.dbf";
    const std::string latin1 = "b\xE4r.dbf"; // not UTF-8: the bytes stay
    return {
        {"Nothing", {}, A::Run, "", {}, {}},
        {"ValuesAndFlagsAnywhere",
         {"t.dbf", "--date", "D", "--yearly", "--text=A", "--text", "B", "-o", "out"},
         A::Run,
         "",
         {"t.dbf"},
         {{"date", {"D"}}, {"text", {"A", "B"}}, {"output", {"out"}}, {"yearly", {""}}}},
        {"ShortValueJoined", {"-oout.dif"}, A::Run, "", {}, {{"output", {"out.dif"}}}},
        {"ShortOnlyOption", {"-v"}, A::Run, "", {}, {{"v", {""}}}},
        {"BytesOfAnyEncodingStay",
         {polish, "--date", latin1},
         A::Run,
         "",
         {polish},
         {{"date", {latin1}}}},
        {"DashAloneIsAnArgument", {"-", "-o", "-"}, A::Run, "", {"-"}, {{"output", {"-"}}}},
        {"ValueMayLookLikeAnOption",
         {"--date", "--yearly"},
         A::Run,
         "",
         {},
         {{"date", {"--yearly"}}}},
        {"EmptyValueIsAValue", {"--date="}, A::Run, "", {}, {{"date", {""}}}},
        {"DoubleDashEndsOptions", {"--", "--date", "-o"}, A::Run, "", {"--date", "-o"}, {}},
        {"Help", {"--date", "D", "--help"}, A::Help, "", {}, {}},
        {"ShortHelp", {"-h"}, A::Help, "", {}, {}},
        {"Version", {"--version"}, A::Version, "", {}, {}},
        {"HelpWinsOverVersion", {"--version", "-h"}, A::Help, "", {}, {}},
        {"UnknownLong", {"--oem"}, A::UsageError, "unknown option --oem", {}, {}},
        {"UnknownLongWithValue", {"--oem=1"}, A::UsageError, "unknown option --oem", {}, {}},
        {"UnknownShort", {"-x"}, A::UsageError, "unknown option -x", {}, {}},
        {"FlagLettersAreNotJoined", {"-vv"}, A::UsageError, "unknown option -vv", {}, {}},
        {"MissingValue", {"t.dbf", "--date"}, A::UsageError, "--date needs a value", {}, {}},
        {"MissingShortValue", {"-o"}, A::UsageError, "-o needs a value", {}, {}},
        {"GivenTwice", {"--date", "A", "--date=B"}, A::UsageError, "--date given twice", {}, {}},
        {"GivenTwiceShortAndLong",
         {"-o", "a", "--output", "b"},
         A::UsageError,
         "--output given twice",
         {},
         {}},
        {"FlagTwice", {"--yearly", "--yearly"}, A::UsageError, "--yearly given twice", {}, {}},
        {"FlagWithValue", {"--yearly=1"}, A::UsageError, "--yearly takes no value", {}, {}},
        {"ErrorWinsOverHelp", {"--help", "--oem"}, A::UsageError, "unknown option --oem", {}, {}},
    };
}

class CommandLineRows : public testing::TestWithParam<Row> {};

TEST_P(CommandLineRows, GiveTheCallOrItsUsageError) {
    const Row& row = GetParam();
    const TCommandLine line = ParseCommandLine(row.args, kOptions);
    EXPECT_EQ(line.Action, row.action);
    EXPECT_EQ(line.Error, row.error);
    // {"t.dbf", "--date"} has an argument before its error, yet its row lists none: what a call
    // that does not run has collected is left unchecked.
    if (row.action != TCommandLineAction::Run)
        return;
    EXPECT_EQ(line.Positional, row.positional);
    EXPECT_EQ(line.Values, row.values);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineRows, testing::ValuesIn(rows()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CommandLine, AccessorsOfAParsedCall) {
    const TCommandLine line = ParseCommandLine({"--text", "A", "--text", "B"}, kOptions);
    EXPECT_TRUE(line.Has("text"));
    EXPECT_FALSE(line.Has("date"));
    // Value gives the first of several values; All keeps them in the order given.
    EXPECT_EQ(line.Value("text"), "A");
    // An absent option also reads as empty, just like "--date="; only Has tells the two apart.
    EXPECT_EQ(line.Value("date"), "");
    EXPECT_EQ(line.All("text"), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(line.All("date").empty());
    // The long name is preferred when an option has both; entry 4 has only its letter and gives
    // "-v".
    EXPECT_EQ(OptionName(kOptions[2]), "--output");
    EXPECT_EQ(OptionName(kOptions[4]), "-v");
}

} // namespace
