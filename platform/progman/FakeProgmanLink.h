#pragma once
// Test stand-in of the program-group service: records every command and answers as told.
// Texts that are not commands the real service knows are answered false, as there.
#include "ProgmanLinkInterface.h"

#include <set>
#include <string>
#include <vector>

class TFakeProgmanLink final : public IProgmanLink {
public:
    struct Call {
        std::string Command;
        bool Wait;
        bool Result;
    };

    bool OpenLink() override;
    bool ExecuteMacro(const std::string& Command, bool Wait) override;
    void CloseLink() override;

    // The next OpenLink calls fail (no service answers).
    void FailOpen(bool fail = true) { failOpen_ = fail; }
    // The n-th ExecuteMacro call (counted from 1 over the fake's life) returns false.
    void FailCall(int number) { failingCalls_.insert(number); }
    // Every call with exactly this text returns false.
    void FailCommand(const std::string& command) { failingCommands_.insert(command); }
    // Every call after the n-th returns false, as after a broken link.
    void BreakAfter(int number) { breakAfter_ = number; }

    bool IsOpen() const { return open_; }
    int OpenCount() const { return openCount_; }
    int CloseCount() const { return closeCount_; }
    // Every ExecuteMacro call, answered or not, in order.
    const std::vector<Call>& Calls() const { return calls_; }
    std::vector<std::string> Commands() const;

private:
    bool open_ = false;
    bool failOpen_ = false;
    int openCount_ = 0;
    int closeCount_ = 0;
    int breakAfter_ = -1;
    std::set<int> failingCalls_;
    std::set<std::string> failingCommands_;
    std::vector<Call> calls_;
};
