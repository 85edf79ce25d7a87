#pragma once
// The printer the language editor prints on: a print job of pages with text drawn at
// device positions. The real one is QPrinter; tests record what is drawn.
#include "FilePath.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPrinter {
public:
    virtual ~TPrinter() = default;

    std::string Title;

    // Both throw EInOutError (with the reason) when the job cannot be started or finished; a
    // PDF is written whole at EndDoc, so a failed one leaves no file or the old one.
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Size of the printable page in device units (pixels).
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // Height in device units when heightPixels > 0, else the size in points.
    virtual void SetFont(const std::string& name, int heightPixels, int pointSize) = 0;
    // Draws the CP1252 text with its top left corner at x, y.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    // Height of a line of the current font in device units.
    virtual int TextHeight() const = 0;
    // Device units per inch.
    virtual int Resolution() const = 0;
};

// Prints on the default printer; with no printer installed, into the PDF file pdfPath.
// pdfUsed tells which of the two it is.
std::unique_ptr<TPrinter> CreateDefaultPrinter(const FilePath& pdfPath, bool& pdfUsed);

// What CreatePrinter hands out; tests install a factory of recording printers.
using TPrinterFactory =
    std::function<std::unique_ptr<TPrinter>(const FilePath& pdfPath, bool& pdfUsed)>;
std::unique_ptr<TPrinter> CreatePrinter(const FilePath& pdfPath, bool& pdfUsed);

// Where a print of a language file goes without a printer: "vornaxel.049" as "vornaxel-049.pdf"
// (a name no language-file mask matches) in the user's documents folder, else the home folder.
FilePath PrintFallbackPath(const FilePath& languageFileName);
// An empty factory restores the default printer.
void SetPrinterFactory(TPrinterFactory factory);

// What a recording printer saw; it outlives the printer.
struct TPrintRecord {
    struct Text {
        int X;
        int Y;
        std::string Value;
    };
    std::vector<std::vector<Text>> Pages;
    std::string Title;
    std::string FontName;
    int FontHeight = 0;
    int FontPointSize = 0;
    bool Begun = false;
    bool Ended = false;
};

// Records every page and every text drawn; for tests.
class TRecordingPrinter final : public TPrinter {
public:
    TRecordingPrinter(TPrintRecord& record, int pageWidth, int pageHeight, int lineHeight = 10)
        : record_(record), width_(pageWidth), height_(pageHeight), lineHeight_(lineHeight) {}

    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override { record_.Ended = true; }
    int PageWidth() const override { return width_; }
    int PageHeight() const override { return height_; }
    void SetFont(const std::string& name, int heightPixels, int pointSize) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextHeight() const override { return lineHeight_; }
    int Resolution() const override { return 600; }

private:
    TPrintRecord& record_;
    int width_;
    int height_;
    int lineHeight_;
};
