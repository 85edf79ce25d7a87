#include "LngTool.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "LTrans.h"
#include "SysUtils.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

constexpr size_t kMaxValue = 255;

std::string readAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TStringList loadLines(const std::string& name, bool scrambled) {
    TStringList lines;
    if (name == "-")
        lines.SetText(readAll(std::cin));
    else
        lines.LoadFromFile(FilePath(name)); // argv's bytes, as the system gave them
    if (scrambled)
        for (int i = 0; i < lines.Count(); ++i)
            lines.Put(i, DescrambleLine(lines[i]));
    return lines;
}

void writeLines(const TStringList& lines, const std::string& name) {
    if (name.empty() || name == "-") {
        const std::string text = lines.Text();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    lines.SaveToFile(FilePath(name));
}

int usage() {
    std::cerr << "usage:\n"
                 "  lngtool scramble [IN [OUT]]        plain to stored form (\"-\" or none: "
                 "stdin/stdout)\n"
                 "  lngtool descramble [IN [OUT]]      stored form to plain\n"
                 "  lngtool check FILE [--plain]       list lines a translator must look at\n"
                 "  lngtool diff FILE1 FILE2 [--plain] list keys one file has and the other lacks\n"
                 "  lngtool join -o OUT [--plain] SOURCE...  build a language file from sources\n";
    return 2;
}

int convert(const std::vector<std::string>& args, bool scramble) {
    const std::string in = args.size() > 1 ? args[1] : "-";
    const std::string out = args.size() > 2 ? args[2] : "-";
    TStringList lines = loadLines(in, false);
    for (int i = 0; i < lines.Count(); ++i)
        lines.Put(i, scramble ? ScrambleLine(lines[i]) : DescrambleLine(lines[i]));
    writeLines(lines, out);
    return 0;
}

} // namespace

std::vector<TLngProblem> CheckLanguageLines(const TStringList& lines) {
    std::vector<TLngProblem> problems;
    std::map<std::string, int> firstLine;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string& line = lines[i];
        const std::string key = KeyOfLine(line);
        const std::string value = ValueOfLine(line);
        const int number = i + 1;
        if (value.empty() || value == key)
            problems.push_back({number, "missing translation", line});
        if (!key.empty() && key[0] != '~')
            problems.push_back({number, "key without \"~\"", line});
        if (!key.empty()) {
            const auto [it, inserted] = firstLine.emplace(UpperCaseGerman(key), number);
            if (!inserted)
                problems.push_back(
                    {number, "duplicate key (first in line " + std::to_string(it->second) + ")",
                     line});
        }
        const std::string trimmed = TrimmedCopy(line);
        const auto eq = trimmed.find('=');
        if (eq != std::string::npos && trimmed.size() - eq - 1 > kMaxValue)
            problems.push_back({number, "value over 255 characters", line.substr(0, 60) + "..."});
    }
    return problems;
}

TStringList JoinSources(const std::vector<TStringList>& sources, bool plain) {
    TStringList out;
    for (const auto& source : sources)
        for (const auto& line : source.Lines()) {
            if (TrimmedCopy(line).empty() || line[0] == '#')
                continue;
            out.Add(plain ? line : ScrambleLine(line));
        }
    return out;
}

std::vector<std::string> KeysMissingIn(const TStringList& have, const TStringList& lack) {
    std::set<std::string> present;
    for (const auto& line : lack.Lines())
        present.insert(UpperCaseGerman(KeyOfLine(line)));
    std::vector<std::string> missing;
    std::set<std::string> seen;
    for (const auto& line : have.Lines()) {
        const std::string key = UpperCaseGerman(KeyOfLine(line));
        if (!present.count(key) && seen.insert(key).second)
            missing.push_back(KeyOfLine(line));
    }
    return missing;
}

int RunLngTool(const std::vector<std::string>& args) {
    if (args.empty())
        return usage();
    try {
        const std::string& command = args[0];
        if (command == "scramble" || command == "descramble")
            return convert(args, command == "scramble");
        if (command == "check" && args.size() >= 2) {
            const bool plain = args.size() > 2 && args[2] == "--plain";
            const auto problems = CheckLanguageLines(loadLines(args[1], !plain));
            for (const auto& p : problems)
                std::cout << args[1] << ":" << p.Line << ": " << p.Kind << ": " << p.Text << "\n";
            return problems.empty() ? 0 : 1;
        }
        if (command == "diff" && args.size() >= 3) {
            const bool plain = args.size() > 3 && args[3] == "--plain";
            const TStringList a = loadLines(args[1], !plain);
            const TStringList b = loadLines(args[2], !plain);
            const auto onlyA = KeysMissingIn(a, b);
            const auto onlyB = KeysMissingIn(b, a);
            for (const auto& k : onlyA)
                std::cout << "only in " << args[1] << ": " << k << "\n";
            for (const auto& k : onlyB)
                std::cout << "only in " << args[2] << ": " << k << "\n";
            return onlyA.empty() && onlyB.empty() ? 0 : 1;
        }
        if (command == "join") {
            std::string out;
            bool plain = false;
            std::vector<TStringList> sources;
            for (size_t i = 1; i < args.size(); ++i) {
                if (args[i] == "-o" && i + 1 < args.size())
                    out = args[++i];
                else if (args[i] == "--plain")
                    plain = true;
                else
                    sources.push_back(loadLines(args[i], false));
            }
            if (out.empty() || sources.empty())
                return usage();
            JoinSources(sources, plain).SaveToFile(FilePath(out));
            return 0;
        }
        return usage();
    } catch (const Exception& e) {
        std::cerr << "lngtool: " << AnsiToUtf8(e.what()) << "\n";
        return 2;
    }
}
