// The installer's file copy against cp -r, in one run on the same disk: 300 files of 1 MiB and
// 3,000 files of 100 KiB. Prints the median of five runs of each and their ratio.
#include "FileLow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's run order alone. The vector must not be empty; an
// even count would give the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void makeSource(const fs::path& dir, int files, size_t size) {
    fs::create_directories(dir);
    std::string bytes(size, '\0');
    // 131 is odd, so the product runs through all 256 byte values before repeating; i / 4093
    // shifts that pattern by one every 4093 bytes.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
    for (int i = 0; i < files; ++i)
        std::ofstream(dir / ("file" + std::to_string(i) + ".dat"), std::ios::binary) << bytes;
}

// Clearing the target and listing the names happen before the clock starts, so the time covers the
// FileCopy calls alone, while timeCp also pays for starting a process and walking the folder.
double timeFileCopy(const fs::path& source, const fs::path& target) {
    fs::remove_all(target);
    fs::create_directories(target);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(source))
        names.push_back(entry.path().filename().native());
    const auto start = std::chrono::steady_clock::now();
    for (const auto& name : names)
        FileCopy(FilePath((source / name).native()), FilePath((target / name).native()));
    return seconds(start);
}

double timeCp(const fs::path& source, const fs::path& target) {
    // The target has to be gone: cp -r into an existing folder would put the source inside it as a
    // subfolder.
    fs::remove_all(target);
    const std::string command = "cp -r '" + source.native() + "' '" + target.native() + "'";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "cp failed\n");
    return seconds(start);
}

} // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "bench_copy";
    // The whole folder is deleted here and again after each case, so an argument must name one
    // whose contents can be lost.
    fs::remove_all(root);
    struct Case {
        int Files;
        size_t Size;
        double Limit;
    };
    bool ok = true;
    for (const Case c : {Case{300, 1u << 20, 1.5}, Case{3000, 100u << 10, 3.0}}) {
        const fs::path source = root / "source";
        makeSource(source, c.Files, c.Size);
        std::vector<double> ours;
        std::vector<double> cp;
        // The two copies take turns, so a slow spell of the disk tends to touch both medians.
        for (int run = 0; run < 5; ++run) {
            cp.push_back(timeCp(source, root / "by-cp"));
            ours.push_back(timeFileCopy(source, root / "by-filecopy"));
        }
        // Above 1 FileCopy is the slower: 0.50 s against 0.40 s gives 1.25, within a limit of 1.5.
        const double ratio = median(ours) / median(cp);
        std::printf(
            "%5d files of %4zu KiB: FileCopy %.3f s, cp -r %.3f s, ratio %.2f (limit %.1f)\n",
            c.Files, c.Size >> 10, median(ours), median(cp), ratio, c.Limit);
        // One missed limit makes the exit code 1, but the remaining case is still measured and
        // printed.
        ok = ok && ratio <= c.Limit;
        fs::remove_all(root);
    }
    return ok ? 0 : 1;
}
