/*
 * Restores a file's own line order after its lines were edited in another order. InFileOrder pairs
 * the lines of both lists by identity, and LineBreakOf and JoinLines supply the bytes between
 * them.
 */
#include "LngFileOrder.h"

#include <deque>
#include <map>
#include <vector>

namespace {
// What identifies a line across the two orders: its key, or the whole line without "=".
std::string identity(const std::string& line) {
    // The prefixes keep a bare line "~A" ("L~A") apart from the key of "~A=x" ("K~A").
    const auto eq = line.find('=');
    return eq == std::string::npos ? "L" + line : "K" + line.substr(0, eq);
}
} // namespace

std::string LineBreakOf(const std::string& bytes) {
    const auto at = bytes.find_first_of("\r\n");
    if (at == std::string::npos)
        return "\r\n";
    if (bytes[at] == '\n')
        return "\n";
    return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? "\r\n" : "\r";
}

TStringList InFileOrder(const TStringList& text, const TStringList& file) {
    std::map<std::string, std::deque<size_t>> byIdentity;
    const auto& lines = text.Lines();
    // Indexes are queued in rising order, so taking from the front pairs the n-th duplicate with
    // the n-th. Text B=x, A=y, A=z, C=w and file A=1, B=2, A=3 give A=y, B=x, A=z, C=w.
    for (size_t i = 0; i < lines.size(); ++i)
        byIdentity[identity(lines[i])].push_back(i);
    std::vector<bool> placed(lines.size(), false);
    TStringList out;
    out.Reserve(text.Count());
    for (const auto& line : file.Lines()) {
        const auto it = byIdentity.find(identity(line));
        if (it == byIdentity.end() || it->second.empty())
            continue; // no longer in the text
        const size_t i = it->second.front();
        it->second.pop_front();
        placed[i] = true;
        out.Add(lines[i]);
    }
    for (size_t i = 0; i < lines.size(); ++i)
        if (!placed[i])
            out.Add(lines[i]);
    return out;
}

std::string JoinLines(const TStringList& lines, const std::string& lineBreak) {
    std::string out;
    for (const auto& line : lines.Lines())
        out += line + lineBreak;
    return out;
}
