/*
 * Builds the text of a desktop entry in two layers of escaping. ExecValue quotes each word for the
 * command line, and DesktopFileText escapes whole values for the file, so the argument a$b becomes
 * "a\$b" in the first layer and "a\\$b" in the second.
 */
#include "DesktopEntry.h"

std::string EscapeDesktopValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            out += i == 0 ? "\\s" : " ";
            break;
        default:
            // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text whole.
            out.push_back(c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c));
        }
    }
    return out;
}

std::string QuoteExecArgument(const std::string& argument) {
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument needs quotes, or the word would vanish from the command line.
    const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
    std::string out;
    if (quote)
        out.push_back('"');
    for (const char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out.push_back('\\');
        out.push_back(c);
        // Doubled with or without quotes: 50% becomes 50%%.
        if (c == '%')
            out.push_back('%');
    }
    if (quote)
        out.push_back('"');
    return out;
}

std::string ExecValue(const std::string& program, const std::vector<std::string>& arguments) {
    std::string exec = QuoteExecArgument(program);
    for (const auto& argument : arguments)
        exec += " " + QuoteExecArgument(argument);
    return exec;
}

std::string DesktopFileText(const TDesktopKeys& keys) {
    std::string text = "[Desktop Entry]\n";
    // Keys are written as given, in the order of the list; only values are escaped.
    for (const auto& [key, value] : keys)
        text += key + "=" + EscapeDesktopValue(value) + "\n";
    return text;
}
