// Example of the RTF document component: fills a template with key markers, variables and
// pictures in German and in English and collects both documents in one print file. The values
// hold what RTF would otherwise take for its own (braces, backslashes, line breaks); the second
// document has a logo with a transparent ground and carries its pictures as PNG. The customer
// of the second document is given in Unicode (any script), and each document starts on a page
// of its own.
// With --pdf the print file is also turned into a PDF through LibreOffice, where installed.
// Usage: rtfdemo [print file] [--pdf PDF file]   (default: rtfdemo.rtf in the current folder)
#include "LTexts.h"
#include "LTrans.h"
#include "Pictures.h"
#include "SysUtils.h"
#include "Variant.h"

#include <QCoreApplication>
#include <QObject>

#include <cstdio>
#include <map>
#include <string>

namespace {

struct Filling {
    std::string customer;    // CP1252
    QString unicodeCustomer; // used instead when not empty
    TPictureFormat format;
    // Values for the variable walk, by upper-cased name.
    std::map<std::string, std::string> variables;
    QImage logo;
    QImage chart;
};

bool AddDocument(TLText& text, const Filling& filling) {
    if (!text.LoadTextfile("invoice.rtf"))
        return false;
    const QImage stamp = Stamp();
    text.SetPictureFormat(filling.format);
    // Goals in twips: 1440 twips are an inch.
    text.PutPicture("Logo", &filling.logo, 4320, 1440);
    text.PutPicture("Chart", &filling.chart, 2880, 1440);
    text.PutPicture("Stamp", &stamp, 1440, 1440);
    if (filling.unicodeCustomer.isEmpty())
        text.PutString("customer", filling.customer);
    else
        text.PutUnicode("customer", filling.unicodeCustomer);
    for (std::string name = text.GetFirstVariable(); !name.empty(); name = text.GetNextVariable()) {
        const auto value = filling.variables.find(name);
        if (value != filling.variables.end())
            text.ReplaceVariable(value->second);
    }
    return text.AddRtf();
}

bool LoadLanguage(const std::string& number) {
    Translator->LanguageFileName = ChangeFileExt(Translator->ProgramFileName, "." + number);
    return Translator->LoadLanguage();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The installer's component has the variable walk.
    SetVariant(TVariant::Installer);
    FilePath printFile("rtfdemo.rtf");
    FilePath pdfFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pdf" && i + 1 < argc) {
            pdfFile = FilePath(argv[++i]);
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "Usage: rtfdemo [print file] [--pdf PDF file]\n");
            return 2;
        } else {
            printFile = FilePath(arg);
        }
    }
    CreateTranslator();
    if (!LoadLanguage("049"))
        return 1;

    QObject window;
    auto* text = new TLText(&window);
    // Pictures are written in hexadecimal digits: room for a few hundred kilobytes of them.
    text->SetBufferSize(1024 * 1024);
    text->SetDirectory(ExtractFilePath(ProgramFileName()) + "rtfdemo-templates");
    TStringList templates;
    templates.Add("invoice.rtf");
    text->SetRtfList(templates);
    text->SetPrintFilename(printFile);
    text->SetNewPagePerDocument(true);
    // What a window's translation does at its first translation and at each change of language.
    text->ChangeLanguage();
    text->EraseTextfile();

    bool ok = AddDocument(*text,
                          {"M\xFCller {Holding} GmbH\r\nHauptstr. 1\r\n12345 Berlin",
                           {},
                           TPictureFormat::Metafile,
                           {{"DATE", "15.12.2026"}, {"AMOUNT", "1.234,56 \x80 (5% off} for {you)"}},
                           Logo(QImage::Format_RGB888),
                           Chart(16)});
    if (!LoadLanguage("044"))
        return 1;
    text->ChangeLanguage();
    ok = AddDocument(*text, {{},
                             QString::fromUtf8("Łódź Textiles Sp. z o.o. / ООО «Дмитрий» / "
                                               "東京商事\nRef. C:\\temp\\new\\report.rtf"),
                             TPictureFormat::Png,
                             {{"DATE", "December 15, 2026"}, {"AMOUNT", "\xA3 1,054.20\tnet"}},
                             TransparentLogo(),
                             Chart(200)}) &&
         ok;
    std::printf("%s %s\n", ok ? "Written:" : "Failed:", ShowPathUtf8(printFile).c_str());
    if (ok && !pdfFile.empty()) {
        ok = text->PrintFileToPdf(pdfFile);
        std::printf("%s %s\n", ok ? "Written:" : "Failed:", ShowPathUtf8(pdfFile).c_str());
    }
    return ok ? 0 : 1;
}
