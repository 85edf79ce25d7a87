#pragma once
// Ending the program at once: no close handling, exit code as given.
// Tests install a handler that throws, so the end can be observed.
#include <functional>

[[noreturn]] void HaltProgram(int exitCode = 0);
// The handler runs first; if it returns, the process ends. An empty handler restores the default.
void SetHaltHandler(std::function<void(int)> handler);

// What the test handler of HaltProgram throws.
struct EHaltForTesting {
    int ExitCode;
};
