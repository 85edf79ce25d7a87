/*
 * Ends the process through a replaceable handler, and flushes the C output streams itself because
 * _Exit skips that along with destructors.
 */
#include "Halt.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::function<void(int)>& haltHandler() {
    static std::function<void(int)> handler;
    return handler;
}
} // namespace

void HaltProgram(int exitCode) {
    if (haltHandler())
        haltHandler()(exitCode);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void SetHaltHandler(std::function<void(int)> handler) {
    haltHandler() = std::move(handler);
}
