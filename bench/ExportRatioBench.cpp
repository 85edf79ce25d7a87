// vornaxel-export against the loops a programmer would write instead, whole processes, in one
// run: a 1,000,000-record dBASE table (date, flag, two 30-character texts, every 1000th record
// deleted) through a shapelib read loop and a plain C reader over the mapped file, and the same
// records as a Paradox table through a pxlib read loop. Every loop writes the export's lines
// ("dd.mm.yyyy","","text text" CR LF, code page 850) and its file is checked against the
// export's. The same table as an iCalendar file and as CSV is timed beside the lines. Prints the
// median of 5 runs of each and the ratios with their goals.
//   bench_export [--records N] [--runs N] [--keep FOLDER]
// --keep writes the tables and files into FOLDER and leaves them there (tables already there are
// used as they are), for a profile of one program.
// The same program is each loop when started with --loop KIND TABLE OUT (so that each runs as a
// process of its own, as the export does).
#include "ChildProcess.h"
#include "CodePage.h"
#include "DbfFixture.h"
#include "ParadoxFixture.h"
#include "TempDir.h"

#include <shapefil.h>
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The export's line form, shared by the loops: a 1 MiB buffer written with write(2).
class LineOut {
public:
    explicit LineOut(const char* path) : fd_(::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
        for (int c = 0; c < 256; ++c)
            oem_[static_cast<size_t>(c)] = AnsiToOem(std::string(1, static_cast<char>(c)))[0];
        if (fd_ < 0)
            std::exit(2);
    }
    ~LineOut() {
        flush();
        ::close(fd_);
    }
    // day, month: two characters each, year four.
    void Line(const char* day, const char* month, const char* year, const char* text, size_t n,
              const char* second, size_t m) {
        if (used_ + n + m + 32 > sizeof buffer_)
            flush();
        char* p = buffer_ + used_;
        *p++ = '"';
        p = put(p, day, 2);
        *p++ = '.';
        p = put(p, month, 2);
        *p++ = '.';
        p = put(p, year, 4);
        p = put(p, "\",\"\",\"", 6);
        for (size_t i = 0; i < n; ++i)
            *p++ = oem_[static_cast<unsigned char>(text[i])];
        *p++ = ' ';
        for (size_t i = 0; i < m; ++i)
            *p++ = oem_[static_cast<unsigned char>(second[i])];
        p = put(p, "\"\r\n", 3);
        used_ = static_cast<size_t>(p - buffer_);
    }

private:
    static char* put(char* p, const char* s, size_t n) {
        std::memcpy(p, s, n);
        return p + n;
    }
    void flush() {
        if (used_ && ::write(fd_, buffer_, used_) != static_cast<ssize_t>(used_))
            std::exit(3);
        used_ = 0;
    }
    int fd_;
    std::array<char, 256> oem_{};
    char buffer_[1 << 20];
    size_t used_ = 0;
};

size_t trimmed(const char* p, size_t n) {
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
        --n;
    return n;
}

// shapelib: DBFReadStringAttribute per field ("yyyymmdd" for the date, texts trimmed).
int shapelibLoop(const char* table, const char* out) {
    DBFHandle h = DBFOpen(table, "rb");
    if (!h)
        return 1;
    auto lines = std::make_unique<LineOut>(out);
    const int date = DBFGetFieldIndex(h, "DATUM"), text = DBFGetFieldIndex(h, "BETREFF"),
              place = DBFGetFieldIndex(h, "ORT");
    const int count = DBFGetRecordCount(h);
    std::string first;
    for (int r = 0; r < count; ++r) {
        if (DBFIsRecordDeleted(h, r))
            continue;
        char d[9] = {};
        std::strncpy(d, DBFReadStringAttribute(h, r, date), 8);
        first = DBFReadStringAttribute(h, r, text);
        const char* second = DBFReadStringAttribute(h, r, place);
        lines->Line(d + 6, d + 4, d, first.data(), first.size(), second, std::strlen(second));
    }
    lines.reset();
    DBFClose(h);
    return 0;
}

std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The file mapped, the header's field list read, each record's bytes taken where they lie.
int plainLoop(const char* table, const char* out) {
    const int fd = ::open(table, O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return 1;
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED)
        return 1;
    ::madvise(map, size, MADV_SEQUENTIAL);
    const auto* file = static_cast<const unsigned char*>(map);
    const std::uint32_t count =
        file[4] | file[5] << 8 | file[6] << 16 | std::uint32_t(file[7]) << 24;
    const size_t headerLength = le16(file + 8), recordLength = le16(file + 10);
    size_t date = 0, text = 0, textLength = 0, place = 0, placeLength = 0, offset = 1;
    for (const unsigned char* f = file + 32; *f != 0x0D && f + 32 <= file + headerLength; f += 32) {
        const char* name = reinterpret_cast<const char*>(f);
        if (std::strcmp(name, "DATUM") == 0)
            date = offset;
        else if (std::strcmp(name, "BETREFF") == 0)
            text = offset, textLength = f[16];
        else if (std::strcmp(name, "ORT") == 0)
            place = offset, placeLength = f[16];
        offset += f[16];
    }
    auto lines = std::make_unique<LineOut>(out);
    for (std::uint32_t r = 0; r < count; ++r) {
        const char* record = reinterpret_cast<const char*>(file + headerLength + r * recordLength);
        if (*record == '*')
            continue;
        const char* d = record + date;
        lines->Line(d + 6, d + 4, d, record + text, trimmed(record + text, textLength),
                    record + place, trimmed(record + place, placeLength));
    }
    lines.reset();
    ::munmap(map, size);
    ::close(fd);
    return 0;
}

void quiet(pxdoc_t*, int, const char*, void*) {}

// pxlib: PX_get_record per record, the getters per field.
int pxlibLoop(const char* table, const char* out) {
    PX_boot();
    pxdoc_t* doc = PX_new2(quiet, nullptr, nullptr, nullptr);
    if (!doc || PX_open_file(doc, table) < 0)
        return 1;
    auto lines = std::make_unique<LineOut>(out);
    const int count = PX_get_num_records(doc);
    const int fields = PX_get_num_fields(doc);
    std::vector<char> data(static_cast<size_t>(PX_get_recordsize(doc)));
    for (int r = 0; r < count; ++r) {
        if (!PX_get_record(doc, r, data.data()))
            continue;
        char d[16] = {};
        std::string texts[2];
        int offset = 0, nthText = 0;
        for (int f = 0; f < fields; ++f) {
            const pxfield_t* field = PX_get_field(doc, f);
            char* p = data.data() + offset;
            offset += field->px_flen;
            long l = 0;
            char* s = nullptr;
            if (field->px_ftype == pxfDate && PX_get_data_long(doc, p, 4, &l) > 0) {
                s = PX_date2string(doc, l, "d.m.Y");
                std::snprintf(d, sizeof d, "%s", s);
                doc->free(doc, s);
            } else if (field->px_ftype == pxfAlpha && nthText < 2) {
                if (PX_get_data_alpha(doc, p, field->px_flen, &s) > 0) {
                    texts[nthText] = s;
                    doc->free(doc, s);
                }
                ++nthText;
            }
        }
        lines->Line(d, d + 3, d + 6, texts[0].data(), texts[0].size(), texts[1].data(),
                    texts[1].size());
    }
    lines.reset();
    PX_close(doc);
    PX_delete(doc);
    return 0;
}

// Texts of up to 30 characters, some with umlauts, none with leading blanks (shapelib trims
// those, the export keeps them).
std::string subject(int i) {
    static const char* kSubjects[] = {"Weihnachtsfeier im B\xFC"
                                      "ro",
                                      "Zahnarzt Dr. B\xE4r",
                                      "Stra\xDF"
                                      "enfest Nord",
                                      "Geburtstag Oma",
                                      "Elternabend Klasse 4b",
                                      "Jahreshauptversammlung Verein"};
    return kSubjects[i % 6];
}

std::string place(int i) {
    return "K\xF6ln-S\xFC"
           "d Haus " +
           std::to_string(i % 9973);
}

void writeTables(const std::string& dbfPath, const std::string& pxPath, int records) {
    {
        DbfFixture dbf;
        dbf.languageDriver = 0x57; // Windows 1252
        dbf.fields = {
            {"DATUM", 'D', 8}, {"ERLEDIGT", 'L', 1}, {"BETREFF", 'C', 30}, {"ORT", 'C', 30}};
        for (int i = 0; i < records; ++i)
            dbf.AddRecord({DbfDate(1950 + i % 70, 1 + i % 12, 1 + i % 28), i % 3 ? "T" : "F",
                           subject(i), place(i)},
                          i % 1000 == 999);
        dbf.Write(dbfPath);
    }
    ParadoxFixture px;
    px.blockKiB = 4;
    px.fields = {
        {"Datum", 0x02, 4}, {"Erledigt", 0x09, 1}, {"Betreff", 0x01, 30}, {"Ort", 0x01, 30}};
    for (int i = 0; i < records; ++i) {
        if (i % 1000 == 999)
            continue; // the records the dBASE table keeps
        px.AddRecord({PxDate(1950 + i % 70, 1 + i % 12, 1 + i % 28), PxLogical(i % 3 != 0),
                      PxAlpha(subject(i), 30), PxAlpha(place(i), 30)});
    }
    px.Write(pxPath);
}

// Seconds of one whole process, or a negative number when it failed.
double runProcess(const std::vector<std::string>& argv) {
    const auto start = std::chrono::steady_clock::now();
    const int code = RunChild(argv);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return code == 0 ? seconds : -1;
}

std::string self() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

struct Contender {
    const char* name;
    std::vector<std::string> argv;
    std::string output;
    std::vector<double> times;
    // Another format than the lines (timed beside them, its bytes not compared).
    bool otherFormat = false;
    double Median() {
        std::sort(times.begin(), times.end());
        return times.empty() ? 0 : times[times.size() / 2];
    }
};

std::string fileBytes(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[1 << 16];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.append(chunk, n);
        std::fclose(f);
    }
    return bytes;
}

int bench(int records, int runs, const std::string& keep) {
    TempDir temp;
    const TestPath dir = keep.empty() ? TestPath(temp.Path()) : TestPath(keep);
    const std::string dbf = dir + "/termine.dbf", px = dir + "/termine.db";
    auto file = [&](const char* name) { return dir + "/" + name; };
    if (keep.empty() || !std::filesystem::exists(px)) {
        std::printf("Writing the tables (%d records) ...\n", records);
        std::fflush(stdout);
        writeTables(dbf, px, records);
    }
    auto exportArgs = [&](const std::string& table, const std::string& out) {
        return std::vector<std::string>{CONVERTER_EXPORT_PROGRAM,
                                        table,
                                        "--date",
                                        "DATUM",
                                        "--text",
                                        "BETREFF",
                                        "--text",
                                        "ORT",
                                        "-o",
                                        out};
    };
    auto loopArgs = [&](const char* kind, const std::string& table, const std::string& out) {
        return std::vector<std::string>{self(), "--loop", kind, table, out};
    };
    std::vector<Contender> all;
    all.push_back(
        {"vornaxel-export (dBASE)", exportArgs(dbf, file("export.dif")), file("export.dif"), {}});
    all.push_back({"shapelib loop",
                   loopArgs("shapelib", dbf, file("shapelib.dif")),
                   file("shapelib.dif"),
                   {}});
    all.push_back({"plain C reader (mapped)",
                   loopArgs("plain", dbf, file("plain.dif")),
                   file("plain.dif"),
                   {}});
    all.push_back({"vornaxel-export (Paradox)",
                   exportArgs(px, file("export-px.dif")),
                   file("export-px.dif"),
                   {}});
    all.push_back({"pxlib loop", loopArgs("pxlib", px, file("pxlib.dif")), file("pxlib.dif"), {}});
    // The same records as a calendar and as CSV, beside the lines of the same table.
    for (const char* format : {"ics", "csv"}) {
        std::vector<std::string> argv = exportArgs(dbf, file("export-other"));
        argv.insert(argv.end(), {"--format", format});
        all.push_back(
            {format[0] == 'i' ? "vornaxel-export --format ics" : "vornaxel-export --format csv",
             argv,
             file(format[0] == 'i' ? "export-other.ics" : "export-other.csv"),
             {},
             true});
    }
    // Warm the page cache, then take turns so that a busy moment of the machine hits all alike.
    for (int run = -1; run < runs; ++run)
        for (auto& c : all) {
            std::filesystem::remove(c.output); // the export writes a new file every time
            // The files written before (the tables, the last program's file) go to the disk
            // now, not while the next program is timed.
            ::sync();
            const double seconds = runProcess(c.argv);
            if (seconds < 0) {
                std::printf("%s failed.\n", c.name);
                return 1;
            }
            if (run >= 0)
                c.times.push_back(seconds);
        }
    const std::string expected = fileBytes(all[0].output);
    bool same = !expected.empty();
    for (auto& c : all) {
        const bool equal = c.otherFormat || fileBytes(c.output) == expected;
        same = same && equal;
        const double median = c.Median(); // sorts the times
        std::printf("%-28s median %7.3f s  (%.3f .. %.3f)%s\n", c.name, median, c.times.front(),
                    c.times.back(), equal ? "" : "  (its file differs from the export's)");
    }
    const double ours = all[0].Median(), shapelib = all[1].Median(), plain = all[2].Median(),
                 oursPx = all[3].Median(), pxlib = all[4].Median(), ics = all[5].Median(),
                 csv = all[6].Median();
    const bool fasterThanShapelib = shapelib / ours >= 2.0, nearPlain = ours / plain <= 1.3,
               fasterThanPxlib = pxlib / oursPx >= 10.0;
    std::printf("\nshapelib loop / vornaxel-export   %6.2fx  (goal >= 2)    %s\n", shapelib / ours,
                fasterThanShapelib ? "met" : "MISSED");
    std::printf("vornaxel-export / plain C reader  %6.2fx  (goal <= 1.3)  %s\n", ours / plain,
                nearPlain ? "met" : "MISSED");
    std::printf("pxlib loop / vornaxel-export      %6.2fx  (goal >= 10)   %s\n", pxlib / oursPx,
                fasterThanPxlib ? "met" : "MISSED");
    const bool icsNear = ics / ours <= 3.0, csvNear = csv / ours <= 1.5;
    std::printf("--format ics / the lines (.dif)   %6.2fx  (goal <= 3)    %s\n", ics / ours,
                icsNear ? "met" : "MISSED");
    std::printf("--format csv / the lines (.dif)   %6.2fx  (goal <= 1.5)  %s\n", csv / ours,
                csvNear ? "met" : "MISSED");
    std::printf("all files the same bytes: %s\n", same ? "yes" : "NO");
    return same && fasterThanShapelib && nearPlain && fasterThanPxlib && icsNear && csvNear ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--loop") == 0) {
        const std::string kind = argv[2];
        if (kind == "shapelib")
            return shapelibLoop(argv[3], argv[4]);
        if (kind == "plain")
            return plainLoop(argv[3], argv[4]);
        if (kind == "pxlib")
            return pxlibLoop(argv[3], argv[4]);
        return 2;
    }
    int records = 1000000, runs = 5;
    std::string keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0)
            records = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--keep") == 0)
            keep = argv[i + 1];
    }
    return bench(std::max(records, 1), std::max(runs, 1), keep);
}
