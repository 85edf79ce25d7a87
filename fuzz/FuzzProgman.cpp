// Reads arbitrary bytes as a command text of the program-group service (the titles in it come
// from language files). Parsing must not fail, every desktop-entry value must stay on one line,
// and a quoted Exec word must read back as the word it came from.
#include "CodePage.h"
#include "DesktopEntry.h"
#include "ProgmanCommand.h"

#include <cstdlib>
#include <string>

namespace {

// Reads one Exec word back by the quoting rules of desktop entries.
std::string unquoteExecWord(const std::string& word) {
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c == '%' && i + 1 < word.size() && word[i + 1] == '%')
            out.push_back(word[++i]);
        else if (quoted && c == '\\' && i + 1 < word.size())
            out.push_back(word[++i]);
        else if (c == '"')
            quoted = !quoted;
        else
            out.push_back(c);
    }
    return out;
}

void checkOneLine(const std::string& value) {
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto commands = ParseProgmanCommands(text)) {
        for (const auto& command : *commands) {
            if (command.Name.empty())
                std::abort();
            KnownProgmanCommand(command);
            if (ProgmanArguments(command.RawArguments, 2).size() > 2)
                std::abort();
            for (const auto& argument : ProgmanArguments(command.RawArguments))
                checkOneLine(EscapeDesktopValue(AnsiToUtf8(argument)));
        }
    }
    // The one command a call carries: its arguments are the text between the brackets.
    if (const auto command = ParseProgmanCommand(text)) {
        if (command->Name.empty() || text.find(command->RawArguments) == std::string::npos)
            std::abort();
        KnownProgmanCommand(*command);
        checkOneLine(EscapeDesktopValue(AnsiToUtf8(GroupNameArgument(command->RawArguments))));
    }
    const std::string utf8 = AnsiToUtf8(text);
    checkOneLine(EscapeDesktopValue(utf8));
    checkOneLine(EscapeDesktopValue(ExecValue(utf8, {utf8})));
    if (unquoteExecWord(QuoteExecArgument(utf8)) != utf8)
        std::abort();
    return 0;
}
