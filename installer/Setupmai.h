#pragma once
// TSetupForm: the installer's main window. It shows where the product is installed from and
// to, runs the installation (Start) and then registers the program group, one command per
// tick of its Timer. Texts are CP1252, paths use "/".
#include "GroupCommands.h"
#include "InstallRun.h"
#include "InstallSequence.h"
#include "Lgmfor2s.h"
#include "ProgmanLink.h"
#include "SetupMessages.h"
#include "Version.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class TSetupForm;
}
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class TDirectoryListBox;
class TDriveComboBox;
class TGauge;
class TPanel;
class TSetupFrontEnd;
struct TSetupManifest;

// The version shown in the info box.
inline const std::string VersionText = InstallerVersionText;

// The platform's folder for add-on programs, where an installation goes by default: one name
// for language files whose country number ends in "1", one for all others. On this platform
// both are /opt; tests point them elsewhere.
struct TStandardProgramDirs {
    FilePath EndingIn1 = FilePath("/opt");
    FilePath Others = FilePath("/opt");
};
// Program-wide: a fixed setting of the platform, read when a window is built.
extern TStandardProgramDirs StandardProgramDirs;
// The default target for that language file.
FilePath StandardProgramDir(const FilePath& languageFileName);

// One installation's values, shared by the run and the program-group registration. The setup
// window owns them; each window starts from these initial values.
struct TSetupState {
    FilePath TargetPath; // target folder without a trailing "/", set by each run
    FilePath SourcePath; // source folder without a trailing "/", set by each run
    std::string UnzipProgName;
    std::string ZipFileName;
    int NumberOfDisks = 0;
    int StepCounter = gsNotStarted; // the registration's last step (TGroupStep)
    // A step failed that the registration goes on after (gsShowGroup): no success box at its end.
    bool GroupStepFailed = false;
};

class TSetupForm : public TLgMForm2 {
    Q_OBJECT
protected:
    friend struct TFormFactory;  // made by CreateForm/MakeForm only
    friend class TSetupFrontEnd; // records the registration when it stops
    explicit TSetupForm(QWidget* owner = nullptr);

public:
    ~TSetupForm() override;

    // The base construction, then the settings and the default source and target.
    void AfterConstruction() override;
    // Shows the application's current hint in StatusPanel.
    void ShowHint(QObject* Sender) override;
    // Ticks HintItem and switches the application's hints.
    void SetHints(bool On) override;

    void ChangeLngItemClick();
    void EditLngItemClick();
    void HintItemClick();
    void HelpItemClick();
    // The info command: the version line into the info box, which is shown modally.
    void HelpIMenueClick();
    // The source can be changed only while ChangeSourceCheckBox is on.
    void ChangeSourceCheckBoxClick();
    // Closes the window; while the unpacking program runs, asks the run to end it instead.
    void CancelBtnClick();
    // One installation run (SetupmaiRun.cpp).
    void StartBtnClick();
    // One step of the program-group registration (SetupmaiGroup.cpp).
    void TimerTimer();

    // The components the run and the registration read and write.
    TDriveComboBox* SourceDrive() const;
    TDirectoryListBox* SourceDirectory() const;
    TDriveComboBox* TargetDrive() const;
    TDirectoryListBox* TargetDirectory() const;
    QCheckBox* CopyCheckBox() const;
    QCheckBox* NewDirCheckBox() const;
    QLineEdit* NewDirEd() const;
    QCheckBox* AutoQuilmCeckBox() const;
    QCheckBox* ChangeSourceCheckBox() const;
    QPushButton* StartBtn() const;
    QPushButton* CancelBtn() const;
    QLineEdit* FileNameEd() const;
    TGauge* Gauge() const;
    TPanel* StatusPanel() const;
    QAction* HintItem() const;
    QTimer* Timer() const { return timer_; }

    // The conversation with the program-group service.
    std::unique_ptr<IProgmanLink> DdeProgman;
    // The values of this window's installation.
    TSetupState State;

    // The installation in progress (the core's transaction); none before a run has begun.
    std::unique_ptr<TInstallRun> Run;
    // Whether the last run ended with the success box.
    bool Succeeded() const { return succeeded_; }

protected:
    // Runs before the translator exists: NewDirEd gets ProgName, Messages its keys.
    void FormCreate() override;

private:
    // Runs a handler as the application's top level does: an exception that leaves it is shown
    // in an error box (message and a full stop), and the program goes on.
    void handle(void (TSetupForm::*handler)());
    void readSettings();
    void setDefaultDirectories();
    // The installation sequence over this window's values, reporting to frontEnd.
    TInstallSequence sequence(TSetupFrontEnd& frontEnd) const;
    // Steps of the run in copy mode; false when the run ends there.
    bool copyProduct(TInstallSequence& steps, TSetupFrontEnd& frontEnd);
    // Begins the transaction; false (after its box) when the record cannot be written.
    bool beginRun(TInstallSequence& steps, bool targetMade);
    // The run's end: committed, or (after its box) rolled back; false when it was rolled back.
    bool commitRun(TInstallSequence& steps);
    void askForGroup(TInstallSequence& steps);
    void endRegistration(TInstallSequence& steps);
    // The installation record (SetupmaiRecord.cpp, with RecordFiles): the older items of
    // the product removed before a registration, the entries the registration wrote.
    void removeOlderItems();
    void recordEntries();
    bool writeRecord(const FilePath& target, const TSetupManifest& manifest);

    std::unique_ptr<Ui::TSetupForm> ui;
    QTimer* timer_ = nullptr;
    // The unpacking program runs (Cancel then ends it); Cancel was pressed meanwhile.
    bool unpacking_ = false;
    bool unpackCancelled_ = false;
    bool succeeded_ = false;
    // The installation's settings could be read; a copy without them is refused.
    bool settingsRead_ = true;
};

// The program-wide main window: set while it exists.
extern QPointer<TSetupForm> SetupForm;

// Draws the whole window at once (no input is handled), as a long copy goes on.
void PaintWindow(QWidget* window);

// A file of the product exists: the name matched without regard to case, and "X.exe" also
// matched by a program file "X".
bool ProductFileExists(const FilePath& path);
