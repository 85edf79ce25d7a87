#include "Printer.h"

#include "CodePage.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

namespace {

class QtPrinter final : public TPrinter {
public:
    QtPrinter(const std::string& pdfPath, bool toPdf) : printer_(QPrinter::HighResolution) {
        if (toPdf) {
            printer_.setOutputFormat(QPrinter::PdfFormat);
            printer_.setOutputFileName(QString::fromStdString(AnsiToUtf8(pdfPath)));
        } else {
            printer_.setPrinterName(QPrinterInfo::defaultPrinter().printerName());
        }
    }
    void BeginDoc() override {
        printer_.setDocName(QString::fromStdString(AnsiToUtf8(Title)));
        painter_.begin(&printer_);
        painter_.setFont(font_);
    }
    void NewPage() override { printer_.newPage(); }
    void EndDoc() override { painter_.end(); }
    int PageWidth() const override { return printer_.width(); }
    int PageHeight() const override { return printer_.height(); }
    void SetFont(const std::string& name, int heightPixels, int pointSize) override {
        font_ = QFont(QString::fromStdString(AnsiToUtf8(name)));
        if (heightPixels > 0)
            font_.setPixelSize(heightPixels);
        else
            font_.setPointSize(pointSize);
        if (painter_.isActive())
            painter_.setFont(font_);
    }
    void TextOut(int x, int y, const std::string& text) override {
        const QFontMetrics metrics(font_, &printer_);
        painter_.drawText(x, y + metrics.ascent(), QString::fromStdString(AnsiToUtf8(text)));
    }
    int TextHeight() const override { return QFontMetrics(font_, &printer_).height(); }
    int Resolution() const override { return printer_.resolution(); }

private:
    mutable QPrinter printer_;
    QPainter painter_;
    QFont font_;
};

} // namespace

std::unique_ptr<TPrinter> CreateDefaultPrinter(const std::string& pdfPath, bool& pdfUsed) {
    pdfUsed = QPrinterInfo::defaultPrinter().isNull();
    return std::make_unique<QtPrinter>(pdfPath, pdfUsed);
}

namespace {
TPrinterFactory& printerFactory() {
    static TPrinterFactory factory;
    return factory;
}
} // namespace

std::unique_ptr<TPrinter> CreatePrinter(const std::string& pdfPath, bool& pdfUsed) {
    if (printerFactory())
        return printerFactory()(pdfPath, pdfUsed);
    return CreateDefaultPrinter(pdfPath, pdfUsed);
}

void SetPrinterFactory(TPrinterFactory factory) {
    printerFactory() = std::move(factory);
}

void TRecordingPrinter::BeginDoc() {
    record_.Begun = true;
    record_.Title = Title;
    record_.Pages.assign(1, {});
}

void TRecordingPrinter::NewPage() {
    record_.Pages.emplace_back();
}

void TRecordingPrinter::SetFont(const std::string& name, int heightPixels, int pointSize) {
    record_.FontName = name;
    record_.FontHeight = heightPixels;
    record_.FontPointSize = pointSize;
}

void TRecordingPrinter::TextOut(int x, int y, const std::string& text) {
    if (record_.Pages.empty())
        record_.Pages.emplace_back();
    record_.Pages.back().push_back({x, y, text});
}
