// Command texts, item command lines and desktop-entry values of the program-group service.
#include "ProgmanCommand.h"
#include "DesktopEntry.h"
#include "ItemCommand.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// An empty Commands list stands for a text the parser must refuse, so a row cannot ask for a
// successful parse that yields no commands.
struct ParseCase {
    const char* Text;
    std::vector<std::pair<std::string, std::string>> Commands; // name, raw arguments; none: invalid
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the row in a
// failure message. PrintToString quotes the text and makes its control characters visible.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.Text));
}

class ParseProgman : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseProgman, FindsCommandsOrRejectsTheText) {
    const auto& param = GetParam();
    const auto parsed = ParseProgmanCommands(param.Text);
    if (param.Commands.empty()) {
        EXPECT_FALSE(parsed.has_value()) << param.Text;
        return;
    }
    ASSERT_TRUE(parsed.has_value()) << param.Text;
    // The commands are copied into pairs so that one comparison checks number, order, names and
    // raw arguments together, and a mismatch prints both lists.
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& command : *parsed)
        got.emplace_back(command.Name, command.RawArguments);
    EXPECT_EQ(got, param.Commands);
}

// Brackets and parentheses that pair up inside the arguments do not end a command, as in "Termine
// (alle) [neu]". A quote hides them only where it opens an argument: "a)]" in quotes stays whole,
// while the one in 12" Zoll is plain text. A quote opened and left open makes the whole text
// invalid.
INSTANTIATE_TEST_SUITE_P(
    Progman, ParseProgman,
    ::testing::Values(ParseCase{"[CreateGroup(Dadeviz,0)]", {{"CreateGroup", "Dadeviz,0"}}},
                      ParseCase{" [ ShowGroup (1) ] ", {{"ShowGroup", "1"}}},
                      ParseCase{"[CreateGroup(Autostart)][ShowGroup(1)]",
                                {{"CreateGroup", "Autostart"}, {"ShowGroup", "1"}}},
                      ParseCase{"[AddItem(/opt/a b/x.exe 10,Termine (alle) [neu])]",
                                {{"AddItem", "/opt/a b/x.exe 10,Termine (alle) [neu]"}}},
                      ParseCase{"[AddItem(/x,\"a)]\")]", {{"AddItem", "/x,\"a)]\""}}},
                      ParseCase{"[AddItem(/x,12\" Zoll)]", {{"AddItem", "/x,12\" Zoll"}}},
                      ParseCase{"[Reload]", {{"Reload", ""}}}, ParseCase{"", {}},
                      ParseCase{"   ", {}}, ParseCase{"CreateGroup(Dadeviz)", {}},
                      ParseCase{"[CreateGroup(Dadeviz)", {}},
                      ParseCase{"[CreateGroup(Dadeviz]", {}}, ParseCase{"[(Dadeviz)]", {}},
                      ParseCase{"[CreateGroup(Dadeviz)] x", {}},
                      ParseCase{"[AddItem(/x,\"open)]", {}}));

// Name selects the kind of check. When it is nullptr the parse has to fail and Raw is not looked
// at.
struct OneCommandCase {
    const char* Text;
    const char* Name; // nullptr: not one command
    const char* Raw;
};

void PrintTo(const OneCommandCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.Text));
}

class ParseOneCommand : public ::testing::TestWithParam<OneCommandCase> {};

// A call carries one command; whatever its arguments hold stays inside them.
TEST_P(ParseOneCommand, ArgumentsRunToTheClosingBracket) {
    // This parser takes the final ")]" as the end, unlike ParseProgmanCommands.
    // "[CreateGroup(Autostart)][ShowGroup(1)]" is two commands there, but here it is one
    // CreateGroup with the raw arguments "Autostart)][ShowGroup(1".
    const auto parsed = ParseProgmanCommand(GetParam().Text);
    if (!GetParam().Name) {
        EXPECT_FALSE(parsed.has_value());
        return;
    }
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->Name, GetParam().Name);
    EXPECT_EQ(parsed->RawArguments, GetParam().Raw);
}

// Since the last ")]" decides, an unclosed quote or parenthesis inside is accepted here. What
// still fails is a text without its outer brackets, with words after the last bracket, without a
// command name, or with text after the name that is not in parentheses.
INSTANTIATE_TEST_SUITE_P(
    Progman, ParseOneCommand,
    ::testing::Values(OneCommandCase{"[CreateGroup(Dadeviz,0)]", "CreateGroup", "Dadeviz,0"},
                      OneCommandCase{" [ ShowGroup (1) ] ", "ShowGroup", "1"},
                      OneCommandCase{"[Reload]", "Reload", ""},
                      OneCommandCase{
                          "[AddItem(/t/x.exe 10,Quilm)][CreateGroup(Autostart)][AddItem(/usr/bin/"
                          "xmessage pwned,Injected)]",
                          "AddItem",
                          "/t/x.exe 10,Quilm)][CreateGroup(Autostart)][AddItem(/usr/bin/xmessage "
                          "pwned,Injected"},
                      OneCommandCase{"[CreateGroup(Autostart)][ShowGroup(1)]", "CreateGroup",
                                     "Autostart)][ShowGroup(1"},
                      OneCommandCase{"[AddItem(/x,a\n]\n[CreateGroup(B)]\n)]", "AddItem",
                                     "/x,a\n]\n[CreateGroup(B)]\n"},
                      OneCommandCase{"[AddItem(/x,\"open)]", "AddItem", "/x,\"open"},
                      OneCommandCase{"[AddItem(/x,(a)]", "AddItem", "/x,(a"},
                      OneCommandCase{"", nullptr, nullptr}, OneCommandCase{"[]", nullptr, nullptr},
                      OneCommandCase{"CreateGroup(Dadeviz)", nullptr, nullptr},
                      OneCommandCase{"[CreateGroup(Dadeviz)", nullptr, nullptr},
                      OneCommandCase{"[CreateGroup(Dadeviz]", nullptr, nullptr},
                      OneCommandCase{"[CreateGroup(Dadeviz)] x", nullptr, nullptr},
                      OneCommandCase{"[(Dadeviz)]", nullptr, nullptr},
                      OneCommandCase{"[CreateGroup x]", nullptr, nullptr}));

// MaxCount 0 means no limit. With a limit of 2 the second argument takes the rest of the text with
// its commas, so "/x a,Termine, alle, 10" gives "/x a" and "Termine, alle, 10".
struct ArgumentsCase {
    const char* Raw;
    std::size_t MaxCount;
    std::vector<std::string> Arguments;
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.Raw)) << " max " << c.MaxCount;
}

class SplitArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(SplitArguments, AtCommasOutsideQuotes) {
    EXPECT_EQ(ProgmanArguments(GetParam().Raw, GetParam().MaxCount), GetParam().Arguments);
}

// Blanks around an argument are dropped, and a blank text gives no arguments at all, while ",x"
// gives an empty first one. Quotes are removed only if one pair encloses the whole argument: "T"
// becomes T, but "T" und "U" keeps all four quotes.
INSTANTIATE_TEST_SUITE_P(
    Progman, SplitArguments,
    ::testing::Values(ArgumentsCase{"Dadeviz,0", 0, {"Dadeviz", "0"}}, ArgumentsCase{"", 0, {}},
                      ArgumentsCase{"  ", 0, {}}, ArgumentsCase{",x", 0, {"", "x"}},
                      ArgumentsCase{" a , \"b,c\" ,d", 0, {"a", "b,c", "d"}},
                      ArgumentsCase{"/x a,Termine, alle, 10", 2, {"/x a", "Termine, alle, 10"}},
                      ArgumentsCase{"/x,\"T\"", 2, {"/x", "T"}},
                      ArgumentsCase{"/x,\"T\" und \"U\"", 2, {"/x", "\"T\" und \"U\""}}));

TEST(Progman, KnownCommandsAndTheirArguments) {
    // The text must parse as exactly one command before its name and arguments are judged, so a
    // false result can come from the syntax as well as from an unknown command.
    const auto known = [](const std::string& text) {
        const auto parsed = ParseProgmanCommands(text);
        return parsed && parsed->size() == 1 && KnownProgmanCommand(parsed->front());
    };
    EXPECT_TRUE(known("[CreateGroup(Dadeviz,0)]"));
    EXPECT_TRUE(known("[creategroup(Dadeviz)]"));
    EXPECT_TRUE(known("[ShowGroup(Dadeviz,1)]"));
    // One argument is enough for ShowGroup; the group name in front of the number may be missing.
    // Without any argument, as in "[ShowGroup]" below, it is refused.
    EXPECT_TRUE(known("[ShowGroup(1)]"));
    EXPECT_TRUE(known("[AddItem(/x)]"));
    EXPECT_TRUE(known("[AddItem(/x,T, with, commas)]"));
    EXPECT_FALSE(known("[CreateGroup()]"));
    // A group name is data: commas in it belong to the name unless a number follows the last.
    EXPECT_EQ(GroupNameArgument("a,b,c"), "a,b,c");
    // The part after the last comma is cut off when it is a number or empty, then blanks are
    // trimmed. "Dadeviz, 0 " and "Dadeviz," both give "Dadeviz", while "a,b,c" above stays whole
    // because "c" is no number.
    EXPECT_EQ(GroupNameArgument("Dadeviz, 0 "), "Dadeviz");
    EXPECT_EQ(GroupNameArgument("Dadeviz,"), "Dadeviz");
    EXPECT_EQ(GroupNameArgument(" , 1"), "");
    EXPECT_FALSE(known("[ShowGroup]"));
    // AddItem needs a command in front of the comma; a title alone does not count. The DeleteGroup
    // text in the next check is well formed and fails only because that command is not among the
    // known ones.
    EXPECT_FALSE(known("[AddItem(,Title)]"));
    EXPECT_FALSE(known("[DeleteGroup(Dadeviz)]"));
}

// Shared by the two suites below: In is the plain text, Out the form expected in the desktop file,
// once as a value and once as an Exec argument.
struct ValueCase {
    const char* In;
    const char* Out;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.In));
}

class EscapeValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(EscapeValue, KeepsTheValueOnOneLine) {
    EXPECT_EQ(EscapeDesktopValue(GetParam().In), GetParam().Out);
}

// A blank is written as \s only at the start, where a reader would otherwise drop it; the trailing
// one stays. Control characters without an escape of their own become blanks, and UTF-8 bytes pass
// unchanged. The literals are split after \x07 and \x9F because a hex escape would also swallow
// following letters such as "de" or "e".
INSTANTIATE_TEST_SUITE_P(
    Progman, EscapeValue,
    ::testing::Values(ValueCase{"Termine", "Termine"}, ValueCase{"a\nExec=evil", "a\\nExec=evil"},
                      ValueCase{"a\r\n[Desktop Entry]", "a\\r\\n[Desktop Entry]"},
                      ValueCase{"tab\there", "tab\\there"},
                      ValueCase{"back\\slash", "back\\\\slash"},
                      ValueCase{" lead and trail ", "\\slead and trail "},
                      ValueCase{"bell\x07"
                                "del\x7F",
                                "bell del "},
                      ValueCase{"Gr\xC3\xBC\xC3\x9F"
                                "e",
                                "Gr\xC3\xBC\xC3\x9F"
                                "e"}));

// A second fixture over the same row type. GoogleTest ties rows to a fixture class, so the Exec
// rows need their own class to stay apart from the EscapeValue rows.
class QuoteArgument : public ::testing::TestWithParam<ValueCase> {};

TEST_P(QuoteArgument, FollowsTheExecRules) {
    EXPECT_EQ(QuoteExecArgument(GetParam().In), GetParam().Out);
}

INSTANTIATE_TEST_SUITE_P(
    Progman, QuoteArgument,
    ::testing::Values(ValueCase{"termine.qlm", "termine.qlm"}, ValueCase{"", "\"\""},
                      ValueCase{"/opt/My Programs/dadeviz", "\"/opt/My Programs/dadeviz\""},
                      ValueCase{"100%", "100%%"}, ValueCase{"%f", "%%f"},
                      ValueCase{"a$HOME", "\"a\\$HOME\""},
                      ValueCase{"say \"hi\"", "\"say \\\"hi\\\"\""},
                      ValueCase{"`x`", "\"\\`x\\`\""}, ValueCase{"a\\b", "\"a\\\\b\""},
                      ValueCase{"it's", "\"it's\""}, ValueCase{"a;b|c&d", "\"a;b|c&d\""},
                      ValueCase{"~/x", "\"~/x\""}, ValueCase{"50% (x)", "\"50%% (x)\""}));

TEST(Progman, DesktopFileTextHasOneGroupAndEscapedValues) {
    EXPECT_EQ(DesktopFileText({{"Type", "Application"}, {"Name", "a\nb"}}),
              "[Desktop Entry]\nType=Application\nName=a\\nb\n");
    // Each word is quoted on its own and the words are joined with a blank. Quotes around the
    // whole line would turn it into the name of a single program.
    EXPECT_EQ(ExecValue("/a b/x", {"termine.qlm", "10"}), "\"/a b/x\" termine.qlm 10");
}

// Command lines of items against a folder of real files.
class ItemCommandTest : public ::testing::Test {
protected:
    // Makes the folders, then a small script with mode 0755, so that the file also passes as a
    // program where the execute bit is asked for.
    void Program(const std::string& relative) {
        fs::create_directories(fs::path(Dir.File(relative)).parent_path());
        Dir.Write(relative, "#!/bin/sh\n");
        ::chmod(Dir.File(relative).c_str(), 0755);
    }
    // ASSERT_TRUE returns without a value and so cannot stand in a function that returns one. A
    // failed parse is therefore reported by EXPECT_TRUE, and the caller goes on with an empty
    // command instead of reading an empty optional.
    TItemCommand Resolve(const std::string& line) {
        const auto command = ResolveItemCommand(line);
        EXPECT_TRUE(command.has_value()) << line;
        return command.value_or(TItemCommand{});
    }
    TempDir Dir;
};

TEST_F(ItemCommandTest, ExeNameFindsTheProgramFileInAnyCase) {
    Program("bin/Dadeviz");
    // No "dadeviz.exe" exists. The name without ".exe" matches "Dadeviz" when case is ignored, and
    // the result carries the spelling on disk. The rest of the line is split at blanks, and the
    // program's folder becomes the working folder.
    const auto command = Resolve(Dir.File("bin/dadeviz.exe") + " termine.qlm 10");
    EXPECT_EQ(command.Program, Dir.File("bin/Dadeviz"));
    EXPECT_EQ(command.Arguments, (std::vector<std::string>{"termine.qlm", "10"}));
    EXPECT_EQ(command.WorkingDir, Dir.File("bin"));
}

TEST_F(ItemCommandTest, ExistingExeFileIsKept) {
    Program("bin/vornaxel.exe");
    Program("bin/vornaxel");
    // Both files exist, so this fixes the order of the search: the exact name is tried before the
    // one without ".exe".
    EXPECT_EQ(Resolve(Dir.File("bin/vornaxel.exe")).Program, Dir.File("bin/vornaxel.exe"));
}

TEST_F(ItemCommandTest, LongestExistingPrefixWinsInFoldersWithBlanks) {
    Program("My"); // a file that a first-word rule would take
    Program("My Programs/Dadeviz/dadeviz");
    // Two prefixes of this line name existing files, "My" and "My Programs/Dadeviz/dadeviz.exe" in
    // its form without ".exe". The longer one has to win, otherwise "Programs/Dadeviz/dadeviz.exe"
    // would become an argument.
    const auto command = Resolve(Dir.File("My Programs/Dadeviz/dadeviz.exe") + " termine.qlm");
    EXPECT_EQ(command.Program, Dir.File("My Programs/Dadeviz/dadeviz"));
    EXPECT_EQ(command.Arguments, std::vector<std::string>{"termine.qlm"});
    EXPECT_EQ(command.WorkingDir, Dir.File("My Programs/Dadeviz"));
}

TEST_F(ItemCommandTest, MissingProgramEndsAtItsExeName) {
    // With nothing on disk to decide, the text up to ".exe" is the program, including the blank in
    // "No Such". The name is kept as written, because there is no file whose spelling could
    // replace it.
    const auto command = Resolve(Dir.File("No Such/dadeviz.exe") + " termine.qlm 10");
    EXPECT_EQ(command.Program, Dir.File("No Such/dadeviz.exe"));
    EXPECT_EQ(command.Arguments, (std::vector<std::string>{"termine.qlm", "10"}));
}

TEST_F(ItemCommandTest, QuotedProgramAndArguments) {
    Program("a b/x");
    // The quotes settle where the program ends, so the blank in "a b" needs no search. The two
    // blanks before "plain" do not produce an empty argument between them.
    const auto command = Resolve("\"" + Dir.File("a b/x") + "\" \"two words\"  plain");
    EXPECT_EQ(command.Program, Dir.File("a b/x"));
    EXPECT_EQ(command.Arguments, (std::vector<std::string>{"two words", "plain"}));
}

TEST_F(ItemCommandTest, WinHelpOpensTheHtmlPageBesideTheHelpFile) {
    fs::create_directories(Dir.File("My Help"));
    Dir.Write("My Help/VORNAXEL.html", "<html></html>");
    // The viewer is recognised by its name in any case, with or without folder and ".exe", and
    // none of the three exists here. The page is looked up by the help file's name with case
    // ignored: "vornaxel.hlp" finds "VORNAXEL.html".
    for (const auto* viewer : {"winhelp.exe", "WINHELP", "C:/Windows/winhlp32.exe"}) {
        const auto command = Resolve(std::string(viewer) + " " + Dir.File("My Help/vornaxel.hlp"));
        EXPECT_EQ(command.Program, "xdg-open") << viewer;
        EXPECT_EQ(command.Arguments, std::vector<std::string>{Dir.File("My Help/VORNAXEL.html")});
        EXPECT_EQ(command.WorkingDir, Dir.File("My Help"));
    }
    // Without a page on disk the name it will have is written.
    EXPECT_EQ(Resolve("winhelp.exe " + Dir.File("x.hlp")).Arguments,
              std::vector<std::string>{Dir.File("x.html")});
}

// Program and Found differ in purpose: the first is created before the call, the second is what
// the call has to report. Both are joined to the test folder, as the command text is.
struct AddItemCase {
    const char* Name;
    const char* Program;   // relative to the test folder; made as a program file
    const char* Arguments; // after "<test folder>/"
    const char* Found;     // the program found, relative to the test folder
    std::vector<std::string> ProgramArguments;
    const char* Title;
};

void PrintTo(const AddItemCase& c, std::ostream* os) {
    *os << c.Name;
}

class AddItemSplit : public ::testing::TestWithParam<AddItemCase> {
protected:
    TempDir Dir;
};

// The command ends where its program exists; the title is data, whatever it holds.
TEST_P(AddItemSplit, CommandEndsAtTheExistingProgram) {
    const auto& param = GetParam();
    // "Programme" is a decoy made for every row. In the row CommaInFolder it is exactly the path
    // up to the first comma, so a split at that comma would find a file and wrongly stop there.
    for (const char* file : {param.Program, "Programme"}) {
        fs::create_directories(fs::path(Dir.File(file)).parent_path());
        Dir.Write(file, "#!/bin/sh\n");
        ::chmod(Dir.File(file).c_str(), 0755);
    }
    // File() puts the test folder in front of the whole text, so the program path becomes absolute
    // while arguments and title follow unchanged.
    const auto item = ResolveAddItem(Dir.File(param.Arguments));
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->Command.Program, Dir.File(param.Found));
    EXPECT_EQ(item->Command.Arguments, param.ProgramArguments);
    EXPECT_EQ(item->Title, param.Title);
}

// In CommaBlankUtf8 the folder itself holds two commas and blanks. The split falls at the third
// comma, right after "x.exe", and the title keeps its own comma. QuotesAndNewlines shows that a
// title is not treated as an argument: its quotes stay. The last parameter turns Name into part of
// the test name, which is why the names are plain letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Progman, AddItemSplit,
    ::testing::Values(
        AddItemCase{"Plain",
                    "T/Dadeviz",
                    "T/dadeviz.exe termine.qlm,Termine",
                    "T/Dadeviz",
                    {"termine.qlm"},
                    "Termine"},
        AddItemCase{"CommaInFolder",
                    "Programme, Tools/D/Dadeviz",
                    "Programme, Tools/D/dadeviz.exe TERMINE.QLM 10,Quilm",
                    "Programme, Tools/D/Dadeviz",
                    {"TERMINE.QLM", "10"},
                    "Quilm"},
        AddItemCase{"CommaBlankUtf8",
                    "A, b c,\xC3\xBC/x",
                    "A, b c,\xC3\xBC/x.exe,Titel, mit Komma",
                    "A, b c,\xC3\xBC/x",
                    {},
                    "Titel, mit Komma"},
        AddItemCase{"NoTitle", "T/x", "T/x.exe", "T/x", {}, ""},
        AddItemCase{"InjectedCommands",
                    "T/Dadeviz",
                    "T/dadeviz.exe 10,Quilm)][CreateGroup(Autostart)][AddItem(/usr/bin/xmessage "
                    "pwned,Injected",
                    "T/Dadeviz",
                    {"10"},
                    "Quilm)][CreateGroup(Autostart)][AddItem(/usr/bin/xmessage pwned,Injected"},
        AddItemCase{"QuotesAndNewlines",
                    "T/Dadeviz",
                    "T/dadeviz.exe,\"a\" ,\n\"b\"(",
                    "T/Dadeviz",
                    {},
                    "\"a\" ,\n\"b\"("}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(ItemCommandTest, HelpFileWithCommasInItsFolder) {
    fs::create_directories(Dir.File("a, b"));
    Dir.Write("a, b/vornaxel.html", "<html></html>");
    // The comma after "a" belongs to the folder and the one after ".hlp" starts the title. The
    // page on disk marks the end of the command, just as a program file does for other items.
    const auto item = ResolveAddItem("winhelp.exe " + Dir.File("a, b/vornaxel.hlp") + ",Hilfe, x");
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->Command.Program, "xdg-open");
    EXPECT_EQ(item->Command.Arguments, std::vector<std::string>{Dir.File("a, b/vornaxel.html")});
    EXPECT_EQ(item->Title, "Hilfe, x");
    // Without a page the help file ends at its ".hlp".
    const auto missing = ResolveAddItem("winhelp.exe " + Dir.File("c, d/x.hlp") + ",Hilfe");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->Command.Arguments, std::vector<std::string>{Dir.File("c, d/x.html")});
    EXPECT_EQ(missing->Title, "Hilfe");
}

TEST_F(ItemCommandTest, EmptyCommandLineIsNone) {
    EXPECT_FALSE(ResolveAddItem("").has_value());
    // A blank in front of the comma is no command, even though a title follows. A help viewer with
    // nothing to open, as in the last check, counts as none as well.
    EXPECT_FALSE(ResolveAddItem(" ,Title").has_value());
    EXPECT_FALSE(ResolveItemCommand("").has_value());
    EXPECT_FALSE(ResolveItemCommand("   ").has_value());
    EXPECT_FALSE(ResolveItemCommand("winhelp.exe   ").has_value());
}

TEST_F(ItemCommandTest, FindProgramFileIgnoresFoldersAndMissingFiles) {
    // The folder has the very name the search is after, both directly and once ".exe" is taken
    // off, yet only a file may be returned. "Not found" is the empty string, not an error.
    fs::create_directories(Dir.File("dadeviz"));
    EXPECT_EQ(FindProgramFile(Dir.File("dadeviz.exe")), "");
    EXPECT_EQ(FindProgramFile(Dir.File("dadeviz")), "");
    EXPECT_EQ(FindProgramFile("dadeviz.exe"), "");
    Program("Setup");
    // The suffix is recognised in capitals too: "SETUP.EXE" loses ".EXE", and "SETUP" then matches
    // "Setup". The result has the spelling on disk.
    EXPECT_EQ(FindProgramFile(Dir.File("SETUP.EXE")), Dir.File("Setup"));
}

} // namespace
