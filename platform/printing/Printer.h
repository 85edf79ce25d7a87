#pragma once
// The printer the language editor prints on: a print job of pages with text drawn at
// device positions. The real one is QPrinter; tests record what is drawn.
#include <memory>
#include <string>
#include <vector>

class TPrinter {
public:
    virtual ~TPrinter() = default;

    std::string Title;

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
};

// Prints on the default printer; with no printer installed, into the PDF file pdfPath.
// pdfUsed tells which of the two it is.
std::unique_ptr<TPrinter> CreateDefaultPrinter(const std::string& pdfPath, bool& pdfUsed);

// Records every page and every text drawn; for tests.
class TRecordingPrinter final : public TPrinter {
public:
    struct Text {
        int X;
        int Y;
        std::string Value;
    };
    TRecordingPrinter(int pageWidth, int pageHeight, int lineHeight = 10)
        : width_(pageWidth), height_(pageHeight), lineHeight_(lineHeight) {}

    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override { Ended = true; }
    int PageWidth() const override { return width_; }
    int PageHeight() const override { return height_; }
    void SetFont(const std::string& name, int heightPixels, int pointSize) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextHeight() const override { return lineHeight_; }

    std::vector<std::vector<Text>> Pages;
    std::string FontName;
    int FontHeight = 0;
    int FontPointSize = 0;
    bool Begun = false;
    bool Ended = false;

private:
    int width_;
    int height_;
    int lineHeight_;
};
