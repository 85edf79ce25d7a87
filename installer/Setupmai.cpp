/*
 * Builds the installer's main window, fills in its defaults and answers its simple commands. The
 * constructor creates the controls and connects each signal through handle, which turns an
 * exception into an error box. Once the base construction is done, AfterConstruction reads the
 * installation settings into State and then chooses the source and target folders. The accessors
 * at the end give other code the controls it works with. Destroying the window rolls back a run
 * that has not ended.
 */
#include "Setupmai.h"

#include "ui_Setupmai.h"

#include "Application.h"
#include "Info.h"
#include "Installation.h"
#include "LTrans.h"
#include "QtText.h"
#include "SafeFile.h"
#include "Setupgl.h"
#include "SysUtils.h"

#include <QAction>
#include <QTimer>

#include <exception>

QPointer<TSetupForm> SetupForm;
TStandardProgramDirs StandardProgramDirs;

namespace {

QFont arial(int pixels) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}

// The colour a list or box is drawn in, for every state of the control.
void setFieldColour(QWidget* control, const QColor& colour) {
    // Works on a copy of the control's palette, so its other colours stay. The disabled group
    // matters because the source controls are coloured while they are switched off.
    QPalette palette = control->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    control->setPalette(palette);
}

} // namespace

FilePath StandardProgramDir(const FilePath& languageFileName) {
    // Only the last character counts: a name ending in "041" gives EndingIn1, one ending in "049"
    // gives Others. The empty test keeps back() from being called on an empty name.
    if (!languageFileName.empty() && languageFileName.Bytes().back() == '1')
        return StandardProgramDirs.EndingIn1;
    return StandardProgramDirs.Others;
}

TSetupForm::TSetupForm(QWidget* owner)
    : TLgMForm2(owner), DdeProgman(CreateProgmanLink()), ui(std::make_unique<Ui::TSetupForm>()) {
    // Set before the window is built, as the program-wide form objects are.
    SetupForm = this;
    // The window's name is the one of its global pointer; the .ui's root has another, so
    // that the generated code does not shadow that pointer.
    setObjectName(QStringLiteral("SetupForm"));
    // The generated code names the window only when it has no name yet, so the name set above
    // stays. Every use of a control through ui must come after this call.
    ui->setupUi(this);
    SetMenu(ui->MainMenu);
    setFont(arial(13));
    for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4})
        label->setFont(arial(12));
    ui->ChangeSourceCheckBox->setFont(arial(11));
    SetPosition(poScreenCenter);
    TForm::SetShowHint(true);
    setWindowIcon(SetupIcon());

    ui->StatusPanel->SetAlignment(Qt::AlignLeft);
    ui->StatusPanel->SetBevelInner(bvLowered);
    ui->SourceDrive->SetDirList(ui->SourceDirectory);
    ui->TargetDrive->SetDirList(ui->TargetDirectory);
    // Brings the source controls into line with the box's initial state, since no click has
    // happened yet.
    ChangeSourceCheckBoxClick();

    // The colour of an inactive window border.
    const QColor inactiveBorder(0xd4, 0xd0, 0xc8);
    setFieldColour(ui->FileNameEd, inactiveBorder);
    ui->Gauge->SetBackColor(Qt::black);
    ui->Gauge->SetForeColor(Qt::blue);
    ui->Gauge->SetProgress(0);
    ui->Gauge->hide();

    // Only created here, not started. Once it runs, a tick comes every 500 ms, so the registration
    // makes at most about two steps a second.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer"));
    timer_->setInterval(500);

    // The help item is in no menu, but its key works in the whole window.
    addAction(ui->HelpItem);
    addAction(ui->InfoItem);

    // Every connection goes through handle, because Qt does not support exceptions that leave a
    // slot. A new command should be connected the same way.
    connect(ui->ChangeLngItem, &QAction::triggered, this,
            [this] { handle(&TSetupForm::ChangeLngItemClick); });
    connect(ui->EditLngItem, &QAction::triggered, this,
            [this] { handle(&TSetupForm::EditLngItemClick); });
    connect(ui->HintItem, &QAction::triggered, this,
            [this] { handle(&TSetupForm::HintItemClick); });
    connect(ui->HelpItem, &QAction::triggered, this,
            [this] { handle(&TSetupForm::HelpItemClick); });
    connect(ui->HelpIMenue, &QAction::triggered, this,
            [this] { handle(&TSetupForm::HelpIMenueClick); });
    // The clicked signal does not come from setChecked, so code that changes the box that way must
    // call ChangeSourceCheckBoxClick itself.
    connect(ui->ChangeSourceCheckBox, &QCheckBox::clicked, this,
            [this] { handle(&TSetupForm::ChangeSourceCheckBoxClick); });
    connect(ui->CancelBtn, &QPushButton::clicked, this,
            [this] { handle(&TSetupForm::CancelBtnClick); });
    connect(ui->StartBtn, &QPushButton::clicked, this,
            [this] { handle(&TSetupForm::StartBtnClick); });
    connect(timer_, &QTimer::timeout, this, [this] { handle(&TSetupForm::TimerTimer); });
}

// Defined here and not in the header, because destroying the ui pointer needs the complete
// generated class.
TSetupForm::~TSetupForm() {
    // A window closed before its run ended (during the registration): nothing half done stays.
    if (Run && !Run->Ended())
        Run->Rollback();
    // Cleared only while it still points to this window: if a newer window has set it since, that
    // one stays registered.
    if (SetupForm == this)
        SetupForm = nullptr;
}

void TSetupForm::FormCreate() {
    ui->NewDirEd->setText(QStr(ProgName));
    for (const auto& entry : SetupMessageKeys)
        Messages.Add(entry.Key);
}

// This work cannot move to FormCreate, which runs before the translator exists: the default target
// depends on the translator's language file.
void TSetupForm::AfterConstruction() {
    TLgMForm2::AfterConstruction();
    readSettings();
    setDefaultDirectories();
}

void TSetupForm::readSettings() {
    // The installation's settings belong to the source: its own setup.ini, readable on a
    // medium nobody may write; the user's settings file only where the source has none.
    TInstallSettings settings;
    const FilePath sourceIni = SourceSettingsFile();
    // One file is read, never a mixture: a value missing from the source's setup.ini is not looked
    // up in the user's settings file.
    settingsRead_ = ReadInstallSettings(
        FileStateOf(sourceIni) == TFileState::Regular ? sourceIni : IniFile->FileName(), settings);
    // Copied even when reading failed, so State then holds whatever the call left in settings. The
    // window still opens after the box, and settingsRead_ remembers the failure for a later copy.
    State.UnzipProgName = settings.UnzipProgName;
    State.ZipFileName = settings.ZipFileName;
    State.NumberOfDisks = settings.NumberOfDisks;
    if (!settingsRead_)
        MessageDlg(Messages[msgIniFileError], mtError, mbOK);
}

void TSetupForm::setDefaultDirectories() {
    const FilePath programDir = ExtractFilePath(ProgramFileName());
    // Source and target have separate try blocks, so a source that cannot be listed does not stop
    // the target from being set. AfterConstruction calls this without handle, so the errors are
    // caught here.
    try {
        ui->SourceDirectory->SetDirectory(programDir);
    } catch (const Exception& e) {
        // The program's own folder that cannot be listed: say so; the list stays where it is.
        MessageDlg(e.Message(), mtError, mbOK);
    }
    try {
        ui->TargetDirectory->SetDirectory(StandardProgramDir(Translator->LanguageFileName));
    } catch (const Exception&) {
        MessageDlg(Messages[smNoStandardProgramDir], mtError, mbOK);
        // The fallback for a missing standard folder is the program's own folder, which may be the
        // one that has just failed as source.
        try {
            ui->TargetDirectory->SetDirectory(programDir);
        } catch (const Exception&) {
            // Already reported for the source.
        }
    }
}

// Catches what derives from std::exception. A message "Disk full" is shown as "Disk full.";
// message texts should therefore not bring their own full stop.
void TSetupForm::handle(void (TSetupForm::*handler)()) {
    try {
        (this->*handler)();
    } catch (const std::exception& e) {
        MessageDlg(std::string(e.what()) + ".", mtError, mbOK);
    }
}

void TSetupForm::ShowHint(QObject*) {
    ui->StatusPanel->SetCaption(Application().Hint());
}

void TSetupForm::SetHints(bool On) {
    // setChecked does not emit triggered, so this does not run HintItemClick again.
    ui->HintItem->setChecked(On);
    Application().SetShowHint(On);
}

void TSetupForm::ChangeLngItemClick() {
    SelectLanguage();
}

void TSetupForm::EditLngItemClick() {
    EditLanguage();
}

void TSetupForm::HintItemClick() {
    ToggleHints();
}

void TSetupForm::HelpItemClick() {
    ShowHelp();
}

void TSetupForm::HelpIMenueClick() {
    // Without an info box the command does nothing.
    if (!SetupInfoForm)
        return;
    SetupInfoForm->InfoLab()->setText(QStr("Version " + VersionText));
    SetupInfoForm->ShowModal();
}

void TSetupForm::ChangeSourceCheckBoxClick() {
    const bool on = ui->ChangeSourceCheckBox->isChecked();
    // The colours come from the window's palette, not from the controls, whose own Base colour was
    // overwritten by the previous call. Switched off, the lists take the button colour and look
    // like part of the window.
    const QColor colour = on ? palette().color(QPalette::Active, QPalette::Base)
                             : palette().color(QPalette::Active, QPalette::Button);
    for (QWidget* control :
         {static_cast<QWidget*>(ui->SourceDrive), static_cast<QWidget*>(ui->SourceDirectory)}) {
        control->setEnabled(on);
        setFieldColour(control, colour);
    }
}

void TSetupForm::CancelBtnClick() {
    // During unpacking the click only leaves a request and the window stays open; further clicks
    // change nothing.
    if (unpacking_) {
        unpackCancelled_ = true;
        return;
    }
    Close();
}

// These accessors are defined here because the header knows the generated class only by name. The
// controls still belong to the window, so callers must not delete them or use them after it is
// gone.
TDriveComboBox* TSetupForm::SourceDrive() const {
    return ui->SourceDrive;
}
TDirectoryListBox* TSetupForm::SourceDirectory() const {
    return ui->SourceDirectory;
}
TDriveComboBox* TSetupForm::TargetDrive() const {
    return ui->TargetDrive;
}
TDirectoryListBox* TSetupForm::TargetDirectory() const {
    return ui->TargetDirectory;
}
QCheckBox* TSetupForm::CopyCheckBox() const {
    return ui->CopyCheckBox;
}
QCheckBox* TSetupForm::NewDirCheckBox() const {
    return ui->NewDirCheckBox;
}
QLineEdit* TSetupForm::NewDirEd() const {
    return ui->NewDirEd;
}
QCheckBox* TSetupForm::AutoQuilmCeckBox() const {
    return ui->AutoQuilmCeckBox;
}
QCheckBox* TSetupForm::ChangeSourceCheckBox() const {
    return ui->ChangeSourceCheckBox;
}
QPushButton* TSetupForm::StartBtn() const {
    return ui->StartBtn;
}
QPushButton* TSetupForm::CancelBtn() const {
    return ui->CancelBtn;
}
QLineEdit* TSetupForm::FileNameEd() const {
    return ui->FileNameEd;
}
TGauge* TSetupForm::Gauge() const {
    return ui->Gauge;
}
TPanel* TSetupForm::StatusPanel() const {
    return ui->StatusPanel;
}
QAction* TSetupForm::HintItem() const {
    return ui->HintItem;
}
