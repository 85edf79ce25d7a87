#pragma once
// Command texts of the program-group service: "[Name(argument,argument)]", several in a row.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct TProgmanCommand {
    std::string Name;         // as written; compared without regard to case
    std::string RawArguments; // the text between the parentheses, untouched
};

// The commands of a text, or nothing when the text is not a row of commands. The argument
// list of a command ends at the ")" that is followed by "]" and then by the end of the text or
// the next command, so titles may hold parentheses and brackets.
std::optional<std::vector<TProgmanCommand>> ParseProgmanCommands(const std::string& text);

// The one command a text holds: "[Name]" or "[Name(arguments)]" with blanks allowed around the
// parts. The arguments are everything from the first "(" to the ")" before the closing "]",
// whatever they contain (")]", "][", commas, quotes, line breaks), so that no text inside them
// can become a further command. Nothing when the text is not of this form.
std::optional<TProgmanCommand> ParseProgmanCommand(const std::string& text);

// The group name of CreateGroup and ShowGroup arguments: everything before the last comma when
// only a number (or nothing) follows it, else the whole text; blanks around it removed.
std::string GroupNameArgument(const std::string& raw);

// Splits an argument list at commas outside quotes into at most maxCount arguments (0: no
// limit; the last takes the rest). Blanks and tabs around each argument are removed, and so
// are the quotes of an argument that is enclosed in them as a whole. An empty list gives none.
std::vector<std::string> ProgmanArguments(const std::string& raw, std::size_t maxCount = 0);

// A command the service carries out: CreateGroup and ShowGroup with a group name, AddItem with
// a command line (its title, after a comma, may be missing).
bool KnownProgmanCommand(const TProgmanCommand& command);

// Case-insensitive comparison of ASCII letters (command and group names).
bool SameName(const std::string& a, const std::string& b);
