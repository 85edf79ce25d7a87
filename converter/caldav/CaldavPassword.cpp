/*
 * Fetches the password from the environment or from a prompt on the terminal. The prompt switches
 * echo off and puts the old settings back at its end; while it waits, file-level state lets a
 * signal handler do the same before the program dies.
 */
#include "CaldavPassword.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

std::optional<std::string> CaldavPasswordFromEnvironment() {
    // A variable that is set but empty gives an empty password, not "nothing".
    if (const char* value = std::getenv(kCaldavPasswordVariable))
        return std::string(value);
    return std::nullopt;
}

namespace {

// The terminal's settings while the echo is off, for a signal that ends the program meanwhile.
int promptTty = -1;
termios promptSaved{};

// Raises the signal again under its default action, so the parent process sees the program ended
// by that signal.
extern "C" void restoreEchoAndDie(int signal) {
    if (promptTty >= 0)
        tcsetattr(promptTty, TCSAFLUSH, &promptSaved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

std::optional<std::string> CaldavPasswordPrompt(const std::string& prompt) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        return std::nullopt;
    termios saved{};
    const bool canHide = tcgetattr(tty, &saved) == 0;
    using THandler = void (*)(int);
    THandler previous[3] = {};
    const int signals[3] = {SIGINT, SIGTERM, SIGHUP};
    if (canHide) {
        // Saved before the handlers are installed, so that a signal finds valid settings to
        // restore.
        promptSaved = saved;
        promptTty = tty;
        for (int i = 0; i < 3; ++i)
            previous[i] = std::signal(signals[i], restoreEchoAndDie);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Still echoes the newline of Enter, so later output starts on a fresh line.
        quiet.c_lflag |= ECHONL;
        tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    if (write(tty, prompt.data(), prompt.size()) < 0) {
        // The prompt is only a courtesy; the answer is read all the same.
    }
    std::string password;
    bool ended = true;
    char c = 0;
    while (read(tty, &c, 1) == 1) {
        if (c == '\n') {
            ended = false;
            break;
        }
        password += c;
    }
    if (canHide) {
        tcsetattr(tty, TCSAFLUSH, &saved);
        for (int i = 0; i < 3; ++i)
            std::signal(signals[i], previous[i]);
        promptTty = -1;
    }
    close(tty);
    // Enter alone is an empty password. Input that ends without a newline counts if something was
    // typed.
    if (ended && password.empty())
        return std::nullopt;
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return password;
}
