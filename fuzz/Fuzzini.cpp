// Reads arbitrary bytes as an INI file; a write of one value must read back and leave every
// other value as it was.
#include "IniFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::string iniPath() {
    static std::string path = [] {
        char pattern[] = "/tmp/fuzzini-XXXXXX";
        return std::string(mkdtemp(pattern)) + "/p.ini";
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FILE* f = std::fopen(iniPath().c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    TIniFile ini(iniPath());
    const char* keys[] = {"LANGUAGE", "KRYPT", "HINTS", "HELPFILE", "NUMBEROFDISKS"};
    std::string before[5];
    for (int i = 0; i < 5; ++i)
        before[i] = ini.ReadString("DEFAULT", keys[i], "<none>");
    ini.WriteString("default", "language", "044");
    if (ini.ReadString("DEFAULT", "LANGUAGE", "") != "044")
        std::abort();
    for (int i = 1; i < 5; ++i)
        if (ini.ReadString("DEFAULT", keys[i], "<none>") != before[i])
            std::abort();
    return 0;
}
