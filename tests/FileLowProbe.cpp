// Test helper started by ExecProgram: records its current folder and its arguments,
// each followed by a zero byte, in the file named by FILELOW_PROBE_OUT.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* out = std::getenv("FILELOW_PROBE_OUT");
    if (!out)
        return 2;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return 3;
    std::string record = cwd;
    record.push_back('\0');
    for (int i = 1; i < argc; ++i) {
        record += argv[i];
        record.push_back('\0');
    }
    // Written aside and renamed, so the test never sees half a record.
    const std::string part = std::string(out) + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file)
        return 4;
    const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
    if (std::fclose(file) != 0 || !written)
        return 5;
    return std::rename(part.c_str(), out) == 0 ? 0 : 6;
}
