#include "ItemCommand.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

bool endsWithIgnoringCase(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           sameIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Regular files of a folder whose names equal one of the wanted names without regard to
// case; the first wanted name that matches wins, and among its matches the smallest name.
std::string findInFolder(const std::string& folder, const std::vector<std::string>& wanted) {
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    const std::string prefix = folder.empty() ? "" : folder == "/" ? "/" : folder + "/";
    for (const auto& name : wanted)
        for (const auto& candidate : names)
            if (sameIgnoringCase(candidate, name) && isRegularFile(prefix + candidate))
                return prefix + candidate;
    return {};
}

bool isHelpViewer(const std::string& word) {
    std::string name = word.substr(word.find_last_of("/\\") + 1);
    if (endsWithIgnoringCase(name, ".exe"))
        name.resize(name.size() - 4);
    return sameIgnoringCase(name, "winhelp") || sameIgnoringCase(name, "winhlp32");
}

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string unquote(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

std::vector<std::string> splitArguments(const std::string& text) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (c == ' ' && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current.push_back(c);
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

// Splits the command line into the program and the rest.
std::pair<std::string, std::string> splitProgram(const std::string& line) {
    if (line.front() == '"') {
        const auto close = line.find('"', 1);
        if (close == std::string::npos)
            return {line.substr(1), {}};
        const std::string program = line.substr(1, close - 1);
        const std::string found = FindProgramFile(program);
        return {found.empty() ? program : found, line.substr(close + 1)};
    }
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i < line.size(); ++i)
        if (line[i] == ' ' && line[i - 1] != ' ')
            ends.push_back(i);
    ends.push_back(line.size());
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        const std::string prefix = line.substr(0, *it);
        if (prefix.find('/') == std::string::npos)
            continue;
        const std::string found = FindProgramFile(prefix);
        if (!found.empty())
            return {found, line.substr(*it)};
    }
    for (const auto end : ends)
        if (endsWithIgnoringCase(line.substr(0, end), ".exe"))
            return {line.substr(0, end), line.substr(end)};
    return {line.substr(0, ends.front()), line.substr(ends.front())};
}

} // namespace

std::string FindProgramFile(const std::string& path) {
    if (path.empty())
        return {};
    if (isRegularFile(path))
        return path;
    const std::string name = nameOf(path);
    if (name.empty() || path.find('/') == std::string::npos)
        return {};
    std::vector<std::string> wanted{name};
    if (endsWithIgnoringCase(name, ".exe") && name.size() > 4)
        wanted.push_back(name.substr(0, name.size() - 4));
    return findInFolder(folderOf(path), wanted);
}

std::string HelpPageFor(const std::string& helpFile) {
    const std::string name = nameOf(helpFile);
    const auto dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string folder = folderOf(helpFile);
    const std::string found = findInFolder(folder, {stem + ".html", stem + ".htm"});
    if (!found.empty())
        return found;
    return helpFile.substr(0, helpFile.size() - name.size()) + stem + ".html";
}

std::optional<TItemCommand> ResolveItemCommand(const std::string& commandLine) {
    const std::string line = trimBlanks(commandLine);
    if (line.empty())
        return std::nullopt;

    const auto firstBlank = line.find(' ');
    const std::string firstWord = line.substr(0, firstBlank);
    if (isHelpViewer(firstWord)) {
        const std::string helpFile =
            firstBlank == std::string::npos ? "" : unquote(trimBlanks(line.substr(firstBlank)));
        if (helpFile.empty())
            return std::nullopt;
        const std::string page = HelpPageFor(helpFile);
        return TItemCommand{"xdg-open", {page}, folderOf(page)};
    }

    auto [program, rest] = splitProgram(line);
    if (program.empty())
        return std::nullopt;
    return TItemCommand{program, splitArguments(rest), folderOf(program)};
}
