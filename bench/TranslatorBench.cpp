// A language of N lines: translate 2,000 keys, then switch to a second language and back
// (commit, load, translate every displayed text again). Indexed translator against the
// plain scans it replaces.
#include "LTrans.h"
#include "LinearTranslator.h"
#include "ScriptedDialogs.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kKeys = 2000;

std::string keyOf(int i) {
    return "~KEY_NUMBER_" + std::to_string(i) + "_OF_THE_FILE";
}

// Writes prog.049 and prog.044 with the same keys in both and texts that differ in the number, so
// a switch changes each displayed text.
struct Languages {
    TempDir dir;
    FilePath program;
    std::vector<std::string> keys;

    explicit Languages(int lines) {
        program = dir.File("prog");
        for (const char* number : {"049", "044"}) {
            // A line such as "~KEY_NUMBER_7_OF_THE_FILE=Text 049 &7" is scrambled first and gets
            // its line end afterwards, so the line end itself stays plain.
            std::string bytes;
            for (int i = 0; i < lines; ++i)
                bytes +=
                    ScrambleLine(keyOf(i) + "=Text " + number + " &" + std::to_string(i)) + "\r\n";
            WriteFileBytes(ChangeFileExt(program, std::string(".") + number).Bytes(), bytes);
        }
        // Spreads the keys over the whole file: with 5,000 lines k = 1 takes entry 2 and k = 1999
        // entry 4997. Fewer than 2,000 lines would repeat keys.
        for (int k = 0; k < kKeys; ++k)
            keys.push_back(keyOf(static_cast<int>(static_cast<long long>(k) * lines / kKeys)));
    }
    FilePath file(const char* number) const {
        return ChangeFileExt(program, std::string(".") + number);
    }
};

// Runs inside the timed loop, so reading and descrambling count in the time of BM_LinearScans.
TStringList readLanguage(const FilePath& file) {
    TStringList lines;
    lines.LoadFromFile(file);
    for (int i = 0; i < lines.Count(); ++i)
        lines.Put(i, DescrambleLine(lines[i]));
    return lines;
}

void BM_IndexedTranslator(benchmark::State& state) {
    Languages lang(static_cast<int>(state.range(0)));
    ScriptedDialogs boxes;
    SetProgramFileName(lang.program);
    for (auto _ : state) {
        ResetBuiltInMessages();
        CreateTranslator();
        // Refers to the global translator, so t must not be used after DestroyTranslator.
        TTranslator& t = *Translator;
        t.LanguageFileName = lang.file("049");
        t.LoadLanguage();
        std::vector<std::string> shown;
        for (const auto& key : lang.keys)
            shown.push_back(t.Translate(key, true));
        // From here Translate gets the text shown so far, not the key. The commit comes before the
        // new file name and load. Ending on 049 returns to the first language.
        for (const char* number : {"044", "049"}) {
            t.CommitLanguage();
            t.LanguageFileName = lang.file(number);
            t.LoadLanguage();
            for (auto& text : shown)
                text = t.Translate(text, true);
        }
        benchmark::DoNotOptimize(shown.back());
        DestroyTranslator();
    }
    // Clears the global program name before lang and its folder go away.
    SetProgramFileName(FilePath());
}

void BM_LinearScans(benchmark::State& state) {
    Languages lang(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LinearTranslator t;
        t.Load(readLanguage(lang.file("049")));
        std::vector<std::string> shown;
        for (const auto& key : lang.keys)
            shown.push_back(t.Translate(key, true));
        for (const char* number : {"044", "049"}) {
            t.Commit();
            t.Load(readLanguage(lang.file(number)));
            for (auto& text : shown)
                text = t.Translate(text, true);
        }
        benchmark::DoNotOptimize(shown.back());
    }
}

} // namespace

BENCHMARK(BM_IndexedTranslator)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
// The scans run one fixed iteration instead of a count chosen by the library, so their figure is
// not averaged.
BENCHMARK(BM_LinearScans)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
