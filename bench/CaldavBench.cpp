// The unchanged second delivery of a table to a calendar server: requests and time.
//   bench_caldav [--records N] [--program PATH]
// For each server mode (with calendar-multiget, and without it: one GET per event) a table of
// N records (2,000) is delivered once, then again unchanged; the second run's requests (from
// the server's log, Digest's 401 rounds included) and its wall time are printed. --program runs
// another vornaxel-export (e.g. an older build) the same way.
// Measured (Debug build, 2,000 records, loopback, two shared cores): with calendar-multiget 13
// requests in 1.4 s; one GET per event (the server without the REPORT, and every server before
// the REPORT was used) 2,003-2,004 requests in 94-96 s.
#include "ChildProcess.h"
#include "DbfFixture.h"
#include "TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

int lines(const std::string& text, const std::string& verb) {
    int n = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        n += verb.empty() || text.compare(at, verb.size(), verb) == 0;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    int records = 2000;
    std::string program = CONVERTER_EXPORT_PROGRAM;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--records")
            records = std::atoi(argv[i + 1]);
        else if (option == "--program")
            program = argv[i + 1];
    }
    std::printf("%-12s %8s %8s %8s %8s %10s\n", "server", "records", "requests", "GET", "REPORT",
                "seconds");
    for (const char* mode : {"plain", "nomultiget"}) {
        TempDir dir;
        DbfFixture dbf;
        dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 40}};
        for (int i = 0; i < records; ++i)
            dbf.AddRecord(
                {"2025" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "15",
                 "Termin " + std::to_string(i)});
        dbf.Write(dir.File("t.dbf"));
        const pid_t server =
            StartChild({"/usr/bin/python3", CALDAV_FAKE_SERVER, dir.File("port"), mode},
                       {dir.File("server.out"), dir.File("server.err"), {}, false});
        for (int i = 0; i < 100 && !std::filesystem::exists(dir.File("port").c_str()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!std::filesystem::exists(dir.File("port").c_str())) {
            std::fprintf(stderr, "the test server did not start\n");
            return 1;
        }
        const std::string url =
            "http://127.0.0.1:" + ReadFileBytes(dir.File("port")) + "/anna/cal/";
        setenv("VORNAXEL_CALDAV_PASSWORD", "secret", 1);
        const std::vector<std::string> call = {program,   "t.dbf",    "--date", "DATUM",  "--text",
                                               "BETREFF", "--caldav", url,      "--user", "anna"};
        const TChildOptions options{dir.File("out"), dir.File("err"), dir.Path(), false};
        int code = RunChild(call, options);
        const size_t before = ReadFileBytes(dir.File("port.log")).size();
        const auto start = std::chrono::steady_clock::now();
        code = code == 0 ? RunChild(call, options) : code;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        kill(server, SIGTERM);
        WaitChild(server);
        if (code != 0) {
            std::fprintf(stderr, "%s: exit %d: %s\n", mode, code,
                         ReadFileBytes(dir.File("err")).c_str());
            return 1;
        }
        const std::string log = ReadFileBytes(dir.File("port.log")).substr(before);
        std::printf("%-12s %8d %8d %8d %8d %10.2f\n", mode, records, lines(log, ""),
                    lines(log, "GET "), lines(log, "REPORT "), seconds);
    }
    return 0;
}
