#include "ItemCommand.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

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
// Only the matching names are kept and sorted: an installation folder may hold thousands.
std::string findInFolder(const std::string& folder, const std::vector<std::string>& wanted) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (std::any_of(wanted.begin(), wanted.end(),
                            [&](const std::string& w) { return sameIgnoringCase(name, w); }))
                names.push_back(name);
        }
        ::closedir(dir);
    }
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

// Where the command line ends: at the first comma outside quotes (titled), else at the end.
std::size_t commandEnd(const std::string& text, bool titled) {
    if (!titled)
        return text.size();
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == ',' && !quoted)
            return i;
    }
    return text.size();
}

// A title as it stands between the comma and the end: blanks and tabs around it removed, and the
// quotes of a title quoted as a whole.
std::string cleanTitle(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    std::string title = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (title.size() >= 2 && title.front() == '"' && title.find('"', 1) == title.size() - 1)
        return title.substr(1, title.size() - 2);
    return title;
}

// Positions where a program path may end: before a blank (or, with a title, a comma) that
// follows another character, and the end.
std::vector<std::size_t> pathEnds(const std::string& line, std::size_t from, bool titled) {
    std::vector<std::size_t> ends;
    for (std::size_t i = from + 1; i < line.size(); ++i)
        if ((line[i] == ' ' || (titled && line[i] == ',')) && line[i - 1] != ' ')
            ends.push_back(i);
    ends.push_back(line.size());
    return ends;
}

struct Split {
    TItemCommand Command;
    std::string Title;
};

std::optional<Split> withTitle(TItemCommand command, const std::string& rest, bool titled) {
    const std::size_t end = commandEnd(rest, titled);
    Split split{std::move(command), {}};
    if (end < rest.size())
        split.Title = cleanTitle(rest.substr(end + 1));
    split.Command.Arguments = splitArguments(rest.substr(0, end));
    return split;
}

// "winhelp.exe <help file>": the help file is the longest text up to a comma or the end that
// ends in ".hlp" and whose HTML page exists, else the shortest one ending in ".hlp", else the text
// up to the first comma.
std::optional<Split> helpItem(const std::string& line, std::size_t firstBlank, bool titled) {
    if (firstBlank == std::string::npos)
        return std::nullopt;
    const std::string tail = line.substr(firstBlank);
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; titled && i < tail.size(); ++i)
        if (tail[i] == ',')
            ends.push_back(i);
    ends.push_back(tail.size());
    std::optional<std::size_t> chosen;
    for (auto it = ends.rbegin(); !chosen && it != ends.rend(); ++it) {
        const std::string file = unquote(trimBlanks(tail.substr(0, *it)));
        if (endsWithIgnoringCase(file, ".hlp") && isRegularFile(HelpPageFor(file)))
            chosen = *it;
    }
    for (auto it = ends.begin(); !chosen && it != ends.end(); ++it)
        if (endsWithIgnoringCase(trimBlanks(tail.substr(0, *it)), ".hlp"))
            chosen = *it;
    const std::size_t end = chosen.value_or(ends.front());
    const std::string helpFile = unquote(trimBlanks(tail.substr(0, end)));
    if (helpFile.empty())
        return std::nullopt;
    const std::string page = HelpPageFor(helpFile);
    Split split{TItemCommand{"xdg-open", {page}, folderOf(page)}, {}};
    if (end < tail.size())
        split.Title = cleanTitle(tail.substr(end + 1));
    return split;
}

std::optional<Split> resolve(const std::string& text, bool titled) {
    const std::string line = trimBlanks(text);
    if (line.empty() || line.front() == ',')
        return std::nullopt;

    const auto firstBlank = line.find(' ');
    if (isHelpViewer(line.substr(0, std::min(firstBlank, commandEnd(line, titled)))))
        return helpItem(line, firstBlank, titled);

    if (line.front() == '"') {
        const auto close = line.find('"', 1);
        const std::string program = line.substr(1, close == std::string::npos ? close : close - 1);
        const std::string found = FindProgramFile(program);
        const std::string path = found.empty() ? program : found;
        if (path.empty())
            return std::nullopt;
        return withTitle(TItemCommand{path, {}, folderOf(path)},
                         close == std::string::npos ? std::string() : line.substr(close + 1),
                         titled);
    }

    // The longest prefix that names an existing file is the program, so blanks and commas in
    // folder names need no quotes; a title after the command never forms such a name.
    const auto ends = pathEnds(line, 0, titled);
    std::optional<std::size_t> chosen;
    std::string program;
    for (auto it = ends.rbegin(); !chosen && it != ends.rend(); ++it) {
        const std::string prefix = line.substr(0, *it);
        if (prefix.find('/') == std::string::npos)
            continue;
        program = FindProgramFile(prefix);
        if (!program.empty())
            chosen = *it;
    }
    for (auto it = ends.begin(); !chosen && it != ends.end(); ++it)
        if (endsWithIgnoringCase(line.substr(0, *it), ".exe"))
            chosen = *it;
    if (!chosen) {
        // The first word, which with a title ends at the first blank or comma.
        chosen = std::min(firstBlank, commandEnd(line, titled));
    }
    if (program.empty())
        program = line.substr(0, *chosen);
    return withTitle(TItemCommand{program, {}, folderOf(program)}, line.substr(*chosen), titled);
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
    auto split = resolve(commandLine, false);
    if (!split)
        return std::nullopt;
    return std::move(split->Command);
}

std::optional<TAddItem> ResolveAddItem(const std::string& rawArguments) {
    auto split = resolve(rawArguments, true);
    if (!split)
        return std::nullopt;
    return TAddItem{std::move(split->Command), std::move(split->Title)};
}
