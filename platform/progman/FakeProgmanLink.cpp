/*
 * Judges each macro and then logs it with its result, so calls made while the link is closed,
 * unknown texts and calls told to fail all take a number too. The count runs on across CloseLink
 * and a later OpenLink.
 */
#include "FakeProgmanLink.h"

#include "ProgmanCommand.h"

bool TFakeProgmanLink::OpenLink() {
    if (open_ || failOpen_)
        return false;
    open_ = true;
    ++openCount_;
    return true;
}

bool TFakeProgmanLink::ExecuteMacro(const std::string& Command, bool Wait) {
    const int number = static_cast<int>(calls_.size()) + 1;
    const auto command = ParseProgmanCommand(Command);
    const bool known = command && KnownProgmanCommand(*command);
    // With breakAfter_ at 2, call 2 can still succeed and call 3 fails; a negative value sets no
    // limit.
    const bool result = open_ && known && failingCalls_.count(number) == 0 &&
                        failingCommands_.count(Command) == 0 &&
                        (breakAfter_ < 0 || number <= breakAfter_);
    calls_.push_back({Command, Wait, result});
    return result;
}

void TFakeProgmanLink::CloseLink() {
    if (open_)
        ++closeCount_;
    open_ = false;
}

std::vector<std::string> TFakeProgmanLink::Commands() const {
    std::vector<std::string> commands;
    for (const auto& call : calls_)
        commands.push_back(call.Command);
    return commands;
}
