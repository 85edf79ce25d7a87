/*
 * Takes bracketed command texts apart into a name and raw arguments, in two ways.
 * ParseProgmanCommands reads a row from left to right and has to find where each argument list
 * ends, so it tracks quotes and looks ahead at each ")". ParseProgmanCommand works inward from
 * both ends of the text, so nothing between the outer parentheses can end the command early. Raw
 * arguments stay untouched until GroupNameArgument or ProgmanArguments cleans them.
 */
#include "ProgmanCommand.h"

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::size_t skipSpace(const std::string& text, std::size_t pos) {
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    return pos;
}

// The ")" at pos ends a command when "]" follows, and then the end or the next command.
bool closesCommand(const std::string& text, std::size_t pos) {
    std::size_t p = skipSpace(text, pos + 1);
    if (p >= text.size() || text[p] != ']')
        return false;
    p = skipSpace(text, p + 1);
    // A title holding "a)] b" does not end the command, because "b" is neither the end nor a "[".
    return p == text.size() || text[p] == '[';
}

// Walks an argument list; a quote counts only where it opens an argument, so that a stray
// quote inside a title stays an ordinary character.
class ArgumentScanner {
public:
    // Feeds one character; true when it is a comma that separates arguments.
    bool Separator(char c) {
        if (quoted_) {
            // atStart_ stays false after the closing quote, so a further quote in the same
            // argument is an ordinary character.
            quoted_ = c != '"';
            return false;
        }
        if (c == '"' && atStart_) {
            quoted_ = true;
            atStart_ = false;
            return false;
        }
        if (c == ',') {
            atStart_ = true;
            return true;
        }
        // Blanks leave atStart_ set, so in "a, "b,c"" the quote still opens the second argument.
        if (!isBlank(c))
            atStart_ = false;
        return false;
    }
    bool Quoted() const { return quoted_; }
    void Continue() { atStart_ = false; }

private:
    bool atStart_ = true;
    bool quoted_ = false;
};

// In "x,A (b))]" the first ")" is passed over because another ")" follows it, and the second one
// ends the list. A quote that opens an argument and is never closed hides every later ")", which
// gives npos.
std::size_t argumentsEnd(const std::string& text, std::size_t begin) {
    ArgumentScanner scanner;
    for (std::size_t p = begin; p < text.size(); ++p) {
        scanner.Separator(text[p]);
        if (!scanner.Quoted() && text[p] == ')' && closesCommand(text, p))
            return p;
    }
    return std::string::npos;
}

std::string cleanArgument(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    std::string argument = text.substr(first, last - first);
    // The second quote must be the last character: "a b" in quotes loses them, while two quoted
    // words side by side keep all four.
    if (argument.size() >= 2 && argument.front() == '"' &&
        argument.find('"', 1) == argument.size() - 1)
        return argument.substr(1, argument.size() - 2);
    return argument;
}

} // namespace

std::optional<std::vector<TProgmanCommand>> ParseProgmanCommands(const std::string& text) {
    std::vector<TProgmanCommand> commands;
    std::size_t p = skipSpace(text, 0);
    while (p < text.size()) {
        if (text[p] != '[')
            return std::nullopt;
        p = skipSpace(text, p + 1);
        const std::size_t nameStart = p;
        while (p < text.size() && isLetter(text[p]))
            ++p;
        if (p == nameStart)
            return std::nullopt;
        TProgmanCommand command{text.substr(nameStart, p - nameStart), {}};
        p = skipSpace(text, p);
        if (p < text.size() && text[p] == '(') {
            const std::size_t end = argumentsEnd(text, p + 1);
            if (end == std::string::npos)
                return std::nullopt;
            command.RawArguments = text.substr(p + 1, end - p - 1);
            p = skipSpace(text, end + 1);
        }
        if (p >= text.size() || text[p] != ']')
            return std::nullopt;
        p = skipSpace(text, p + 1);
        commands.push_back(std::move(command));
    }
    // An error further on has already dropped the commands read before it, so callers get the
    // whole row or nothing.
    if (commands.empty())
        return std::nullopt;
    return commands;
}

std::vector<std::string> ProgmanArguments(const std::string& raw, std::size_t maxCount) {
    std::vector<std::string> arguments;
    // Blank text gives no arguments, but a lone comma gives two empty ones when there is no limit.
    if (cleanArgument(raw).empty() && raw.find(',') == std::string::npos)
        return arguments;
    ArgumentScanner scanner;
    std::size_t start = 0;
    for (std::size_t p = 0; p < raw.size(); ++p) {
        if (!scanner.Separator(raw[p]))
            continue;
        // With maxCount 2, "a,b,c" is cut at the first comma only and gives "a" and "b,c".
        if (maxCount != 0 && arguments.size() + 1 >= maxCount) {
            scanner.Continue(); // the last argument takes the rest, commas included
            continue;
        }
        arguments.push_back(cleanArgument(raw.substr(start, p - start)));
        start = p + 1;
    }
    arguments.push_back(cleanArgument(raw.substr(start)));
    return arguments;
}

// Bytes outside A to Z must match exactly, so accented UTF-8 letters that differ in case count as
// different.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool KnownProgmanCommand(const TProgmanCommand& command) {
    if (SameName(command.Name, "CreateGroup") || SameName(command.Name, "ShowGroup"))
        return !GroupNameArgument(command.RawArguments).empty();
    if (SameName(command.Name, "AddItem")) {
        const std::string line = cleanArgument(command.RawArguments);
        // A leading comma means a title without a command line.
        return !line.empty() && line.front() != ',';
    }
    return false;
}

std::optional<TProgmanCommand> ParseProgmanCommand(const std::string& text) {
    std::size_t p = skipSpace(text, 0);
    std::size_t end = text.size();
    while (end > p && isSpace(text[end - 1]))
        --end;
    // The test of p against end comes first, as end - 1 would wrap round on an empty text.
    if (p >= end || text[p] != '[' || text[end - 1] != ']')
        return std::nullopt;
    p = skipSpace(text, p + 1);
    const std::size_t nameStart = p;
    while (p < end && isLetter(text[p]))
        ++p;
    if (p == nameStart)
        return std::nullopt;
    TProgmanCommand command{text.substr(nameStart, p - nameStart), {}};
    std::size_t last = end - 1; // the closing "]"
    while (last > p && isSpace(text[last - 1]))
        --last;
    p = skipSpace(text, p);
    if (p == last)
        return command;
    // The ")" must lie behind the "(", or the length computed below would wrap round.
    if (text[p] != '(' || last <= p + 1 || text[last - 1] != ')')
        return std::nullopt;
    command.RawArguments = text.substr(p + 1, last - 1 - (p + 1));
    return command;
}

std::string GroupNameArgument(const std::string& raw) {
    const auto comma = raw.find_last_of(',');
    if (comma != std::string::npos) {
        const std::string number = cleanArgument(raw.substr(comma + 1));
        // An empty text passes as a number too. "Tools, New,0" gives "Tools, New", while "Tools,
        // New" stays whole.
        if (number.find_first_not_of("0123456789") == std::string::npos)
            return cleanArgument(raw.substr(0, comma));
    }
    return cleanArgument(raw);
}
