#pragma once
// LibreOffice (headless) and poppler-utils as outside readers of the RTF files the tests write.
#include <QImage>

#include <string>
#include <vector>

// True when soffice, pdftotext and pdftoppm can be run.
bool OfficeAvailable();

// Converts every file to the format ("pdf", "rtf") in one LibreOffice run, with a private
// profile; returns the converted files' paths, empty where LibreOffice gave nothing. Results
// are kept in the folder named by LTEXTS_OFFICE_CACHE (else a folder of the process) under the
// hash of the input's bytes, so that test processes sharing a batch convert it once.
std::vector<std::string> OfficeConvert(const std::vector<std::string>& files,
                                       const std::string& format,
                                       const std::string& inputFilter = {});

// The PDF's text as pdftotext gives it in layout mode (UTF-8), runs of blanks made one space;
// blanks at line ends and beginnings, empty lines and page breaks dropped.
std::string PdfText(const std::string& pdf);

// The number of the PDF's pages (pdftotext ends each with a form feed); -1 when unreadable.
int PdfPageCount(const std::string& pdf);

// The PDF's first page at that resolution, as pdftoppm renders it.
QImage PdfPage(const std::string& pdf, int dpi);
