#pragma once
// The calendar server's password for the command line: never an argument (other users see the
// command lines of a machine), but the environment or a prompt on the terminal without echo.
#include <optional>
#include <string>

// The environment variable that may hold the password.
inline constexpr char kCaldavPasswordVariable[] = "VORNAXEL_CALDAV_PASSWORD";

// The password from kCaldavPasswordVariable, when set.
std::optional<std::string> CaldavPasswordFromEnvironment();

// Asks on the controlling terminal (/dev/tty) with echo off; nothing when there is no terminal
// or the input ended.
std::optional<std::string> CaldavPasswordPrompt(const std::string& prompt);
