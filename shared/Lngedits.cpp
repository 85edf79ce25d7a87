#include "Lngedits.h"

#include "AAUT1.h"
#include "AppPaths.h"
#include "Application.h"
#include "LSelCos.h"
#include "LTrans.h"
#include "LngDialogs.h"
#include "LngEdMemo.h"
#include "LngInps.h"
#include "Printer.h"
#include "QtText.h"
#include "SysUtils.h"
#include "Variant.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {
constexpr int kLinesPerPage = 70;
constexpr size_t kMaxSearch = 100;
} // namespace

TLngEditor::TLngEditor(QWidget* owner) : TLgForm(owner) {
    setObjectName("LngEditor");
    SetCaption("~LANGUAGE_EDITOR");
    SetBorderIcons(biSystemMenu | biMaximize);
    resize(560, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    memo_ = new TLngEdMemo(this);
    memo_->setObjectName("LngEdMemo");
    memo_->setFrameShape(Variant().EditorFramed ? QFrame::StyledPanel : QFrame::NoFrame);
    if (Variant().EditorTypedLimit)
        memo_->SetMaxLength(InstallerMaxLength);
    layout->addWidget(memo_);
    buildMenu();
    FormCreate();
}

TLngEditor::~TLngEditor() = default;

QAction* TLngEditor::addItem(QMenu* menu, const char* name, const char* caption,
                             void (TLngEditor::*handler)()) {
    auto* action = new QAction(QStr(caption), menu);
    action->setObjectName(name);
    menu->addAction(action);
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
}

void TLngEditor::buildMenu() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName("LngEditorMenu");
    auto* file = new QMenu(QStr("~FILE"), menuBar_);
    file->setObjectName("LngEdFileMenu");
    menuBar_->addMenu(file);
    addItem(file, "LngEdNewMenu", "~NEW", &TLngEditor::LngEdNewMenuClick);
    addItem(file, "LngEdOpenMenu", "~OPEN", &TLngEditor::LngEdOpenMenuClick);
    addItem(file, "LngEdSaveMenu", "~SAVE", &TLngEditor::LngEdSaveMenuClick);
    addItem(file, "LngEdSaveAsMenu", "~SAVE_AS", &TLngEditor::LngEdSaveAsMenuClick);
    addItem(file, "LngEdPrintItem", "~PRINT", &TLngEditor::LngEdPrintItemClick);
    addItem(file, "LngEdEndMenu", "~END", &TLngEditor::LngEdEndMenuClick);
    auto* search = new QMenu(QStr("~SEARCH"), menuBar_);
    search->setObjectName("SearchMenu");
    menuBar_->addMenu(search);
    addItem(search, "LngEdSearchMissingMenu", "~SEARCH_MISSING_TRANSLATION",
            &TLngEditor::LngEdSearchMissingMenuClick);
    addItem(search, "EdSearchDummyMenu", "~SEARCH_DUMMY", &TLngEditor::EdSearchDummyMenuClick);
    addItem(search, "EdSearchContinue", "~CONTINUE_SEARCH", &TLngEditor::EdSearchContinueClick);
    SetMenu(menuBar_);
}

QAction* TLngEditor::Item(const char* objectName) const {
    return findChild<QAction*>(QString::fromLatin1(objectName));
}

void TLngEditor::FormCreate() {
    NextLine = 0;
    NextOffset = 0;
    SearchString.clear();
    SearchMode = 0;
}

void TLngEditor::reportFileError(const std::exception& error) {
    MessageDlg(error.what(), mtError, mbOK, 0);
}

void TLngEditor::LngEdNewMenuClick() {
    memo_->setVisible(false);
    const TStringList& used = Translator->UsedKeys;
    for (int i = 0; i < used.Count(); ++i)
        memo_->SetLine(i, KeyOfLine(used[i]) + "=");
    memo_->setVisible(true);
    Translator->CurrentLanguageFileName = ChangeFileExt(Translator->LanguageFileName, ".000");
}

void TLngEditor::LngEdOpenMenuClick() {
    if (!SelCountryDlg || SelCountryDlg->ShowModal() != mrOk)
        return;
    Translator->CurrentLanguageFileName =
        ChangeFileExt(Translator->LanguageFileName, ".0" + SelCountryDlg->CountryNumber());
    try {
        memo_->LoadFromFile(ReadableDataFile(Translator->CurrentLanguageFileName));
    } catch (const Exception& e) {
        reportFileError(e);
        return;
    }
    memo_->SetMaxLength(0);
    if (Translator->Scrambled) {
        memo_->setVisible(false);
        for (int i = 0; i < memo_->LineCount(); ++i)
            memo_->SetLine(i, DescrambleLine(memo_->Line(i)));
        memo_->setVisible(true);
    }
}

void TLngEditor::WriteLanguageFile(const FilePath& FileName) {
    TStringList lines = memo_->Lines();
    if (Translator->Scrambled)
        for (int i = 0; i < lines.Count(); ++i)
            lines.Put(i, ScrambleLine(lines[i]));
    // Installed read-only, the user's files go to the user's own folder.
    lines.SaveToFile(WritableDataFile(FileName));
}

void TLngEditor::LngEdSaveMenuClick() {
    try {
        WriteLanguageFile(Translator->CurrentLanguageFileName);
    } catch (const Exception& e) {
        reportFileError(e);
    }
}

void TLngEditor::LngEdSaveAsMenuClick() {
    if (!LngInput || LngInput->ShowModal() != mrOk)
        return;
    const std::string number = AnsiStr(LngInput->InputEdit()->text());
    if (number.size() != 2)
        return;
    const FilePath name = ChangeFileExt(Translator->LanguageFileName, ".0" + number);
    try {
        if (FileExists(ReadableDataFile(name))) {
            if (LngMessageDlg(BuiltInMessages[bmOverwriteFile], mtConfirmation, mbOK | mbCancel,
                              0) == mrOk) {
                WriteLanguageFile(name);
                Translator->CurrentLanguageFileName = name;
            }
        } else {
            Translator->CurrentLanguageFileName = name;
            WriteLanguageFile(name);
        }
    } catch (const Exception& e) {
        reportFileError(e);
    }
}

void TLngEditor::LngEdPrintItemClick() {
    const FilePath pdfPath = PrintFallbackPath(Translator->CurrentLanguageFileName);
    bool toPdf = false;
    std::unique_ptr<TPrinter> printer = CreatePrinter(pdfPath, toPdf);
    try {
        printLines(*printer);
    } catch (const Exception& e) {
        MessageDlg(Translator->Translate("~PRINT_ERROR", false) + "\n" + e.Message(), mtError, mbOK,
                   0);
        return;
    }
    if (toPdf)
        MessageDlg(Translator->Translate("~PRINTED_TO_FILE", false) + " " + ShowPath(pdfPath),
                   mtInformation, mbOK, 0);
}

void TLngEditor::printLines(TPrinter& printerRef) {
    TPrinter* printer = &printerRef;
    const int step = printer->PageHeight() / kLinesPerPage;
    printer->Title = Variant().EditorPrintsInPoints ? "Language-File" : "Tolve-Language-File";
    if (Variant().EditorPrintsInPoints)
        printer->SetFont("Arial", 0, 9);
    else // 9 pixels of the screen the window definitions were made for, in printer units
        printer->SetFont("Arial", 9 * printer->Resolution() / 96, 0);
    printer->BeginDoc();
    const int left = printer->PageWidth() / 20;
    const int top = printer->PageHeight() / 25;
    const int lineHeight = printer->TextHeight();
    int i = 0;
    for (int n = 0; n < memo_->LineCount(); ++n) {
        // A line that would reach below the page starts the next one.
        if (i >= kLinesPerPage || (i > 0 && top + step * i + lineHeight > printer->PageHeight())) {
            printer->NewPage();
            i = 0;
        }
        printer->TextOut(left, top + step * i, memo_->Line(n));
        ++i;
    }
    printer->EndDoc();
}

void TLngEditor::LngEdEndMenuClick() {
    Close();
}

void TLngEditor::nothingFound() {
    LngMessageDlg(BuiltInMessages[bmNothingFound], mtInformation, mbOK, 0);
    NextLine = 0;
    NextOffset = 0;
    memo_->SetSel(memo_->SelStart(), 0);
}

void TLngEditor::FindMissingTranslation(int StartLine, int StartOffset) {
    int offset = StartOffset;
    for (int l = StartLine; l < memo_->LineCount(); ++l) {
        const std::string line = memo_->Line(l);
        const std::string value = ValueOfLine(line);
        if (value.empty() || value == KeyOfLine(line)) {
            memo_->SetSel(offset, 1);
            NextLine = l + 1;
            NextOffset = offset + static_cast<int>(line.size()) + 2;
            return;
        }
        offset += static_cast<int>(line.size()) + 2;
    }
    nothingFound();
}

void TLngEditor::FindSearchString(int StartLine, int StartOffset, const std::string& Text) {
    int offset = StartOffset;
    for (int l = StartLine; l < memo_->LineCount(); ++l) {
        const std::string line = memo_->Line(l);
        const auto p = UpperCaseGerman(line).find(Text);
        if (p != std::string::npos) {
            memo_->SetSel(offset + static_cast<int>(p), static_cast<int>(Text.size()));
            NextLine = l + 1;
            NextOffset = offset + static_cast<int>(line.size()) + 2;
            return;
        }
        offset += static_cast<int>(line.size()) + 2;
    }
    nothingFound();
}

void TLngEditor::LngEdSearchMissingMenuClick() {
    SearchMode = 0;
    NextLine = 0;
    NextOffset = 0;
    FindMissingTranslation(0, 0);
}

void TLngEditor::EdSearchDummyMenuClick() {
    SearchMode = 1;
    NextLine = 0;
    NextOffset = 0;
    const std::string answer =
        InputBox(BuiltInMessages[bmSearchCaption], BuiltInMessages[bmSearchPrompt], SearchString);
    SearchString = UpperCaseGerman(answer).substr(0, kMaxSearch);
    if (!SearchString.empty())
        FindSearchString(0, 0, SearchString);
}

void TLngEditor::EdSearchContinueClick() {
    if (SearchMode == 0)
        FindMissingTranslation(NextLine, NextOffset);
    else if (SearchMode == 1)
        FindSearchString(NextLine, NextOffset, SearchString);
}
