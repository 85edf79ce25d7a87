// vornaxel-export end to end: a dBASE and a Paradox table of 1,000 and 1,000,000 appointments
// (date, subject with umlauts, place), exported with two text columns through code page 850.
// Each iteration runs the program as a script would; counters: records per second, the
// program's peak resident set (flat in the table's size when the export streams) and the size
// of the export file. The peak is the program's own high-water mark, read from /proc while it
// runs (the kernel's figure at the end would include this process's memory as a floor); the
// tables are written by child processes, so that this one stays small anyway.
#include "ChildProcess.h"
#include "DbfFixture.h"
#include "ParadoxFixture.h"
#include "TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

TempDir& folder() {
    static TempDir dir;
    return dir;
}

const char* kSubjects[] = {"Weihnachtsfeier", "Zahnarzt Dr. B\xE4r",
                           "Stra\xDF"
                           "enfest",
                           "Geburtstag Oma", "Elternabend"};

// Writes the table in a child process, so that its records never reach this one's memory.
template <class Write> void writeApart(Write write) {
    const pid_t pid = fork();
    if (pid == 0) {
        write();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

void writeDbf(const std::string& path, int records) {
    DbfFixture dbf;
    dbf.languageDriver = 0x57;
    dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 40}, {"ORT", 'C', 30}};
    for (int i = 0; i < records; ++i)
        dbf.AddRecord({DbfDate(1950 + i % 70, 1 + i % 12, 1 + i % 28), kSubjects[i % 5],
                       "K\xF6ln " + std::to_string(i % 97)});
    dbf.Write(path);
}

void writeParadox(const std::string& path, int records) {
    ParadoxFixture px;
    px.blockKiB = 4;
    px.fields = {{"DATUM", 0x02, 4}, {"BETREFF", 0x01, 40}, {"ORT", 0x01, 30}};
    for (int i = 0; i < records; ++i)
        px.AddRecord({PxDate(1950 + i % 70, 1 + i % 12, 1 + i % 28), PxAlpha(kSubjects[i % 5], 40),
                      PxAlpha("K\xF6ln " + std::to_string(i % 97), 30)});
    px.Write(path);
}

std::string table(int records, bool paradox) {
    static std::map<std::pair<int, bool>, std::string> made;
    std::string& path = made[{records, paradox}];
    if (path.empty()) {
        path = folder().File("termine" + std::to_string(records) + (paradox ? ".db" : ".dbf"));
        writeApart([&] { paradox ? writeParadox(path, records) : writeDbf(path, records); });
    }
    return path;
}

long highWaterKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Runs vornaxel-export on the table; returns its peak resident set in KiB, or -1.
long exportTable(const std::string& table, const std::string& output) {
    std::vector<std::string> argv = {CONVERTER_EXPORT_PROGRAM,
                                     table,
                                     "--date",
                                     "DATUM",
                                     "--text",
                                     "BETREFF",
                                     "--text",
                                     "ORT",
                                     "-o",
                                     output};
    const pid_t pid = StartChild(argv);
    if (pid < 0)
        return -1;
    long highest = 0;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        highest = std::max(highest, highWaterKiB(pid));
        usleep(500);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? highest : -1;
}

void run(benchmark::State& state, const std::string& table) {
    const std::string output = folder().File("export.dif");
    long peak = 0;
    for (auto _ : state) {
        const long kib = exportTable(table, output);
        if (kib < 0) {
            state.SkipWithError("vornaxel-export failed");
            return;
        }
        peak = std::max(peak, kib);
    }
    state.counters["records_per_s"] = benchmark::Counter(
        static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["peak_rss_KiB"] = static_cast<double>(peak);
    state.counters["file_MiB"] =
        static_cast<double>(std::filesystem::file_size(output)) / (1024.0 * 1024.0);
}

void BM_ExportDbf(benchmark::State& state) {
    run(state, table(static_cast<int>(state.range(0)), false));
}
void BM_ExportParadox(benchmark::State& state) {
    run(state, table(static_cast<int>(state.range(0)), true));
}

} // namespace

BENCHMARK(BM_ExportDbf)->Arg(1000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportParadox)->Arg(1000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
