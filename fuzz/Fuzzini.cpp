// Reads arbitrary bytes as an INI file; a write of one value must read back and leave every
// other value as it was.
#include "FuzzFiles.h"
#include "IniFiles.h"

#include <cstdlib>
#include <string>

namespace {
std::string iniPath() {
    return FuzzFolder() + "p.ini";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FuzzWriteFile(iniPath(), bytes);
    TIniFile ini{FilePath(iniPath())};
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
