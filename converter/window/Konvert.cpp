#include "Konvert.h"

#include "Application.h"
#include "BitBtn.h"
#include "CaldavWindow.h"
#include "CountsText.h"
#include "Export.h"
#include "ExportFormats.h"
#include "FileDialogs.h"
#include "Halt.h"
#include "KonvGl.h"
#include "LTrans.h"
#include "Myabout.h"
#include "ProgramIcon.h"
#include "QtText.h"
#include "Screen.h"
#include "SysUtils.h"
#include "ui_Konvert.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QProgressDialog>
#include <QStyledItemDelegate>

#include <algorithm>
#include <limits>

const char* const TableErrorText = kTableErrorText.German;
const char* const MoreFieldsText = kMoreFieldsText.German;
const char* const ConversionDoneText = kConversionDoneText.German;

std::string BuiltInText(const TBuiltInText& text) {
    return TranslateOr(text.Key, text.German);
}

QPointer<TKonvertForm> KonvertForm;

namespace {

QFont pixelFont(const char* family, int pixels) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return font;
}

void setBackground(QWidget* widget, QPalette::ColorRole from) {
    QPalette palette = widget->palette();
    const QColor face = palette.color(QPalette::Active, from);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, face);
    widget->setPalette(palette);
}

// The field list: each field's name as the item's text, its type word (the item's ToolTip role
// holds "type, length") drawn at the item's right in the disabled text colour.
class TFieldTypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QString type = index.data(kTypeRole).toString();
        if (type.isEmpty())
            return;
        painter->save();
        QFont font = option.font;
        font.setBold(false);
        font.setPixelSize(std::max(8, font.pixelSize() - 2));
        painter->setFont(font);
        painter->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
        painter->drawText(option.rect.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                          type);
        painter->restore();
    }
    static constexpr int kTypeRole = Qt::UserRole + 1;
};

// The code pages the options menu offers besides the table's own mark.
constexpr int kCodePages[] = {437,  850,  852,  866, 1250, 1251, 1252,
                              1253, 1254, 1257, 936, 950,  65001};

bool isDateType(TFieldType type) {
    return type == TFieldType::ftDate || type == TFieldType::ftDateTime;
}

} // namespace

TKonvertMessage FieldTypeMessage(TFieldType type) {
    switch (FieldKindOf(type)) {
    case TFieldKind::Text:
        return kmTypeText;
    case TFieldKind::Memo:
        return kmTypeMemo;
    case TFieldKind::Date:
        return kmTypeDate;
    case TFieldKind::Time:
        return kmTypeTime;
    case TFieldKind::Timestamp:
        return kmTypeTimestamp;
    case TFieldKind::Integer:
    case TFieldKind::Number:
        return kmTypeNumber;
    case TFieldKind::Logical:
        return kmTypeLogical;
    case TFieldKind::Binary:
    case TFieldKind::Other:
        break;
    }
    return kmTypeBinary;
}

TKonvertForm::TKonvertForm(QWidget* owner)
    : TLgMForm2(owner), ui(std::make_unique<Ui::TKonvertForm>()),
      saveDialog_(new TSaveDialog(this)) {
    // The window's name is the one of its global pointer; the .ui's root has another, so
    // that the generated code does not shadow that pointer.
    setObjectName(QStringLiteral("KonvertForm"));
    ui->setupUi(this);
    SetMenu(ui->KonvertMenue);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetPosition(poScreenCenter);
    setWindowIcon(QIcon(ProgramIcon()));
    setFonts();

    ui->KonvertIcon->setPixmap(ProgramIcon(41, 33));
    ui->KonvertIcon->setScaledContents(true);
    setBackground(ui->InputFileEdit, QPalette::Button);
    for (TLMemo* memo : {ui->LMemo1, ui->LMemo2}) {
        memo->setEnabled(true);
        memo->setReadOnly(true);
        // Instructions without scroll bars, as the platform's memo has them by default.
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->SetColor(palette().color(QPalette::Active, QPalette::Button));
    }
    ui->OKBitBtn->SetKind(bkOK);
    ui->OKBitBtn->SetModalResult(mrNone); // OKBitBtnClick decides

    ui->InputFilterComBox->SetFilter(std::string(kDbaseFileText.German) + "|*.dbf|" +
                                     kParadoxFileText.German + "|*.db");
    ui->InputFilterComBox->SetFileList(ui->InputFileListBox);
    ui->InputDirListBox->SetFileList(ui->InputFileListBox);
    ui->InputDriveComBox->SetDirList(ui->InputDirListBox);

    Table1.DatabaseName = FilePath("dBASE-Dateien");
    Table1.ReadOnly = true;
    saveDialog_->setObjectName(QStringLiteral("SaveDialog"));
    // One file type per output format; Qt shows them as "iCalendar (*.ics)".
    saveDialog_->SetFilter(ExportDialogFilter());
    ui->SourceColListBox->setItemDelegate(new TFieldTypeDelegate(ui->SourceColListBox));
    buildCodePageMenu();
    saveDialog_->SetPathMustExist(true);
    saveDialog_->SetNoReadOnly(true);
    connectHandlers();
}

TKonvertForm::~TKonvertForm() = default;

void TKonvertForm::setFonts() {
    setFont(pixelFont("Arial", 13));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    QFont product = pixelFont("Times New Roman", 21);
    product.setUnderline(true);
    ui->KonvertLab->setFont(product);
    QPalette red = ui->KonvertLab->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    ui->KonvertLab->setPalette(red);
    ui->VonLab->setFont(pixelFont("Times New Roman", 16));
    QFont maker = pixelFont("Times New Roman", 21);
    maker.setBold(true);
    ui->SoftLab->setFont(maker);
}

void TKonvertForm::connectHandlers() {
    connect(ui->InputFileListBox, &TFileListBox::Change, this,
            &TKonvertForm::InputFileListBoxChange);
    connect(ui->InputFileEdit, &QLineEdit::textChanged, this, &TKonvertForm::InputFileEditChange);
    connect(ui->SourceColListBox, &QListWidget::itemDoubleClicked, this,
            &TKonvertForm::SourceColListBoxDblClick);
    connect(ui->CopyCol, &QPushButton::clicked, this, &TKonvertForm::SourceColListBoxDblClick);
    connect(ui->DelCol, &QPushButton::clicked, this, &TKonvertForm::DelColClick);
    connect(ui->ZweimalText, &QCheckBox::toggled, this, &TKonvertForm::ZweimalTextClick);
    connect(ui->OKBitBtn, &QPushButton::clicked, this, &TKonvertForm::OKBitBtnClick);
    connect(ui->ChangeLanguageItem, &QAction::triggered, this,
            &TKonvertForm::ChangeLanguageItemClick);
    connect(ui->EditLanguageItem, &QAction::triggered, this, &TKonvertForm::EditLanguageItemClick);
    connect(ui->CaldavItem, &QAction::triggered, this, &TKonvertForm::CaldavItemClick);
    connect(ui->HelpItem, &QAction::triggered, this, &TKonvertForm::HelpItemClick);
    connect(ui->InfiItem, &QAction::triggered, this, &TKonvertForm::InfiItemClick);
    // F1 works wherever the focus is in the window, also while no menu was opened.
    addAction(ui->HelpItem);
}

void TKonvertForm::FormCreate() {
    for (const TKonvertMessageKey& m : KonvertMessageKeys)
        Messages.Add(m.Key);
    ui->KonvertLab->setText(QStr(std::string("Vornaxel ") + VersionText));
    // The window starts with one text column.
    ColumnCount = 2;
}

void TKonvertForm::InputFileListBoxChange() {
    ui->InputFileEdit->setText(QPath(ui->InputFileListBox->FileName()));
}

void TKonvertForm::InputFileEditChange() {
    const FilePath fileName = ui->InputFileListBox->FileName();
    if (fileName.empty()) {
        ui->SourceColListBox->clear();
        ui->TargetColListBox->clear();
        return;
    }
    openTable(fileName, false);
    listFields();
}

bool TKonvertForm::openTable(const FilePath& fileName, bool salvage) {
    TExportRequest request;
    request.Table = fileName;
    request.CodePage = TableCodePage;
    request.Salvage = salvage;
    const TOpenedTable opened = OpenExportTable(request, Table1);
    if (!opened.Failure) {
        tellCodePage(fileName, opened.Warnings);
        return true;
    }
    const TExportError& e = *opened.Failure;
    switch (e.Kind) {
    case TExportFailure::Damaged:
        MessageDlg(BuiltInText(kTableErrorText) + "\n" + e.Text, mtError, mbOK, 0);
        // Someone rescuing old data may take what is intact.
        if (!salvage &&
            MessageDlg(Messages[kmSalvageOffer], mtConfirmation, mbYes | mbNo, 0) == mrYes)
            return openTable(fileName, true);
        break;
    case TExportFailure::NotATable:
        // A folder or FIFO of a table's name: the reader is never started on it.
        MessageDlg(BuiltInText(kTableErrorText) + "\n" + ShowPath(fileName) + " " + e.Text, mtError,
                   mbOK, 0);
        break;
    case TExportFailure::CannotOpen:
        MessageDlg(BuiltInText(kTableErrorText) + "\n" + e.Text, mtError, mbOK, 0);
        break;
    default:
        // Not a table error: the general error report.
        MessageDlg(e.Text, mtError, mbOK, 0);
        break;
    }
    return false;
}

void TKonvertForm::listFields() {
    ui->SourceColListBox->clear();
    for (int i = 0; i < Table1.FieldCount(); ++i) {
        const TField& f = Table1.Fields(i);
        auto* item = new QListWidgetItem(QString::fromUtf8(f.FieldName()), ui->SourceColListBox);
        const QString type = QStr(Messages[FieldTypeMessage(f.DataType())]);
        // The name that gives this very field, also where two fields share a name ("NAME#2").
        item->setData(Qt::UserRole, QString::fromUtf8(Table1.FieldReference(i)));
        item->setData(TFieldTypeDelegate::kTypeRole, type);
        item->setToolTip(type + ", " + QString::number(f.Size()));
        // The date fields, which an export needs first, stand out.
        if (isDateType(f.DataType())) {
            QFont bold = ui->SourceColListBox->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
}

void TKonvertForm::buildCodePageMenu() {
    auto* group = new QActionGroup(this);
    const auto add = [&](QAction* action, const std::string& codePage) {
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, codePage] { chooseCodePage(codePage); });
    };
    add(ui->CodePageAutoItem, {});
    ui->CodePageAutoItem->setChecked(true);
    for (const int number : kCodePages) {
        const std::string name = CodePageName(number);
        QString text = QString::number(number);
        if (name != "CP" + std::to_string(number))
            text += " (" + QString::fromStdString(name) + ")";
        auto* action = ui->CodePageMenu->addAction(text);
        action->setObjectName(QStringLiteral("CodePage%1Item").arg(number));
        add(action, name);
    }
}

void TKonvertForm::tellCodePage(const FilePath& fileName,
                                const std::vector<TExportWarning>& warnings) {
    // A code page chosen in the menu is the user's word; a table already told of is not again.
    if (!TableCodePage.empty() || fileName == toldCodePage_ || warnings.empty())
        return;
    if (warnings.front() == TExportWarning::CodePageUnknown)
        MessageDlg(Messages[kmCodePageUnknown], mtWarning, mbOK, 0);
    else
        MessageDlg(Messages[kmCodePageDosHint], mtInformation, mbOK, 0);
    toldCodePage_ = fileName;
}

void TKonvertForm::chooseCodePage(const std::string& codePage) {
    TableCodePage = codePage;
    const FilePath fileName = ui->InputFileListBox->FileName();
    if (fileName.empty())
        return;
    openTable(fileName, false);
    listFields();
}

void TKonvertForm::SourceColListBoxDblClick() {
    QListWidget* source = ui->SourceColListBox;
    const bool selected = !source->selectedItems().isEmpty() && source->currentRow() >= 0;
    if (!selected || ui->TargetColListBox->count() >= ColumnCount)
        return;
    // The item with its field name: a name is exported as the table spells it.
    ui->TargetColListBox->addItem(source->item(source->currentRow())->clone());
}

void TKonvertForm::DelColClick() {
    ui->TargetColListBox->clear();
}

void TKonvertForm::ZweimalTextClick() {
    ColumnCount = ui->ZweimalText->isChecked() ? 3 : 2;
    if (ui->TargetColListBox->count() > ColumnCount)
        ui->TargetColListBox->clear();
}

TExportRequest TKonvertForm::exportRequest() const {
    TExportRequest request;
    request.Table = Table1.FileName();
    request.CodePage = TableCodePage;
    request.Salvage = Table1.Salvage;
    // The field names as the table spells them, never the list's shown text with its type word.
    for (int i = 0; i < std::min(ColumnCount, ui->TargetColListBox->count()); ++i)
        request.Options.Columns.push_back(
            ui->TargetColListBox->item(i)->data(Qt::UserRole).toString().toStdString());
    request.Options.Yearly = ui->JCheck->isChecked();
    request.Options.Ansi = ui->AnsiCheckBox->isChecked();
    return request;
}

void TKonvertForm::OKBitBtnClick() {
    if (ui->TargetColListBox->count() < ColumnCount) {
        MessageDlg(BuiltInText(kMoreFieldsText), mtError, mbOK, 0);
        return;
    }
    TExportRequest request = exportRequest();
    // The table's folder and name, never an earlier export's: Enter after a cancel must not
    // replace that file.
    saveDialog_->SetInitialDir(ExtractFilePath(Table1.FileName()));
    saveDialog_->SetFileName(ChangeFileExt(ExtractFileName(Table1.FileName()), ""));
    if (!saveDialog_->Execute())
        return;
    // The chosen file type decides the format and the extension.
    const auto& formats = ExportFormats();
    const auto index = static_cast<size_t>(std::max(1, saveDialog_->FilterIndex()) - 1);
    request.Options.Format = formats[std::min(index, formats.size() - 1)].Format;
    request.Output = saveDialog_->FileName();
    Screen().SetCursor(crHourGlass);
    TExportResult result = exportWithProgress(request);
    if (result.Failure && result.Failure->Kind == TExportFailure::Damaged) {
        // Found while reading: the same offer as at opening, then the export once more.
        Screen().SetCursor(crDefault);
        MessageDlg(BuiltInText(kTableErrorText) + "\n" + result.Failure->Text, mtError, mbOK, 0);
        if (Table1.Salvage ||
            MessageDlg(Messages[kmSalvageOffer], mtConfirmation, mbYes | mbNo, 0) != mrYes ||
            !openTable(Table1.FileName(), true))
            return;
        Screen().SetCursor(crHourGlass);
        request.Salvage = true;
        result = exportWithProgress(request);
    }
    Screen().SetCursor(crDefault);
    if (result.Failure) {
        // An earlier file of that name is left as it was; the user may try again. The second
        // line says why (a cancel is a failure like any other).
        const TExportError& e = *result.Failure;
        std::string why = e.Text;
        if (e.Kind == TExportFailure::Cancelled)
            why = Messages[kmExportCancelled];
        else if (e.Kind == TExportFailure::WriteProtected)
            why = ShowPath(result.Written) + ": the file is write-protected.";
        MessageDlg(BuiltInText(kTableErrorText) + "\n" + why, mtError, mbOK, 0);
        return;
    }
    const TExportCounts& counts = result.Counts;
    std::string done =
        BuiltInText(kConversionDoneText) + "\n" +
        ExportCountsText(Messages[kmExportCounts], Messages[kmExportUndated], counts);
    if (counts.Replaced > 0)
        done += "\n" + FillNumbers(Messages[kmExportReplaced],
                                   {counts.Replaced, request.Options.Ansi ? 1252 : 850});
    if (counts.Lost > 0)
        done += "\n" + FillNumbers(Messages[kmExportLost], {counts.Lost, counts.FirstLost});
    if (counts.LostMemos > 0)
        done += "\n" +
                FillNumbers(Messages[kmExportMemosLost], {counts.LostMemos, counts.FirstLostMemo});
    MessageDlg(done, mtInformation, mbOK, 0);
    HaltProgram(0);
}

void TKonvertForm::CaldavItemClick() {
    if (ui->TargetColListBox->count() < ColumnCount) {
        MessageDlg(BuiltInText(kMoreFieldsText), mtError, mbOK, 0);
        return;
    }
    TExportRequest request = exportRequest();
    request.Target = TExportTarget::Calendar;
    request.Options.Format = TExportFormat::Ics;
    // The calendar's texts are UTF-8 whatever the check box says.
    request.Options.Ansi = false;
    std::vector<std::string> texts;
    for (int i = 0; i < kCaldavTextCount; ++i)
        texts.push_back(Messages[kmCaldavFirst + i]);
    // The window stays open: the same table may go to another calendar as well.
    DeliverFromWindow(this, Table1, request, texts, IniFile.get());
}

TExportResult TKonvertForm::exportWithProgress(const TExportRequest& request) {
    constexpr int kSteps = 1000;
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowTitle(windowTitle());
    progress.setLabelText(QStr(Messages[kmExportProgress]));
    const std::string cancel = ButtonCaption(mbCancel);
    progress.setCancelButtonText(cancel.empty() ? QStringLiteral("Cancel") : QStr(cancel));
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setRange(0, kSteps);
    // Shown here once the export has taken ProgressDelayMs, not by Qt's guess of the time left.
    progress.setMinimumDuration(std::numeric_limits<int>::max());
    QElapsedTimer clock;
    clock.start();
    TExportHooks hooks;
    hooks.Progress = [&](long long done, long long total) {
        if (!progress.isVisible() && clock.elapsed() >= ProgressDelayMs)
            progress.show();
        if (progress.isVisible()) {
            const long long step = total > 0 ? std::min(done, total) * kSteps / total : 0;
            progress.setValue(static_cast<int>(step));
            // The bar moves and Cancel is heard; the window itself is blocked meanwhile.
            QCoreApplication::processEvents();
        }
        return !progress.wasCanceled();
    };
    return RunExport(request, Table1, hooks);
}

void TKonvertForm::HelpItemClick() {
    try {
        Application().SetHelpFile(CurrentHelpFile());
    } catch (const std::exception&) {
        MessageDlg(Messages[msgIniFileError], mtError, mbOK, 0);
        Application().SetHelpFile(FilePath());
        return;
    }
    // A missing help file is reported by the help viewer itself.
    Application().HelpJump("Vornaxel");
}

void TKonvertForm::InfiItemClick() {
    if (AboutBox)
        AboutBox->ShowModal();
}

void TKonvertForm::TranslateForm() {
    TLgMForm2::TranslateForm();
    // The file types are no keys: their words follow the language, the type chosen stays.
    ui->InputFilterComBox->SetDescriptions(BuiltInText(kDbaseFileText) + "|*.dbf|" +
                                           BuiltInText(kParadoxFileText) + "|*.db");
    const std::string filter = ExportDialogFilter([](const TExportFormatInfo& f) {
        return f.Format == TExportFormat::Dif ? BuiltInText(kDifFormatText) : std::string(f.Name);
    });
    if (saveDialog_)
        saveDialog_->SetFilter(filter);
}

void TKonvertForm::ChangeLanguageItemClick() {
    SelectLanguage();
}

void TKonvertForm::EditLanguageItemClick() {
    EditLanguage();
}
