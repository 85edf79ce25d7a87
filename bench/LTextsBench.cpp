// TLText: a 24-bit picture put into a document with text behind its marker, and PutString
// over many markers. Every replacement is one move of the document's tail and the picture
// group is built once, so the work grows linearly with the picture and the text. For contrast,
// the former way of inserting each pair of hexadecimal digits on its own (small pictures only).
// Many variables: PutStrings and the variable walk in one pass, and one PutString per variable,
// which keeps the markers between calls (bounded against PutStrings, as is a 4 MB template with
// a logo, and a letter with many pictures against a quarter of them). A photo-sized picture in
// both picture formats, with the print file's size.
// Window messages are processed during the conversion, as in a program.
#include "LTexts.h"
#include "ScriptedDialogs.h"
#include "Variant.h"

#include <QCoreApplication>
#include <QImage>
#include <QObject>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <unistd.h>

namespace {

QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    return image;
}

// A component whose document is exactly these bytes.
struct Document {
    QObject owner;
    TLText* text = new TLText(&owner);
    explicit Document(int bufferSize) { text->SetBufferSize(bufferSize); }
    void set(const std::string& bytes) {
        if (text->TextLength() > 0)
            text->ReplaceText("", 0, text->TextLength() - 1);
        text->InsertText(bytes, 0);
    }
};

// Arguments: picture width (height is 3/4 of it) and kilobytes of text behind the marker.
void BM_PutPicture(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const QImage image = picture(width, width * 3 / 4);
    const std::string doc = "{\\rtf1 <_LOGO>" + std::string(state.range(1) * 1024, 'x') + "}";
    Document d(8 * 1024 * 1024);
    ScriptedDialogs boxes;
    for (auto _ : state) {
        state.PauseTiming();
        d.set(doc);
        state.ResumeTiming();
        d.text->PutPicture("logo", &image, 1800, 1350);
    }
    if (!boxes.Boxes().empty() || d.text->TextLength() <= static_cast<int>(doc.size()))
        state.SkipWithError("picture not put");
    state.counters["doc_bytes"] = d.text->TextLength();
    state.SetComplexityN(d.text->TextLength());
}
BENCHMARK(BM_PutPicture)
    ->ArgsProduct({{1024}, {0, 12, 25, 50, 100}})
    ->ArgsProduct({{256, 512, 768}, {50}})
    ->Unit(benchmark::kMillisecond);

// The former way: every pair of digits inserted on its own, moving the tail each time.
void BM_PicturePairByPair(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const QImage image = picture(width, width * 3 / 4);
    const std::string group = *TLText::PictureGroup(image, 1800, 1350);
    const std::string doc = "{\\rtf1 " + std::string(state.range(1) * 1024, 'x') + "}";
    Document d(8 * 1024 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        d.set(doc);
        state.ResumeTiming();
        int position = 7;
        for (size_t i = 0; i < group.size(); i += 2) {
            d.text->InsertText(group.substr(i, 2), position);
            position += 2;
        }
    }
}
BENCHMARK(BM_PicturePairByPair)->ArgsProduct({{128}, {12, 25, 50}})->Unit(benchmark::kMillisecond);

// Argument: number of markers, all of one name, each replaced by a longer value.
void BM_PutString(benchmark::State& state) {
    const auto markers = static_cast<int>(state.range(0));
    std::string doc;
    for (int i = 0; i < markers; ++i)
        doc += "text <Amount> ";
    Document d(4 * 1024 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        d.set(doc);
        state.ResumeTiming();
        d.text->PutString("AMOUNT", "1.234,56 EUR");
    }
    state.SetComplexityN(markers);
}
BENCHMARK(BM_PutString)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Complexity(benchmark::oN);

// Argument: number of variables replaced through the walk, one move each.
void BM_VariableWalk(benchmark::State& state) {
    const auto markers = static_cast<int>(state.range(0));
    std::string doc;
    for (int i = 0; i < markers; ++i)
        doc += "text <V" + std::to_string(i) + "> ";
    Document d(4 * 1024 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        d.set(doc);
        state.ResumeTiming();
        for (std::string name = d.text->GetFirstVariable(); !name.empty();
             name = d.text->GetNextVariable())
            d.text->ReplaceVariable("value " + name);
    }
    state.SetComplexityN(markers);
}
BENCHMARK(BM_VariableWalk)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000);

// Name of variable i: three letters or digits, so that 10,000 markers fit into 50 KB.
std::string variableName(int i) {
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    return {digits[i / 1296], digits[i / 36 % 36], digits[i % 36]};
}

// A document of about that many bytes (at least six per variable) with that many variables
// spread evenly over it.
std::string manyVariables(std::int64_t bytes, int variables) {
    const std::int64_t gap = std::max<std::int64_t>(bytes / variables - 5, 1);
    std::string doc = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\n";
    doc.reserve(static_cast<size_t>(bytes + variables + 64));
    for (int i = 0; i < variables; ++i) {
        doc += "<" + variableName(i) + ">";
        doc.append(static_cast<size_t>(gap - 1), 'x');
        doc += i % 16 == 15 ? '\n' : ' ';
    }
    return doc + "}";
}

std::map<std::string, std::string> valuesFor(int variables) {
    std::map<std::string, std::string> values;
    for (int i = 0; i < variables; ++i)
        values[variableName(i)] = "M\xFCller {" + std::to_string(i) + "} GmbH";
    return values;
}

constexpr int Variables = 10000;

// Argument: kilobytes of document holding 10,000 variables.
void BM_PutStrings(benchmark::State& state) {
    const std::string doc = manyVariables(state.range(0) * 1024, Variables);
    const auto values = valuesFor(Variables);
    Document d(static_cast<int>(doc.size()) * 2 + (1 << 20));
    for (auto _ : state) {
        state.PauseTiming();
        d.set(doc);
        state.ResumeTiming();
        d.text->PutStrings(values);
    }
    if (!d.text->UnfilledMarkers().empty())
        state.SkipWithError("variables left");
    state.counters["doc_bytes"] = static_cast<double>(doc.size());
}
// The 10,000 markers cost the same in every size; what grows with the document is the search
// for "<" and the moves of the text between the markers.
BENCHMARK(BM_PutStrings)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// Processor seconds the work takes once (not wall time: the machine may be shared).
template <typename Work> double secondsOf(Work&& work) {
    const std::clock_t start = std::clock();
    work();
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// The bound of the rows below: N single calls (or N pictures) cost at most this many times
// their one-pass (or proportional) counterpart.
constexpr double Bound = 3.0;

// The same with one PutString per variable: the markers are kept between calls and the values
// put in together at the next read, so this costs about one PutStrings (bounded).
void BM_PutStringEach(benchmark::State& state) {
    const std::string doc = manyVariables(state.range(0) * 1024, Variables);
    const auto values = valuesFor(Variables);
    Document d(static_cast<int>(doc.size()) * 2 + (1 << 20));
    double each = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.set(doc);
        state.ResumeTiming();
        each += secondsOf([&] {
            for (const auto& [name, value] : values)
                d.text->PutString(name, value);
            benchmark::DoNotOptimize(d.text->Text().data());
        });
    }
    d.set(doc);
    const double once = secondsOf([&] {
        d.text->PutStrings(values);
        benchmark::DoNotOptimize(d.text->Text().data());
    });
    const double ratio = each / static_cast<double>(state.iterations()) / once;
    state.counters["vs_put_strings"] = ratio;
    state.counters["doc_bytes"] = static_cast<double>(doc.size());
    if (ratio > Bound)
        state.SkipWithError("single calls cost more than the bound");
}
BENCHMARK(BM_PutStringEach)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 4 MB template holding a logo (picture data) and 30 markers: 30 PutString calls against one
// PutStrings (bounded). The picture's digits are passed in one jump per scan.
void BM_LogoTemplate(benchmark::State& state) {
    std::string doc = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\pict\\wmetafile8\\picw100\\pich100 ";
    for (int i = 0; doc.size() < 4 * 1024 * 1024; ++i)
        doc += i % 64 == 63 ? "0A1B2C3D\n" : "0A1B2C3D";
    doc += "}";
    std::map<std::string, std::string> values;
    for (int i = 0; i < 30; ++i) {
        doc += "\\par Feld " + std::to_string(i) + ": <FELD" + std::to_string(i) + ">";
        values["FELD" + std::to_string(i)] = "Wert M\xFCller " + std::to_string(i);
    }
    doc += "}";
    Document d(static_cast<int>(doc.size()) + (1 << 20));
    double each = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.set(doc);
        state.ResumeTiming();
        each += secondsOf([&] {
            for (const auto& [name, value] : values)
                d.text->PutString(name, value);
            benchmark::DoNotOptimize(d.text->Text().data());
        });
    }
    if (!d.text->UnfilledMarkers().empty())
        state.SkipWithError("markers left");
    d.set(doc);
    const double once = secondsOf([&] {
        d.text->PutStrings(values);
        benchmark::DoNotOptimize(d.text->Text().data());
    });
    const double ratio = each / static_cast<double>(state.iterations()) / once;
    state.counters["vs_put_strings"] = ratio;
    state.counters["put_strings_ms"] = once * 1000;
    if (ratio > Bound)
        state.SkipWithError("single calls cost more than the bound");
}
BENCHMARK(BM_LogoTemplate)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument: number of small metafile pictures, each put by its own PutPicture into a letter
// that grows with them. Linear: the time per picture of N pictures is bounded by that of N / 4.
void BM_ManyPictures(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const QImage image = picture(160, 120);
    const auto letter = [](int n) {
        std::string doc = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
        for (int i = 0; i < n; ++i)
            doc += "\\par Bild " + std::to_string(i) + ": <_P" + std::to_string(i) + ">";
        return doc + "}";
    };
    const auto putAll = [&](Document& d, int n) {
        d.set(letter(n));
        return secondsOf([&] {
            for (int i = 0; i < n; ++i)
                d.text->PutPicture("P" + std::to_string(i), &image, 1600, 1200);
        });
    };
    Document d(64 * 1024 * 1024);
    ScriptedDialogs boxes;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.set(letter(count));
        state.ResumeTiming();
        total += secondsOf([&] {
            for (int i = 0; i < count; ++i)
                d.text->PutPicture("P" + std::to_string(i), &image, 1600, 1200);
        });
    }
    if (!boxes.Boxes().empty() || !d.text->UnfilledMarkers().empty())
        state.SkipWithError("pictures not put");
    const double perPicture = total / static_cast<double>(state.iterations()) / count;
    const double perPictureQuarter = putAll(d, count / 4) / (count / 4);
    state.counters["ms_per_picture"] = perPicture * 1000;
    state.counters["vs_quarter"] = perPicture / perPictureQuarter;
    state.counters["doc_bytes"] = d.text->TextLength();
    if (perPicture > Bound * perPictureQuarter)
        state.SkipWithError("pictures do not grow linearly");
}
BENCHMARK(BM_ManyPictures)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

// Argument: kilobytes of document holding 10,000 variables, each replaced through the walk.
void BM_VariableWalkDocument(benchmark::State& state) {
    const std::string doc = manyVariables(state.range(0) * 1024, Variables);
    Document d(static_cast<int>(doc.size()) * 2 + (1 << 20));
    for (auto _ : state) {
        state.PauseTiming();
        d.set(doc);
        state.ResumeTiming();
        for (std::string name = d.text->GetFirstVariable(); !name.empty();
             name = d.text->GetNextVariable())
            d.text->ReplaceVariable("value {" + name + "}");
        benchmark::DoNotOptimize(d.text->Text().data());
    }
    if (!d.text->UnfilledMarkers().empty())
        state.SkipWithError("variables left");
    state.counters["doc_bytes"] = static_cast<double>(doc.size());
}
BENCHMARK(BM_VariableWalkDocument)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// A picture of smooth shading and a disc; with grain it is photo-like (PNG compresses it
// little), without it is a drawing (PNG compresses it well).
QImage scene(int width, int height, bool grainy) {
    QImage image(width, height, QImage::Format_RGB888);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = grainy ? static_cast<int>(seed >> 29) : 0; // 0..7
            const bool disc = (x - 700) * (x - 700) + (y - 600) * (y - 600) < 300 * 300;
            const int r = disc ? 200 : 90 + 100 * x / width;
            const int g = disc ? 60 : 130 + 80 * y / height;
            const int b = disc ? 40 : 200 - 60 * y / height;
            row[3 * x] = static_cast<uchar>(std::min(255, r + grain));
            row[3 * x + 1] = static_cast<uchar>(std::min(255, g + grain));
            row[3 * x + 2] = static_cast<uchar>(std::min(255, b + grain));
        }
    }
    return image;
}

// Arguments: 0 metafile or 1 PNG; 0 drawing or 1 photo. A 2000 x 1500 picture put into a
// letter and added to a new print file.
void BM_PictureFormat(benchmark::State& state) {
    const auto format = state.range(0) == 0 ? TPictureFormat::Metafile : TPictureFormat::Png;
    const QImage image = scene(2000, 1500, state.range(1) == 1);
    const std::string doc = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 <_PHOTO>\\par}";
    const std::string print = "/tmp/bench_ltexts_" + std::to_string(::getpid()) + ".rtf";
    Document d(24 * 1024 * 1024);
    d.text->SetPictureFormat(format);
    d.text->SetPrintFilename(FilePath(print));
    ScriptedDialogs boxes;
    for (auto _ : state) {
        state.PauseTiming();
        d.set(doc);
        d.text->EraseTextfile();
        state.ResumeTiming();
        d.text->PutPicture("photo", &image, 2000 * 9, 1500 * 9);
        d.text->AddRtf();
    }
    if (!boxes.Boxes().empty())
        state.SkipWithError("picture not added");
    std::FILE* f = std::fopen(print.c_str(), "rb");
    long size = 0;
    if (f && std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (f)
        std::fclose(f);
    d.text->EraseTextfile();
    state.counters["print_file_bytes"] = static_cast<double>(size);
    state.counters["buffer_bytes"] = d.text->TextLength();
}
BENCHMARK(BM_PictureFormat)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The variable walk is the installer's.
    SetVariant(TVariant::Installer);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
