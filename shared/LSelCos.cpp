/*
 * Runs the dialog for picking a language number, in two versions chosen once at construction by
 * installer_. The constructor removes the other version's input control, connects the signals and
 * calls FormCreate for the one-time setup; FormShow then brings the choices up to date each time
 * the dialog is shown. Both versions get their numbers from CountryFileListBox, which the
 * installer keeps hidden and copies into its combo box. Selection handlers switch the OK button,
 * and OKBtnClick has the last word on whether the number is accepted.
 */
#include "LSelCos.h"

#include "AppPaths.h"

#include "BitBtn.h"
#include "FileListBox.h"
#include "QtText.h"
#include "SysUtils.h"
#include "Variant.h"
#include "ui_LSelCos.h"

#include "Languages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {
// Shows each entry with its language's name in the language itself ("vornaxel.048  Polski",
// "48  Polski"); the entry's text stays the file name or number the dialog works with.
class TLanguageNameDelegate : public QStyledItemDelegate {
public:
    // With numbers set the entries are bare numbers such as "48"; otherwise they are file names.
    TLanguageNameDelegate(bool numbers, QObject* parent)
        : QStyledItemDelegate(parent), numbers_(numbers) {}
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        const QString text = QStyledItemDelegate::displayText(value, locale);
        // Both kinds lead to the three-digit form: "48" gets a leading "0", and "vornaxel.048" is
        // cut behind its last dot. Without a dot lastIndexOf gives -1, so the whole text is looked
        // up.
        const QString number =
            numbers_ ? QStringLiteral("0") + text : text.mid(text.lastIndexOf(u'.') + 1);
        const std::string name = LanguageOwnName(number.toStdString());
        // An entry without a known language name is shown unchanged.
        return name.empty() ? text : text + QStringLiteral("   ") + QString::fromStdString(name);
    }

private:
    bool numbers_;
};
} // namespace

TSelCountryDlg::TSelCountryDlg(QWidget* owner)
    : TLgForm(owner), ui(std::make_unique<Ui::TSelCountryDlg>()),
      installer_(Variant().LanguageDialogWithCombo) {
    ui->setupUi(this);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    SetShowHint(true);
    ui->OKBtn->SetKind(bkOK);
    ui->OKBtn->SetModalResult(mrNone); // OKBtnClick decides
    ui->CancelBtn->SetKind(bkCancel);
    ui->CancelBtn->SetModalResult(mrNone); // CancelBtnClick closes
    SetCancelButton(ui->CancelBtn);

    // One window definition holds both versions' controls; the other version's go.
    if (installer_) {
        // The pointer is cleared along with the control, so that the accessor returns null and not
        // a dangling pointer.
        delete ui->CountryNr;
        ui->CountryNr = nullptr;
        // Hidden but kept: FormShow reads the installer's numbers from it.
        ui->CountryFileListBox->hide();
        ui->Label1->setBuddy(ui->CountryNrComboBox);
        // The default completer of an editable combo box would fill in the rest of an entry while
        // the user types.
        ui->CountryNrComboBox->setCompleter(nullptr);
        // activated and textEdited come only from the user's actions, not from setCurrentIndex or
        // setText. FormShow must therefore set the OK button itself.
        connect(ui->CountryNrComboBox, &QComboBox::activated, this,
                &TSelCountryDlg::CountryNrComboBoxChange);
        connect(ui->CountryNrComboBox->lineEdit(), &QLineEdit::textEdited, this,
                &TSelCountryDlg::CountryNrComboBoxEdited);
        setTabOrder(ui->CountryNrComboBox, ui->OKBtn);
    } else {
        delete ui->CountryNrComboBox;
        ui->CountryNrComboBox = nullptr;
        ui->Label1->setBuddy(ui->CountryNr);
        connect(ui->CountryFileListBox, &TFileListBox::Click, this,
                &TSelCountryDlg::CountryFileListBoxClick);
        connect(ui->CountryFileListBox, &TFileListBox::DblClick, this,
                &TSelCountryDlg::CountryFileListBoxDblClick);
        connect(ui->CountryFileListBox, &TFileListBox::Change, this,
                &TSelCountryDlg::CountryFileListBoxChange);
    }
    connect(ui->OKBtn, &QPushButton::clicked, this, &TSelCountryDlg::OKBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TSelCountryDlg::CancelBtnClick);
    resize(installer_ ? QSize(270, minimumSizeHint().height()) : QSize(270, 290));
    // Comes after the branch above, because it touches only the input control that is left.
    FormCreate();
}

TSelCountryDlg::~TSelCountryDlg() = default;

// Reads whichever control this version has kept; the other pointer is null.
std::string TSelCountryDlg::CountryNumber() const {
    return AnsiStr(installer_ ? ui->CountryNrComboBox->currentText() : ui->CountryNr->text());
}

TFileListBox* TSelCountryDlg::CountryFileListBox() const {
    return ui->CountryFileListBox;
}

QLabel* TSelCountryDlg::Label1() const {
    return ui->Label1;
}

QLineEdit* TSelCountryDlg::CountryNr() const {
    return ui->CountryNr;
}

QComboBox* TSelCountryDlg::CountryNrComboBox() const {
    return ui->CountryNrComboBox;
}

TBitBtn* TSelCountryDlg::OKBtn() const {
    return ui->OKBtn;
}

TBitBtn* TSelCountryDlg::CancelBtn() const {
    return ui->CancelBtn;
}

std::string TSelCountryDlg::LanguageFileMask() {
    // Named as the translator names them: the program's name with the number as extension.
    const std::string program = PathToAnsi(ExtractFileName(ProgramFileName()));
    return program.empty() ? std::string("*.0*")
                           : PathToAnsi(ChangeFileExt(FilePath(program), ".0*"));
}

std::string TSelCountryDlg::CountryNrOfFile(const FilePath& fileName) {
    const std::string ext = ExtractFileExt(fileName);
    // Skips the dot and the first character behind it: ".048" gives "48", ".04" gives "4" and ".0"
    // gives an empty text.
    return ext.size() > 2 ? PathToAnsi(FilePath(ext.substr(2, 2))) : std::string();
}

void TSelCountryDlg::showEvent(QShowEvent* event) {
    // Runs before the base class handles the event, so that the list and the OK button are already
    // up to date there.
    FormShow();
    TLgForm::showEvent(event);
}

void TSelCountryDlg::FormCreate() {
    // The buttons show only their standard pictures.
    ui->OKBtn->setText(QString());
    ui->CancelBtn->setText(QString());
    if (installer_)
        ui->CountryNrComboBox->setCurrentIndex(-1);
    else
        ui->CountryNr->clear();
    // The view does not take ownership of a delegate, so each one gets the list or combo box as
    // its parent and goes with it.
    if (installer_)
        ui->CountryNrComboBox->setItemDelegate(
            new TLanguageNameDelegate(true, ui->CountryNrComboBox));
    else
        ui->CountryFileListBox->setItemDelegate(
            new TLanguageNameDelegate(false, ui->CountryFileListBox));
    // Only this program's own language files: another program's file beside it (setup.049
    // beside vornaxel.049) would offer a number whose texts this program lacks.
    ui->CountryFileListBox->SetMask(LanguageFileMask());
    // The shipped language files and, for a program installed read-only, the user's own.
    ui->CountryFileListBox->SetDirectory(ShippedDataFolder());
    if (!KeepsFilesBesideProgram())
        ui->CountryFileListBox->SetExtraDirectory(UserDataFolder());
}

void TSelCountryDlg::FormShow() {
    if (!installer_) {
        ui->CountryFileListBox->Update();
        ui->OKBtn->setEnabled(ui->CountryFileListBox->ItemIndex() >= 0);
        return;
    }
    // The installer's combo box offers each number of the language files once; the number
    // chosen last time stays chosen while a file of it exists.
    QComboBox* combo = ui->CountryNrComboBox;
    ui->CountryFileListBox->Update();
    // Must be read before the list is cleared, which loses the text.
    const QString remembered = combo->currentText();
    combo->setCurrentIndex(-1);
    combo->clearEditText();
    combo->clear();
    for (int i = 0; i < ui->CountryFileListBox->Count(); ++i) {
        const QString number = QStr(CountryNrOfFile(ui->CountryFileListBox->Item(i)));
        // Several files can carry the same number, for instance one in each of the two
        // directories; only the first adds an entry.
        if (combo->findText(number, Qt::MatchFixedString) < 0)
            combo->addItem(number);
    }
    // Qt selects the first entry added to an empty combo box by itself; this takes that choice
    // back.
    combo->setCurrentIndex(-1);
    // With "48" remembered and files for 48 and 49, "48" is selected again and OK enabled. If its
    // file is gone, the field ends up empty and OK disabled.
    const int found = remembered.isEmpty() ? -1 : combo->findText(remembered, Qt::MatchFixedString);
    combo->setCurrentIndex(found);
    if (found < 0)
        combo->clearEditText();
    ui->OKBtn->setEnabled(found >= 0);
}

void TSelCountryDlg::CountryFileListBoxClick() {
    ui->CountryNr->setText(QStr(CountryNrOfFile(ui->CountryFileListBox->FileName())));
}

void TSelCountryDlg::CountryFileListBoxChange() {
    ui->OKBtn->setEnabled(ui->CountryFileListBox->ItemIndex() >= 0);
}

void TSelCountryDlg::CountryFileListBoxDblClick() {
    // The number has to be in CountryNr first, since OKBtnClick judges the dialog by that text.
    CountryFileListBoxClick();
    OKBtnClick();
}

void TSelCountryDlg::CountryNrComboBoxChange() {
    // Only an entry of the list enables OK, not typed text.
    ui->OKBtn->setEnabled(ui->CountryNrComboBox->currentIndex() >= 0);
}

void TSelCountryDlg::CountryNrComboBoxEdited() {
    // Typing leaves no list entry selected; the typed text stays.
    QComboBox* combo = ui->CountryNrComboBox;
    if (combo->currentIndex() >= 0) {
        QLineEdit* edit = combo->lineEdit();
        // setCurrentIndex(-1) empties the edit field, so text and cursor are saved first and put
        // back afterwards. The blocker keeps the combo box from reporting this detour as a change.
        const QString text = edit->text();
        const int cursor = edit->cursorPosition();
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(-1);
        edit->setText(text);
        edit->setCursorPosition(cursor);
    }
    // The index is -1 by now in either case, so typing switches OK off.
    CountryNrComboBoxChange();
}

void TSelCountryDlg::OKBtnClick() {
    // Anything but exactly two characters leaves the dialog open; a file ending in ".04" yields
    // just "4" and is not accepted.
    if (CountryNumber().size() == 2)
        SetModalResult(mrOk);
}

void TSelCountryDlg::CancelBtnClick() {
    SetModalResult(mrCancel);
}
