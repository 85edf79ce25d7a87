// Reads arbitrary bytes as a PO and as a TS file, and as a language file sent through both
// formats: whatever is read writes and reads back the same, and a language file comes back
// line for line.
#include "CodePage.h"
#include "LngEntries.h"
#include "PoFile.h"
#include "StringList.h"
#include "TsFile.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool sameLines(const std::vector<TLngEntry>& a, const std::vector<TLngEntry>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LineOfEntry(a[i]) != LineOfEntry(b[i]) || a[i].HasEquals != b[i].HasEquals)
            return false;
    return true;
}

template <class Read, class Write>
void readAndWriteBack(const std::string& bytes, Read read, Write write) {
    std::vector<TLngEntry> entries;
    try {
        entries = read(bytes);
    } catch (const std::runtime_error&) {
        return; // refused with a message: fine
    }
    // What came in may hold anything; what goes out again must read back the same.
    for (auto& e : entries)
        if (e.Key.find_first_of("\r\n") != std::string::npos ||
            e.Value.find_first_of("\r\n") != std::string::npos)
            return; // the importer refuses these before writing
    try {
        if (!sameLines(read(write(entries, "x.049", "de", "en")), entries))
            std::abort();
    } catch (const std::runtime_error&) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TStringList lines;
    lines.SetText(bytes);
    std::vector<std::string> utf8;
    for (const auto& line : lines.Lines())
        utf8.push_back(AnsiToUtf8(line));
    const auto entries =
        ExchangeEntries(utf8, std::vector<std::string>(utf8.rbegin(), utf8.rend()));
    if (!sameLines(ReadPo(WritePo(entries, "x.049", "de", "en")), entries) ||
        !sameLines(ReadTs(WriteTs(entries, "x.049", "de", "en")), entries))
        std::abort();
    readAndWriteBack(bytes, ReadPo, WritePo);
    readAndWriteBack(bytes, ReadTs, WriteTs);
    return 0;
}
