// Every field of every record as text, from tables of 1,000 and 1,000,000 records: our dBASE
// reader against a shapelib read loop, our Paradox reader against a pxlib read loop. Counters:
// records per second, and how far the heap (operator new) and the resident set grew at their peak
// while reading -- the same for both sizes when reading streams.
#include "DbfFixture.h"
#include "ParadoxFixture.h"
#include "Table.h"
#include "TempDir.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>
extern "C" {
#include <paradox.h>
}

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <new>
#include <string>

// Heap accounting of everything allocated through operator new.
namespace {
// Bytes now held through operator new, counted by usable block size, which may exceed the size
// asked for. Memory that a C library takes with malloc directly is missing here and appears only
// in the resident set.
std::atomic<long long> heapNow{0};
std::atomic<long long> heapPeak{0};
} // namespace

// The default operator new[] calls this one, so arrays are counted too. A size of 0 becomes 1,
// because malloc(0) may return null and new must not.
void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const long long now = heapNow += static_cast<long long>(malloc_usable_size(p));
    long long peak = heapPeak.load();
    // A failed exchange reloads peak. With now 500 and peak 400, another thread storing 450 makes
    // this try again, while one storing 600 ends the loop.
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
// The replaced operators pair malloc with free themselves; GCC cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    if (p) {
        // The size has to be read before free, and it is the same figure operator new added, so
        // the total returns to where it was.
        heapNow -= static_cast<long long>(malloc_usable_size(p));
        std::free(p);
    }
}
// The size passed in is ignored: it is the size asked for, not the usable size that was added, and
// subtracting it would let heapNow drift.
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
#pragma GCC diagnostic pop

namespace {

// The key must include the colon. For "VmRSS:    5120 kB" atol skips the blanks, stops at the unit
// and gives 5120. A missing line or an unreadable file gives 0.
long statusKiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

// Measures the peak growth of heap and resident set over one scope.
class PeakMemory {
public:
    PeakMemory() {
        // The temporary stream is closed at the end of this statement, so the reset has reached
        // the kernel before VmRSS is read.
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak resident set
        rssStart_ = statusKiB("VmRSS:");
        heapStart_ = heapNow.load();
        // heapPeak is global, so the scopes of two PeakMemory objects must not overlap: the second
        // would restart the first one's peak.
        heapPeak = heapStart_;
    }
    void Report(benchmark::State& state) const {
        state.counters["heap_peak_KiB"] =
            static_cast<double>(heapPeak.load() - heapStart_) / 1024.0;
        state.counters["rss_peak_growth_KiB"] =
            static_cast<double>(statusKiB("VmHWM:") - rssStart_);
    }

private:
    long rssStart_ = 0;
    long long heapStart_ = 0;
};

// Built on the first call and kept until the program exits, so a table written for one benchmark
// is still there for the next.
TempDir& folder() {
    static TempDir dir;
    return dir;
}

// The umlauts are single bytes. "Stra\xDF" is split off because a hex escape swallows the hex
// digits after it, and the e of "enfest" is one.
const char* kSubjects[] = {"Weihnachtsfeier", "Zahnarzt Dr. B\xE4r",
                           "Stra\xDF"
                           "enfest",
                           "  Geburtstag Oma", "Elternabend"};

// DATUM D, BETREFF C(40), ORT C(30), NR N(8), BETRAG N(10,2), OK L; every 50th record deleted.
std::string dbfTable(int records) {
    // The library may call a benchmark function several times to settle its iteration count; the
    // map lets each size be written once per run. An empty path marks a size not yet made.
    static std::map<int, std::string> made;
    auto& path = made[records];
    if (!path.empty())
        return path;
    path = folder().File("bench" + std::to_string(records) + ".dbf");
    DbfFixture dbf;
    dbf.languageDriver = 0x57;
    dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 40},   {"ORT", 'C', 30},
                  {"NR", 'N', 8},    {"BETRAG", 'N', 10, 2}, {"OK", 'L', 1}};
    // Record 49 is 22 February 1999, "Elternabend", 49.25, "T" and deleted. Days stop at 28, so
    // each date exists in its month. Of 1,000 records 980 stay undeleted.
    for (int i = 0; i < records; ++i)
        dbf.AddRecord({DbfDate(1950 + i % 70, 1 + i % 12, 1 + i % 28), kSubjects[i % 5],
                       "K\xF6ln " + std::to_string(i % 97), DbfNumber(std::to_string(i), 8),
                       DbfNumber(std::to_string(i % 10000) + ".25", 10), i % 3 ? "T" : "F"},
                      i % 50 == 49);
    dbf.Write(path);
    return path;
}

// Datum D, Betreff A40, Ort A30, Nr I, Betrag N, Ok L in 4 KiB blocks.
std::string paradoxTable(int records) {
    static std::map<int, std::string> made;
    auto& path = made[records];
    if (!path.empty())
        return path;
    path = folder().File("bench" + std::to_string(records) + ".db");
    ParadoxFixture px;
    px.blockKiB = 4;
    px.fields = {{"Datum", 0x02, 4}, {"Betreff", 0x01, 40}, {"Ort", 0x01, 30},
                 {"Nr", 0x04, 4},    {"Betrag", 0x06, 8},   {"Ok", 0x09, 1}};
    // The same values by index as in dbfTable, but with no deleted records. The fraction 0.25 is
    // exact in binary, so the amounts carry no rounding error.
    for (int i = 0; i < records; ++i)
        px.AddRecord({PxDate(1950 + i % 70, 1 + i % 12, 1 + i % 28), PxAlpha(kSubjects[i % 5], 40),
                      PxAlpha("K\xF6ln " + std::to_string(i % 97), 30), PxInteger(i, 4),
                      PxDouble(i % 10000 + 0.25), PxLogical(i % 3 != 0)});
    px.Write(path);
    return path;
}

void readWithTable(benchmark::State& state, const std::string& path) {
    long long records = 0;
    // The caller has made the table file by now, so writing it counts in neither the peak nor the
    // time.
    PeakMemory memory;
    for (auto _ : state) {
        TTable table;
        table.DatabaseName = FilePath(folder().Path());
        table.TableName = FilePath(path);
        table.ReadOnly = true;
        table.Open();
        // Fetched once per open table; AsString then reads the record the table stands on. The
        // pointers must not be used beyond this iteration's table.
        std::vector<TField*> fields;
        for (int i = 0; i < table.FieldCount(); ++i)
            fields.push_back(&table.Fields(i));
        for (table.First(); !table.Eof(); table.Next()) {
            for (TField* f : fields) {
                std::string text = f->AsString();
                benchmark::DoNotOptimize(text.data());
            }
            ++records;
        }
    }
    memory.Report(state);
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

void BM_DbfOurs(benchmark::State& state) {
    readWithTable(state, dbfTable(static_cast<int>(state.range(0))));
}

// The converter names its columns on every record: FieldByName each time.
void BM_DbfOursByName(benchmark::State& state) {
    const std::string path = dbfTable(static_cast<int>(state.range(0)));
    const char* names[] = {"DATUM", "BETREFF", "ORT", "NR", "BETRAG", "OK"};
    long long records = 0;
    PeakMemory memory;
    for (auto _ : state) {
        TTable table;
        table.TableName = FilePath(path);
        table.Open();
        for (table.First(); !table.Eof(); table.Next()) {
            for (const char* name : names) {
                std::string text = table.FieldByName(name).AsString();
                benchmark::DoNotOptimize(text.data());
            }
            ++records;
        }
    }
    memory.Report(state);
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

void BM_DbfShapelib(benchmark::State& state) {
    const std::string path = dbfTable(static_cast<int>(state.range(0)));
    long long records = 0;
    PeakMemory memory;
    for (auto _ : state) {
        DBFHandle h = DBFOpen(path.c_str(), "rb");
        const int fields = DBFGetFieldCount(h);
        const int count = DBFGetRecordCount(h);
        for (int r = 0; r < count; ++r) {
            // shapelib's count includes deleted records, so they are passed over here and stay out
            // of the rate.
            if (DBFIsRecordDeleted(h, r))
                continue;
            for (int f = 0; f < fields; ++f) {
                // shapelib returns a pointer to its own buffer, which a later read may overwrite,
                // hence the copy.
                std::string text = DBFReadStringAttribute(h, r, f);
                benchmark::DoNotOptimize(text.data());
            }
            ++records;
        }
        DBFClose(h);
    }
    memory.Report(state);
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

void BM_ParadoxOurs(benchmark::State& state) {
    readWithTable(state, paradoxTable(static_cast<int>(state.range(0))));
}

void quiet(pxdoc_t*, int, const char*, void*) {}

// pxlib's getters, each value turned into text as our readers hand it on.
void BM_ParadoxPxlib(benchmark::State& state) {
    const std::string path = paradoxTable(static_cast<int>(state.range(0)));
    long long records = 0;
    PeakMemory memory;
    for (auto _ : state) {
        PX_boot();
        pxdoc_t* doc = PX_new2(quiet, nullptr, nullptr, nullptr);
        PX_open_file(doc, path.c_str());
        const int count = PX_get_num_records(doc);
        const int fields = PX_get_num_fields(doc);
        std::vector<char> data(static_cast<size_t>(PX_get_recordsize(doc)));
        for (int r = 0; r < count; ++r) {
            PX_get_record(doc, r, data.data());
            int offset = 0;
            for (int f = 0; f < fields; ++f) {
                const pxfield_t* field = PX_get_field(doc, f);
                char* p = data.data() + offset;
                // Advanced before the switch, so a null value or an unhandled type still moves on.
                // The widths 4, 40, 30 and 4 put Betrag at offset 78.
                offset += field->px_flen;
                std::string text;
                char* s = nullptr;
                long l = 0;
                double d = 0;
                char b = 0;
                char buf[40];
                switch (field->px_ftype) {
                case pxfAlpha:
                    // pxlib allocates s, so the document's own free must release it, as with the
                    // date text below. A result of 0 or less leaves text empty.
                    if (PX_get_data_alpha(doc, p, field->px_flen, &s) > 0) {
                        text = s;
                        doc->free(doc, s);
                    }
                    break;
                case pxfDate:
                    if (PX_get_data_long(doc, p, 4, &l) > 0) {
                        s = PX_date2string(doc, l, "d.m.Y");
                        text = s;
                        doc->free(doc, s);
                    }
                    break;
                case pxfLong:
                    if (PX_get_data_long(doc, p, 4, &l) > 0)
                        text = std::to_string(l);
                    break;
                case pxfNumber:
                    if (PX_get_data_double(doc, p, 8, &d) > 0) {
                        // Up to 15 significant digits without trailing zeros: 49.25 stays "49.25".
                        std::snprintf(buf, sizeof buf, "%.15g", d);
                        text = buf;
                    }
                    break;
                case pxfLogical:
                    if (PX_get_data_byte(doc, p, 1, &b) > 0)
                        text = b ? "True" : "False";
                    break;
                default:
                    break;
                }
                benchmark::DoNotOptimize(text.data());
            }
            ++records;
        }
        PX_close(doc);
        PX_delete(doc);
    }
    memory.Report(state);
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

} // namespace

// The Arg value arrives as state.range(0), the record count. The unit changes the displayed times,
// not records_per_s.
BENCHMARK(BM_DbfOurs)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbfOursByName)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbfShapelib)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParadoxOurs)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParadoxPxlib)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
