// The printer: without a printer installed, a PDF of every page.
#include "Printer.h"
#include "TempDir.h"

#include <QtTest>

namespace {
// Counts page objects by their dictionary text. The search also hits the page tree's "/Type
// /Pages", so twelve characters are compared: two pages under one tree node give three hits and a
// count of 2.
int countPdfPages(const std::string& pdf) {
    int pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    return pages;
}
} // namespace

class PrinterTest : public QObject {
    Q_OBJECT
private slots:
    void pdfPrinterWritesEveryPage() {
        TempDir dir;
        bool pdf = false;
        const TestPath path = dir.File("out.pdf");
        auto printer = CreateDefaultPrinter(path, pdf);
        if (!pdf)
            QSKIP("a printer is installed here; the PDF fallback is not used");
        printer->Title = "Language-File";
        printer->SetFont("Arial", 0, 9);
        QVERIFY(printer->PageWidth() > 0 && printer->PageHeight() > printer->PageWidth());
        QVERIFY(printer->TextHeight() > 0);
        // BeginDoc, NewPage and EndDoc frame the job: the first TextOut lands on page one, the
        // second on the page NewPage starts, and the file is read back after EndDoc.
        printer->BeginDoc();
        printer->TextOut(10, 10, "~OK=Gut \xFC");
        printer->NewPage();
        printer->TextOut(10, 10, "second");
        printer->EndDoc();
        QCOMPARE(countPdfPages(ReadFileBytes(path)), 2);
    }
};

QTEST_MAIN(PrinterTest)
#include "PrinterTest.moc"
