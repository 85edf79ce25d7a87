#pragma once
// Writing values of freedesktop desktop entries (UTF-8 texts).
#include <string>
#include <utility>
#include <vector>

// A value of type string or localestring: backslash, line feed, tab and carriage return as
// escape sequences, a leading blank as "\s", other control characters as blanks. The result
// never holds a line break, so a value cannot add a line or a key.
std::string EscapeDesktopValue(const std::string& value);

// One word of an Exec value: in double quotes when it holds a reserved character (or is
// empty), with '"', '`', '$' and '\' escaped inside the quotes, and "%" doubled (no field code).
std::string QuoteExecArgument(const std::string& argument);

// The Exec value of a program and its arguments (before EscapeDesktopValue).
std::string ExecValue(const std::string& program, const std::vector<std::string>& arguments);

using TDesktopKeys = std::vector<std::pair<std::string, std::string>>;

// A file with the one group "[Desktop Entry]" and these keys, each value escaped.
std::string DesktopFileText(const TDesktopKeys& keys);
