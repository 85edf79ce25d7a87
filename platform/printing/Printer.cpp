/*
 * Prints through Qt, either on the default printer or into a PDF, and also implements the
 * recording printer. CreatePrinter asks the installed factory or, without one,
 * CreateDefaultPrinter, which chooses the PDF when there is no default printer. A job runs from
 * BeginDoc through drawing and NewPage to EndDoc, and nothing reaches the PDF's path before
 * EndDoc. Measuring and painting go through device_, whichever of the two it points to.
 */
#include "Printer.h"

#include "CodePage.h"
#include "SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QString>

namespace {

class QtPrinter final : public TPrinter {
public:
    QtPrinter(const FilePath& pdfPath, bool toPdf) : pdfPath_(pdfPath) {
        if (toPdf) {
            // The PDF is made in memory and written whole at the end, so a failed job
            // leaves no half file and every write error is seen.
            pdf_ = std::make_unique<QPdfWriter>(&pdfBytes_);
            pdf_->setResolution(1200);
            device_ = pdf_.get();
        } else {
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer_->setPrinterName(QPrinterInfo::defaultPrinter().printerName());
            device_ = printer_.get();
        }
    }
    void BeginDoc() override {
        // Title is read here, so it has to be set before BeginDoc.
        const QString title = QString::fromStdString(AnsiToUtf8(Title));
        if (pdf_) {
            pdf_->setTitle(title);
            if (!pdfBytes_.open(QIODevice::WriteOnly))
                throw EInOutError("Cannot start the print job.");
        } else {
            printer_->setDocName(title);
        }
        if (!painter_.begin(device_))
            throw EInOutError("Cannot start the print job.");
        // A font chosen before the job began was only stored, as SetFont needs an active painter
        // to apply it.
        painter_.setFont(font_);
    }
    void NewPage() override {
        if (pdf_)
            pdf_->newPage();
        else
            printer_->newPage();
    }
    void EndDoc() override {
        // Ending the painter completes the PDF, so it comes before the buffer is closed and
        // written out.
        if (!painter_.end())
            throw EInOutError("Cannot finish the print job.");
        if (pdf_) {
            pdfBytes_.close();
            try {
                WriteWholeFile(pdfPath_, std::string_view(pdfBytes_.data().constData(),
                                                          static_cast<size_t>(pdfBytes_.size())));
            } catch (const EFileError& e) {
                throw EInOutError(ShowPath(pdfPath_) + ": " + e.Message());
            }
        }
    }
    int PageWidth() const override { return device_->width(); }
    int PageHeight() const override { return device_->height(); }
    void SetFont(const std::string& name, int heightPixels, int pointSize) override {
        font_ = QFont(QString::fromStdString(AnsiToUtf8(name)));
        // On the PDF's 1200 units per inch, a height of 200 is a sixth of an inch, or 12 points.
        if (heightPixels > 0)
            font_.setPixelSize(heightPixels);
        else
            font_.setPointSize(pointSize);
        if (painter_.isActive())
            painter_.setFont(font_);
    }
    void TextOut(int x, int y, const std::string& text) override {
        // Measured for the device, as screen metrics would be in another resolution.
        const QFontMetrics metrics(font_, device_);
        // drawText takes the baseline, while y is the top: y = 100 with an ascent of 30 draws at
        // 130.
        painter_.drawText(x, y + metrics.ascent(), QString::fromStdString(AnsiToUtf8(text)));
    }
    int TextHeight() const override { return QFontMetrics(font_, device_).height(); }
    int Resolution() const override { return device_->logicalDpiY(); }

private:
    FilePath pdfPath_;
    QBuffer pdfBytes_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QPrinter> printer_;
    QPaintDevice* device_ = nullptr;
    // Declared after the devices so that it is destroyed first, while the device it paints on
    // still exists; in the same way pdf_ goes before the buffer it writes to.
    QPainter painter_;
    QFont font_;
};

} // namespace

std::unique_ptr<TPrinter> CreateDefaultPrinter(const FilePath& pdfPath, bool& pdfUsed) {
    pdfUsed = QPrinterInfo::defaultPrinter().isNull();
    return std::make_unique<QtPrinter>(pdfPath, pdfUsed);
}

namespace {
TPrinterFactory& printerFactory() {
    // Made on first use, so a factory can be set even while other static objects are being built.
    static TPrinterFactory factory;
    return factory;
}
// Replaces every dot, not just the last: a.b.049 becomes a-b-049.pdf.
std::string pdfName(std::string name) {
    for (char& c : name)
        if (c == '.')
            c = '-';
    return name + ".pdf";
}
} // namespace

std::unique_ptr<TPrinter> CreatePrinter(const FilePath& pdfPath, bool& pdfUsed) {
    if (printerFactory())
        return printerFactory()(pdfPath, pdfUsed);
    return CreateDefaultPrinter(pdfPath, pdfUsed);
}

void SetPrinterFactory(TPrinterFactory factory) {
    printerFactory() = std::move(factory);
}

FilePath PrintFallbackPath(const FilePath& languageFileName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return JoinPath(FilePath(QFile::encodeName(folder).toStdString()),
                    FilePath(pdfName(ExtractFileName(languageFileName).Bytes())));
}

void TRecordingPrinter::BeginDoc() {
    record_.Begun = true;
    record_.Title = Title;
    // Drops the pages of an earlier job and starts with one empty page, so NewPage is needed only
    // from the second page on.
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
    // Text drawn before BeginDoc still gets a page, as back() on an empty list is undefined.
    if (record_.Pages.empty())
        record_.Pages.emplace_back();
    record_.Pages.back().push_back({x, y, text});
}
