// TLText: a 24-bit picture put into a document with text behind its marker, and PutString
// over many markers. Every replacement is one move of the document's tail and the picture
// group is built once, so the work grows linearly with the picture and the text. For contrast,
// the former way of inserting each pair of hexadecimal digits on its own (small pictures only).
// Window messages are processed during the conversion, as in a program.
#include "LTexts.h"
#include "ScriptedDialogs.h"
#include "Variant.h"

#include <QCoreApplication>
#include <QImage>
#include <QObject>

#include <benchmark/benchmark.h>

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
