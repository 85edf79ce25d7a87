/*
 * Edits a language file as lines of key, "=" and value. A successful load, whether a new template,
 * a chosen country's file or the used keys, ends in TextLoaded, which resets undo, the modified
 * flag and the search position. SaveTo runs CheckBeforeSave and then WriteLanguageFile, which
 * takes line order and line breaks from loaded_, the copy of the file as last read or written.
 * Edits restart a timer that rebuilds the list of untranslated lines. Both searches and GoToLine
 * share NextLine and NextOffset, which must always describe the same line.
 */
#include "Lngedits.h"

#include "AAUT1.h"
#include "AppPaths.h"
#include "Application.h"
#include "CodePage.h"
#include "LSelCos.h"
#include "LTrans.h"
#include "LngCheck.h"
#include "LngDialogs.h"
#include "LngEdMemo.h"
#include "LngFileOrder.h"
#include "LngInps.h"
#include "Printer.h"
#include "QtText.h"
#include "SafeFile.h"
#include "SysUtils.h"
#include "Variant.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Also sets the line spacing in print: the page height is divided by it.
constexpr int kLinesPerPage = 70;
constexpr size_t kMaxSearch = 100;
// Problems a Save box lists before "and more".
constexpr size_t kShownProblems = 6;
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
    // The limit holds for typing and pasting until a file is opened, which sets it to 0.
    if (Variant().EditorTypedLimit)
        memo_->SetMaxLength(InstallerMaxLength);
    // The list of untranslated lines sits beside the text, hidden until asked for.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("LngEdSplitter");
    splitter->addWidget(memo_);
    list_ = new QListView(splitter);
    list_->setObjectName("UntranslatedList");
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listModel_ = new QStringListModel(list_);
    list_->setModel(listModel_);
    list_->hide();
    splitter->addWidget(list_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    auto* bar = new QStatusBar(this);
    bar->setObjectName("LngEdStatusBar");
    bar->setSizeGripEnabled(false);
    status_ = new QLabel(bar);
    status_->setObjectName("UntranslatedCount");
    bar->addWidget(status_, 1);
    layout->addWidget(bar);
    // Row n of the list stands for untranslated_[n]; RefreshUntranslated fills both together.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) {
        if (index.row() >= 0 && index.row() < static_cast<int>(untranslated_.size()))
            GoToLine(untranslated_[static_cast<size_t>(index.row())]);
    });
    connect(list_, &QListView::clicked, list_, &QListView::activated);
    // Each change starts the single-shot timer afresh, so the whole text is scanned only once
    // typing has paused for 250 ms.
    refresh_ = new QTimer(this);
    refresh_->setSingleShot(true);
    refresh_->setInterval(250);
    connect(refresh_, &QTimer::timeout, this, &TLngEditor::RefreshUntranslated);
    connect(memo_, &QPlainTextEdit::textChanged, refresh_, qOverload<>(&QTimer::start));
    connect(memo_->document(), &QTextDocument::modificationChanged, this, &TLngEditor::updateTitle);
    buildMenu();
    FormCreate();
}

TLngEditor::~TLngEditor() = default;

// The name is what Item looks the action up by, and the caption is a translation key. The lambda
// drops the checked flag that triggered carries, so handlers need no parameter.
QAction* TLngEditor::addItem(QMenu* menu, const char* name, const char* caption,
                             void (TLngEditor::*handler)(), const char* shortcut) {
    auto* action = new QAction(QStr(caption), menu);
    action->setObjectName(name);
    if (shortcut)
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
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
    addItem(file, "LngEdNewMenu", "~NEW", &TLngEditor::LngEdNewMenuClick, "Ctrl+N");
    addItem(file, "LngEdOpenMenu", "~OPEN", &TLngEditor::LngEdOpenMenuClick, "Ctrl+O");
    addItem(file, "LngEdSaveMenu", "~SAVE", &TLngEditor::LngEdSaveMenuClick, "Ctrl+S");
    addItem(file, "LngEdSaveAsMenu", "~SAVE_AS", &TLngEditor::LngEdSaveAsMenuClick);
    addItem(file, "LngEdPrintItem", "~PRINT", &TLngEditor::LngEdPrintItemClick, "Ctrl+P");
    addItem(file, "LngEdEndMenu", "~END", &TLngEditor::LngEdEndMenuClick);
    auto* search = new QMenu(QStr("~SEARCH"), menuBar_);
    search->setObjectName("SearchMenu");
    menuBar_->addMenu(search);
    addItem(search, "LngEdSearchMissingMenu", "~SEARCH_MISSING_TRANSLATION",
            &TLngEditor::LngEdSearchMissingMenuClick);
    addItem(search, "EdSearchDummyMenu", "~SEARCH_DUMMY", &TLngEditor::EdSearchDummyMenuClick,
            "Ctrl+F");
    addItem(search, "EdSearchContinue", "~CONTINUE_SEARCH", &TLngEditor::EdSearchContinueClick,
            "F3");
    untranslatedItem_ = addItem(search, "LngEdUntranslatedMenu", "~UNTRANSLATED_LIST",
                                &TLngEditor::LngEdUntranslatedMenuClick, "Ctrl+L");
    untranslatedItem_->setCheckable(true);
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
    if (!MayDiscardChanges())
        return;
    memo_->setVisible(false);
    const TStringList& used = Translator->UsedKeys;
    // Line i takes the i-th used key with nothing after the "=", so "~OPEN" becomes "~OPEN=".
    for (int i = 0; i < used.Count(); ++i)
        memo_->SetLine(i, KeyOfLine(used[i]) + "=");
    memo_->setVisible(true);
    Translator->CurrentLanguageFileName = ChangeFileExt(Translator->LanguageFileName, ".000");
    form_ = Translator->LanguageFileForm; // a template for the language the windows speak
    // As a new text it gives up loaded_, so the next save uses the text's own order and "\r\n".
    TextLoaded(true);
}

void TLngEditor::LngEdOpenMenuClick() {
    if (!MayDiscardChanges())
        return;
    if (!SelCountryDlg || SelCountryDlg->ShowModal() != mrOk)
        return;
    // The country number completes the extension: "49" gives ".049".
    Translator->CurrentLanguageFileName =
        ChangeFileExt(Translator->LanguageFileName, ".0" + SelCountryDlg->CountryNumber());
    TLngFileLines file;
    try {
        // Descrambled before the text takes the lines: undo never holds the stored form.
        file = readLanguageFile(ReadableDataFile(Translator->CurrentLanguageFileName), false);
    } catch (const Exception& e) {
        reportFileError(e);
        updateTitle();
        return;
    }
    form_ = file.Form;
    memo_->SetMaxLength(0);
    memo_->SetLines(file.Lines);
    TextLoaded(false);
}

// Shows the used keys first and the file's other lines after them. When the file does not exist or
// cannot be read, read keeps its empty lines and the form of the language file in use.
void TLngEditor::ShowUsedKeys(const TStringList& used) {
    TLngFileLines read;
    read.Form = Translator->LanguageFileForm;
    const FilePath file = ReadableDataFile(Translator->CurrentLanguageFileName);
    loaded_ = TLoadedFile();
    if (FileExists(file)) {
        try {
            // The true marks the lines as shown in another order than the file's, so that
            // WriteLanguageFile puts them back with InFileOrder.
            read = readLanguageFile(file, true);
        } catch (const Exception& e) {
            // Saved, the text would replace lines that could not be read: say so first.
            reportFileError(e);
        }
    }
    form_ = read.Form;
    memo_->SetLines(UsedKeysThenOtherLines(used, read.Lines));
    TextLoaded(false);
}

TLngFileLines TLngEditor::readLanguageFile(const FilePath& file, bool reordered) {
    // Cleared before reading: after a failure Valid stays false, and no save can take its order or
    // line breaks from the file loaded before.
    loaded_ = TLoadedFile();
    std::string bytes;
    try {
        bytes = ReadWholeFile(file);
    } catch (const EFileError& e) {
        // Thrown again with the path in the message; the error code is kept.
        throw EFileError("Cannot open file \"" + ShowPath(file) + "\": " + e.Message(), e.Error);
    }
    TLngFileLines read = LngFileLinesOfBytes(bytes, Translator->Scrambled);
    loaded_.Valid = true;
    // The bytes are moved only now, after the lines have been taken from them.
    loaded_.Bytes = std::move(bytes);
    loaded_.Reordered = reordered;
    loaded_.Lines = read.Lines;
    return read;
}

// Must come after the lines are in the memo, because filling them in with SetLine marks the
// document as modified and leaves undo steps. The direct refresh also stops the timer that the
// change of text has started.
void TLngEditor::TextLoaded(bool isNew) {
    isNew_ = isNew;
    if (isNew)
        loaded_ = TLoadedFile();
    memo_->document()->clearUndoRedoStacks();
    memo_->document()->setModified(false);
    NextLine = 0;
    NextOffset = 0;
    RefreshUntranslated();
    // The file name may have changed while the modified flag did not, and then no signal would
    // update the title.
    updateTitle();
}

bool TLngEditor::IsModified() const {
    return memo_->document()->isModified();
}

std::string TLngEditor::text(const char* key) const {
    return Translator ? Translator->Translate(key, false) : std::string(key);
}

void TLngEditor::TranslateForm() {
    SetCaption("~LANGUAGE_EDITOR");
    TLgForm::TranslateForm();
    // Taken before updateTitle adds the file name and the star, which would otherwise pile up with
    // each translation.
    baseTitle_ = Caption();
    RefreshUntranslated();
    updateTitle();
}

void TLngEditor::updateTitle() {
    // Empty until TranslateForm has run for the first time, so there is no title to build yet.
    if (baseTitle_.empty())
        return;
    const QString name = isNew_ || !Translator
                             ? QStr(text("~EDITOR_NEW_FILE"))
                             : QPath(ExtractFileName(Translator->CurrentLanguageFileName));
    setWindowTitle(QStr(baseTitle_) + QStringLiteral(" - ") + name +
                   (IsModified() ? QStringLiteral(" *") : QString()));
}

// True means the caller may replace or close the text. After Yes that depends on the save: if the
// check stops it or writing fails, the result is false and the text stays.
bool TLngEditor::MayDiscardChanges() {
    if (!IsModified())
        return true;
    const std::string name = isNew_
                                 ? text("~EDITOR_NEW_FILE")
                                 : ShowPath(ExtractFileName(Translator->CurrentLanguageFileName));
    switch (MessageDlg(text("~SAVE_CHANGES") + " " + name + "?", mtConfirmation,
                       mbYes | mbNo | mbCancel, 0)) {
    case mrYes:
        return SaveTo(Translator->CurrentLanguageFileName);
    case mrNo:
        // Dropped: what the text holds now is nothing the user still wants.
        memo_->document()->setModified(false);
        return true;
    default:
        return false;
    }
}

void TLngEditor::reject() {
    if (MayDiscardChanges())
        TLgForm::reject();
}

void TLngEditor::RefreshUntranslated() {
    // A refresh called directly makes a pending one needless.
    refresh_->stop();
    untranslated_.clear();
    QStringList items;
    const int count = memo_->LineCount();
    for (int i = 0; i < count; ++i) {
        const std::string line = memo_->Line(i);
        if (!IsUntranslatedLine(line))
            continue;
        // Stored from 0 for GoToLine, while the list shows the number from 1.
        untranslated_.push_back(i);
        // Shown as the text has it, characters code page 1252 lacks included.
        items << QString::number(i + 1) + QStringLiteral(": ") +
                     memo_->document()->findBlockByNumber(i).text();
    }
    listModel_->setStringList(items);
    status_->setText(
        QStr(text("~UNTRANSLATED_COUNT") + " " + std::to_string(untranslated_.size())));
}

void TLngEditor::LngEdUntranslatedMenuClick() {
    RefreshUntranslated();
    list_->setVisible(!list_->isVisible());
    if (list_->isVisible()) { // a third of the width, so that keys can be read
        // A width of 560 is split into 374 for the text and 186 for the list; subtracting the
        // rounded third keeps the sum exact.
        auto* splitter = qobject_cast<QSplitter*>(list_->parentWidget());
        const int width = splitter->width();
        splitter->setSizes({width - width / 3, width / 3});
    }
    // A checkable action has already toggled itself when its handler runs; setting it from the
    // list's real state keeps the two in step.
    untranslatedItem_->setChecked(list_->isVisible());
}

// Line and column both count from 0, so callers subtract 1 from the numbers a problem carries. A
// line that is gone, as may happen with an outdated list row, is ignored.
void TLngEditor::GoToLine(int line, int column) {
    if (line < 0 || line >= memo_->LineCount())
        return;
    const int start = memo_->LineStart(line) + column;
    memo_->SetSel(start, 1);
    // The search goes on after this line.
    NextLine = line + 1;
    // The start of the next line: a line at 10 with 5 characters gives 17, the 2 being its CR LF.
    // SearchLine is measured because it has one unit per position.
    NextOffset = memo_->LineStart(line) + static_cast<int>(memo_->SearchLine(line).size()) + 2;
    memo_->setFocus();
}

namespace {
std::string codeOf(std::uint32_t character) {
    // Room for "U+", the eight hex digits of the largest 32-bit value and the final NUL. Short
    // codes are padded to four digits: 0x142 gives "U+0142".
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    return code;
}
} // namespace

// Returns the lines as UTF-8, the form CheckLanguageLines compares in. An empty result, from a
// file that is absent or unreadable, switches the comparison off and does not stop the save.
std::vector<std::string> TLngEditor::referenceLines() const {
    // English is the language translators start from; English itself is compared with German.
    FilePath name = ChangeFileExt(Translator->LanguageFileName, ".044");
    if (ExtractFileExt(Translator->CurrentLanguageFileName) == ".044")
        name = ChangeFileExt(Translator->LanguageFileName, ".049");
    std::vector<std::string> lines;
    try {
        const FilePath file = ReadableDataFile(name);
        if (!FileExists(file))
            return lines;
        const TLngFileLines reference = LoadLngFile(file, Translator->Scrambled);
        for (const auto& line : reference.Lines.Lines())
            lines.push_back(TextToUtf8(line));
    } catch (const Exception&) {
        lines.clear(); // without a readable reference there is nothing to compare with
    }
    return lines;
}

// Works in two stages: a character that cannot be stored refuses the save outright, wherever it
// stands among the problems, while any other problem only leads to a question.
bool TLngEditor::CheckBeforeSave() {
    TLngCheckOptions options;
    options.Missing = false; // a template of untranslated lines is saved without asking
    options.Reference = referenceLines();
    options.Form = form_;
    const std::vector<TLngProblem> problems = CheckLanguageLines(memo_->Utf8Lines(), options);
    // A character code page 1252 lacks would be saved as "?": never.
    for (const auto& p : problems)
        if (p.Kind == TLngProblemKind::NotInCodePage) {
            MessageDlg(text("~EDITOR_LINE") + " " + std::to_string(p.Line) + ", " +
                           text("~EDITOR_COLUMN") + " " + std::to_string(p.Column) + ": " +
                           text(LngProblemKey(p.Kind)) + " (" + codeOf(p.Character) + ")\n" +
                           text("~NOTHING_SAVED"),
                       mtError, mbOK, 0);
            // The problem counts line and column from 1, GoToLine from 0.
            GoToLine(p.Line - 1, p.Column - 1);
            return false;
        }
    if (problems.empty())
        return true;
    std::string message = text("~CHECK_PROBLEMS");
    for (size_t i = 0; i < problems.size() && i < kShownProblems; ++i) {
        const TLngProblem& p = problems[i];
        message += "\n" + text("~EDITOR_LINE") + " " + std::to_string(p.Line) + ": " +
                   text(LngProblemKey(p.Kind));
        if (p.Kind == TLngProblemKind::DuplicateKey)
            message += " (" + text("~FIRST_IN_LINE") + " " + std::to_string(p.FirstLine) + ")";
    }
    // With nine problems, six are listed and the last line gives the number 3.
    if (problems.size() > kShownProblems)
        message +=
            "\n" + text("~CHECK_MORE") + " " + std::to_string(problems.size() - kShownProblems);
    message += "\n\n" + text("~SAVE_ANYWAY") + " " + std::to_string(problems[0].Line) + ".";
    // Yes saves in spite of the problems. No and Cancel both refuse, but No also moves to the
    // first problem.
    switch (MessageDlg(message, mtWarning, mbYes | mbNo | mbCancel, 0)) {
    case mrYes:
        return true;
    case mrNo:
        GoToLine(problems[0].Line - 1);
        return false;
    default:
        return false;
    }
}

// The modified flag is cleared only after the file is written, so a refused or failed save leaves
// the text counted as unsaved and MayDiscardChanges goes on asking.
bool TLngEditor::SaveTo(const FilePath& FileName) {
    if (!CheckBeforeSave())
        return false;
    try {
        WriteLanguageFile(FileName);
    } catch (const Exception& e) {
        reportFileError(e);
        return false;
    }
    isNew_ = false;
    memo_->document()->setModified(false);
    updateTitle();
    return true;
}

void TLngEditor::WriteLanguageFile(const FilePath& FileName) {
    // Without an edit the file is written as it was read: no line moves, no line break changes.
    std::string bytes = loaded_.Bytes;
    TStringList plain = memo_->Lines();
    // Without a loaded file there are no bytes to reuse, so they are built from the text even when
    // it is unmodified.
    if (!loaded_.Valid || IsModified()) {
        if (loaded_.Valid && loaded_.Reordered)
            plain = InFileOrder(plain, loaded_.Lines);
        // In the file's own form (throws before writing where code page 1252 lacks a character).
        bytes = LngFileBytes(plain, form_, Translator->Scrambled,
                             loaded_.Valid ? LineBreakOf(loaded_.Bytes) : "\r\n");
    } else {
        // The memo may show the lines in another order, so the file's own lines are kept to match
        // the bytes.
        plain = loaded_.Lines;
    }
    // Installed read-only, the user's files go to the user's own folder.
    const FilePath target = WritableDataFile(FileName);
    // loaded_ is touched only after this succeeds; a failed write leaves it describing the file as
    // it was last read or written.
    try {
        WriteWholeFile(target, bytes);
    } catch (const EFileError& e) {
        throw EFileError("Cannot write file \"" + ShowPath(target) + "\": " + e.Message(), e.Error);
    }
    // What is on disk now is what the next Save compares with.
    loaded_.Valid = true;
    loaded_.Bytes = std::move(bytes);
    // Reordered keeps its value, because saving does not rearrange the memo: the next save still
    // has to restore the file's order.
    loaded_.Lines = std::move(plain);
}

void TLngEditor::LngEdSaveMenuClick() {
    SaveTo(Translator->CurrentLanguageFileName);
}

void TLngEditor::LngEdSaveAsMenuClick() {
    if (!LngInput || LngInput->ShowModal() != mrOk)
        return;
    const std::string number = AnsiStr(LngInput->InputEdit()->text());
    // The extension needs exactly two digits after ".0", as in ".044"; a shorter entry ends the
    // action without saving.
    if (number.size() != 2)
        return;
    const FilePath name = ChangeFileExt(Translator->LanguageFileName, ".0" + number);
    if (FileExists(ReadableDataFile(name))) {
        // The question names the file it would replace.
        if (MessageDlg(BuiltInMessages[bmOverwriteFile] + " " + ShowPath(ExtractFileName(name)),
                       mtConfirmation, mbOK | mbCancel, 0) == mrOk &&
            SaveTo(name))
            Translator->CurrentLanguageFileName = name;
    } else {
        Translator->CurrentLanguageFileName = name;
        SaveTo(name);
    }
    // When a file is overwritten, SaveTo sets the title while the old name is still current, so it
    // is built again here.
    updateTitle();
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
    // A page 7000 units high gives a step of 100.
    const int step = printer->PageHeight() / kLinesPerPage;
    printer->Title = Variant().EditorPrintsInPoints ? "Language-File" : "Tolve-Language-File";
    // Multiplying before dividing keeps the precision: at 300 units per inch, 9 * 300 / 96 gives
    // 28, while 300 / 96 first would give 27.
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
    // Once this is true the document counts as unmodified, so a further check while closing does
    // not ask again.
    if (MayDiscardChanges())
        Close();
}

// Sets the search back to the top, so that continuing after this message starts over, and reduces
// the selection to a caret at its start.
void TLngEditor::nothingFound() {
    LngMessageDlg(BuiltInMessages[bmNothingFound], mtInformation, mbOK, 0);
    NextLine = 0;
    NextOffset = 0;
    memo_->SetSel(memo_->SelStart(), 0);
}

// StartOffset must be the position of StartLine's first character, as the offset is only added up
// from there: after lines of 4 and 6 characters the third starts at 6 + 8 = 14.
void TLngEditor::FindMissingTranslation(int StartLine, int StartOffset) {
    int offset = StartOffset;
    for (int l = StartLine; l < memo_->LineCount(); ++l) {
        const std::string line = memo_->Line(l);
        const int length = static_cast<int>(memo_->SearchLine(l).size());
        if (IsUntranslatedLine(line)) {
            memo_->SetSel(offset, 1);
            NextLine = l + 1;
            NextOffset = offset + length + 2;
            return;
        }
        offset += length + 2;
    }
    nothingFound();
}

// Both sides go through SearchForm, which makes the search ignore case for code page 1252
// characters and keeps p usable as a column. A hit moves the start to the next line, so each line
// stops the search once.
void TLngEditor::FindSearchString(int StartLine, int StartOffset, const std::string& Text) {
    const QString text = TLngEdMemo::SearchForm(QString::fromUtf8(Text));
    int offset = StartOffset;
    for (int l = StartLine; l < memo_->LineCount(); ++l) {
        const QString line = memo_->SearchLine(l);
        const auto p = line.indexOf(text);
        if (p >= 0) {
            memo_->SetSel(offset + static_cast<int>(p), static_cast<int>(text.size()));
            NextLine = l + 1;
            NextOffset = offset + static_cast<int>(line.size()) + 2;
            return;
        }
        offset += static_cast<int>(line.size()) + 2;
    }
    nothingFound();
}

void TLngEditor::LngEdSearchMissingMenuClick() {
    // The mode decides which of the two searches EdSearchContinueClick repeats: 0 for missing
    // translations, 1 for text.
    SearchMode = 0;
    NextLine = 0;
    NextOffset = 0;
    FindMissingTranslation(0, 0);
}

void TLngEditor::EdSearchDummyMenuClick() {
    SearchMode = 1;
    NextLine = 0;
    NextOffset = 0;
    // Typed as UTF-8: a character code page 1252 lacks is looked for as it is, not as "?".
    const std::string answer = InputBoxUtf8(BuiltInMessages[bmSearchCaption],
                                            BuiltInMessages[bmSearchPrompt], SearchString);
    QString text = TLngEdMemo::SearchForm(QString::fromUtf8(answer));
    // At most kMaxSearch characters, a character outside the basic plane being one.
    qsizetype units = 0;
    // A surrogate pair takes two units but counts as one character, so the cut never falls inside
    // a pair: 99 letters and one such character make 101 units and all stay.
    for (size_t n = 0; n < kMaxSearch && units < text.size(); ++n)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    text.truncate(units);
    // Kept in its folded form, so the next prompt offers the text in upper case.
    SearchString = text.toStdString();
    if (!SearchString.empty())
        FindSearchString(0, 0, SearchString);
}

// Goes on from the line after the last hit, or after the line GoToLine last went to.
void TLngEditor::EdSearchContinueClick() {
    if (SearchMode == 0)
        FindMissingTranslation(NextLine, NextOffset);
    else if (SearchMode == 1)
        FindSearchString(NextLine, NextOffset, SearchString);
}
