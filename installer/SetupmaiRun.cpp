// The installation run of TSetupForm: Start and the copy of one disk.
#include "Setupmai.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "DirectoryListBox.h"
#include "FileLow.h"
#include "Gauge.h"
#include "Halt.h"
#include "ItemCommand.h"
#include "LTrans.h"
#include "QtText.h"
#include "Screen.h"
#include "Setupgl.h"
#include "SysUtils.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// The words before a file's name when a copy fails, in the window's language.
std::string fileCopyErrorText() {
    const TSetupMessageKey& k = SetupMessageKeys[smFileCopyError - smSomeFilesMissingInTarget];
    return TranslateOr(k.Key, k.German);
}

// The marker of an installation source and the appointment data file.
const std::string SourceMarker = "setup.exe";
const std::string DataFileName = "TERMINE.QLM";

// Shows the hourglass while it lives; the default cursor afterwards, however the scope ends.
class HourGlass {
public:
    HourGlass() { Screen().SetCursor(crHourGlass); }
    ~HourGlass() { Screen().SetCursor(crDefault); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

FilePath withoutTrailingSlash(const FilePath& path) {
    std::string bytes = path.Bytes();
    if (!bytes.empty() && bytes.back() == '/')
        bytes.pop_back();
    return FilePath(bytes);
}

// A folder path for the file system: the root is "" once its "/" has been removed.
FilePath folder(const FilePath& path) {
    return path.empty() ? FilePath("/") : path;
}

// Upper case of the letters a to z only.
std::string upperAtoZ(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool makeDirectory(const FilePath& path) {
    return ::mkdir(path.c_str(), 0777) == 0;
}

// Holds back timer events while it lives (they come again on their next interval).
class TimerHold final : public QObject {
public:
    TimerHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerHold() override { QCoreApplication::instance()->removeEventFilter(this); }
    TimerHold(const TimerHold&) = delete;
    TimerHold& operator=(const TimerHold&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }
};

} // namespace

bool ProductFileExists(const FilePath& path) {
    return !FindProgramFile(path.Bytes()).empty();
}

std::string RollBackRun(TSetupForm& form) {
    if (!form.Run || form.Run->Ended())
        return {};
    const std::vector<std::string> errors = form.Run->Rollback();
    if (errors.empty())
        return "\n" + form.Messages[smInstallationUndone];
    std::string text = "\n" + form.Messages[smUninstallFailed];
    for (const auto& error : errors)
        text += "\n" + Utf8ToAnsi(error);
    return text;
}

void CopyDirectory(const FilePath& SourceDir, const FilePath& TargetDir) {
    TSetupForm* form = SetupForm;
    if (!form)
        return; // the progress has nowhere to go; no run without the window
    try {
        // One reading of the folder serves as count and copy pass, so the count always fits.
        const std::vector<FilePath> names = PlainFiles(SourceDir);
        const int count = static_cast<int>(names.size());
        int n = 0;
        // Many small files copy faster than a screen shows them: the name and the gauge follow
        // every file, but are drawn at most every 40 ms, and always for the last file. The whole
        // window is drawn, so that what a closed box covered is painted over; no input is
        // handled meanwhile.
        QElapsedTimer sinceShown;
        for (const FilePath& name : names) {
            ++n;
            form->FileNameEd()->setText(QPath(TargetDir + "/" + name));
            form->Gauge()->SetProgress(n * 100 / count);
            if (!sinceShown.isValid() || sinceShown.elapsed() >= 40 || n == count) {
                PaintWindow(form);
                sinceShown.start();
            }
            if (upperAtoZ(name.Bytes()) == DataFileName &&
                ProductFileExists(TargetDir + "/termine.qlm")) {
                Screen().SetCursor(crDefault);
                MessageDlg(form->Messages[smDataFileNotOverwritten], mtInformation, mbOK);
                Screen().SetCursor(crHourGlass);
                continue;
            }
            if (!form->Run) {
                SetCopyErrorText(fileCopyErrorText());
                FileCopy(SourceDir + "/" + name, TargetDir + "/" + name);
                continue;
            }
            const TStepResult copied = form->Run->CopyFile(SourceDir + "/" + name, name);
            if (!copied) {
                // The earlier installation is put back before the box says what failed.
                const std::string undone = RollBackRun(*form);
                MessageDlg(fileCopyErrorText() + " " + ShowPath(SourceDir + "/" + name) + "\n" +
                               (copied.Error == ENODEV ? std::string("Not a regular file")
                                                       : copied.Reason) +
                               undone,
                           mtError, mbOK);
                HaltProgram(0);
            }
        }
    } catch (const EInOutError& e) {
        const std::string undone = RollBackRun(*form);
        MessageDlg(form->Messages[smCopyError] + e.Message() + undone, mtError, mbOK);
        HaltProgram(0);
    }
}

void PaintWindow(QWidget* window) {
    // Drawing only: what the window system asks to be drawn again (a closed box) is drawn;
    // input waits in its queue and timers are held back until the copy is over.
    window->repaint();
    TimerHold hold;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers);
}

void TSetupForm::StartBtnClick() {
    succeeded_ = false;
    State.TargetPath = withoutTrailingSlash(TargetDirectory()->Directory());
    if (NewDirCheckBox()->isChecked())
        State.TargetPath += "/" + PathOfQt(NewDirEd()->text().trimmed()).Bytes();
    State.SourcePath = withoutTrailingSlash(SourceDirectory()->Directory());

    if (!ProductFileExists(State.SourcePath + "/" + SourceMarker)) {
        MessageDlg(Messages[smSomeFilesMissingInSource] + " (" +
                       ShowPath(State.SourcePath + "/" + PathFromAnsi(ProgName)) + ".exe)",
                   mtInformation, mbOK);
        return;
    }
    if (!CopyCheckBox()->isChecked()) {
        // Only the group: the product must be in the target already.
        if (!ProductFileExists(State.TargetPath + "/" + PathFromAnsi(ProgName) + ".exe")) {
            MessageDlg(Messages[smSomeFilesMissingInTarget] + " (" +
                           ShowPath(State.TargetPath + "/" + PathFromAnsi(ProgName)) + ".exe)",
                       mtInformation, mbOK);
            return;
        }
        // The registration is undone as a whole when it fails; where no record can be kept
        // (a folder nobody may write, the source itself) it runs without one, as before.
        // A registration still running keeps its own run.
        if (!(Run && !Run->Ended()) && !TargetOverlapsSource(State.SourcePath, State.TargetPath)) {
            auto run = std::make_unique<TInstallRun>(State.SourcePath, State.TargetPath);
            if (run->Begin(false))
                Run = std::move(run);
        }
    } else if (!copyProduct()) {
        return;
    }
    askForGroup();
}

bool TSetupForm::copyProduct() {
    // Without its settings a copy would install nothing and end with the success box.
    if (!settingsRead_) {
        MessageDlg(Messages[msgIniFileError], mtError, mbOK);
        return false;
    }
    if (NewDirEd()->text().isEmpty() && NewDirCheckBox()->isChecked()) {
        MessageDlg(Messages[smNewDirectoryMissing], mtError, mbOK);
        NewDirEd()->setFocus();
        return false;
    }
    // Copying into the source, or over it, would destroy what is being installed.
    if (TargetOverlapsSource(State.SourcePath, State.TargetPath)) {
        MessageDlg(Messages[smTargetHoldsSource] + " " + ShowPath(State.TargetPath), mtError, mbOK);
        return false;
    }
    if (MessageDlg(Messages[smStartCopy] + " " + ShowPath(State.TargetPath), mtConfirmation,
                   mbOK | mbCancel) != mrOk)
        return false;
    {
        HourGlass hourGlass;
        if (!makeTargetDirectory())
            return false;
        for (int disk = 1; disk <= State.NumberOfDisks; ++disk) {
            Gauge()->SetProgress(0);
            Gauge()->show();
            CopyDirectory(State.SourcePath, State.TargetPath);
            if (disk < State.NumberOfDisks)
                MessageDlg(Messages[smInsertDisk] + " " + IntToStr(disk + 1), mtConfirmation, mbOK);
        }
        Gauge()->hide();
        FileNameEd()->clear();
    }
    return unpack();
}

bool TSetupForm::beginRun(bool targetMade) {
    // A run started while the registration of the last one goes on joins it (same target), or
    // the last one is settled first.
    if (Run && !Run->Ended()) {
        if (Run->Target() == State.TargetPath)
            return true;
        if (!commitRun())
            return false;
    }
    Run = std::make_unique<TInstallRun>(State.SourcePath, State.TargetPath);
    const TStepResult begun = Run->Begin(targetMade);
    if (begun) {
        for (const auto& line : Run->Ignored())
            MessageDlg(Messages[smRecordLineIgnored] + " " + Utf8ToAnsi(line), mtWarning, mbOK);
        return true;
    }
    Screen().SetCursor(crDefault);
    if (begun.Error == EWOULDBLOCK)
        MessageDlg(Messages[smAnotherSetupRuns] + " " + ShowPath(State.TargetPath), mtError, mbOK);
    else
        MessageDlg(Messages[smRecordNotWritten] + " " +
                       ShowPath(State.TargetPath + "/" + ManifestName) + ": " + begun.Reason,
                   mtError, mbOK);
    return false;
}

bool TSetupForm::commitRun() {
    if (!Run || Run->Ended())
        return true;
    const TStepResult committed = Run->Commit();
    if (committed) {
        for (const auto& kept : Run->KeptUserFiles())
            MessageDlg(Messages[smUserFileKept] + " " + ShowPath(kept), mtInformation, mbOK);
        return true;
    }
    const std::string undone = RollBackRun(*this);
    MessageDlg(Messages[smRecordNotWritten] + " " +
                   ShowPath(State.TargetPath + "/" + ManifestName) + ": " + committed.Reason +
                   undone,
               mtError, mbOK);
    return false;
}

bool TSetupForm::makeTargetDirectory() {
    bool made = false;
    if (SetCurrentDir(folder(State.TargetPath))) {
        FileNameEd()->setText(QPath(State.TargetPath) + QStr(" " + Messages[smAlreadyExists]));
    } else {
        FileNameEd()->setText(QPath(State.TargetPath) + QStr(" " + Messages[smCreated]));
        if (!makeDirectory(folder(State.TargetPath))) {
            const int error = errno;
            FileNameEd()->setText(QPath(State.TargetPath) +
                                  QStr(" " + Messages[smCannotBeCreated]));
            // The folder and the reason, not only the status line.
            Screen().SetCursor(crDefault);
            MessageDlg(ShowPath(State.TargetPath) + " " + Messages[smCannotBeCreated] + ": " +
                           SysErrorMessage(error),
                       mtError, mbOK);
            return false;
        }
        made = true;
    }
    // A new folder's name of blanks only leaves a "/" at the end.
    State.TargetPath = withoutTrailingSlash(State.TargetPath);
    return beginRun(made);
}

bool TSetupForm::unpack() {
    State.UnzipProgName = TrimmedCopy(State.UnzipProgName);
    State.ZipFileName = TrimmedCopy(State.ZipFileName);
    if (State.UnzipProgName.empty() || State.ZipFileName.empty())
        return true;
    // Program and argument go apart, so blanks and shell characters stay what they are.
    const FilePath program = State.TargetPath + "/" + PathFromAnsi(State.UnzipProgName);
    // Waited for, with the window kept painted: what it unpacks belongs to the installation,
    // and its failure undoes the run.
    const TUnpackResult unpacked =
        Run->Unpack(program, PathFromAnsi(State.ZipFileName), [this] { PaintWindow(this); });
    if (unpacked.Started && unpacked.ExitCode == 0)
        return true;
    const std::string undone = RollBackRun(*this);
    Screen().SetCursor(crDefault);
    if (!unpacked.Started)
        MessageDlg(Messages[smProgramNotStarted] + " " + ShowPath(program) + "." +
                       (unpacked.Reason.empty() ? "" : "\n" + unpacked.Reason) + undone,
                   mtError, mbOK);
    else
        MessageDlg(Messages[smUnpackingFailed] + " " + ShowPath(program) + " (" +
                       IntToStr(unpacked.ExitCode) + ")" + undone,
                   mtError, mbOK);
    return false;
}

void TSetupForm::askForGroup() {
    // Without a group the installation is not what was asked for: no success box. The files
    // stay installed.
    if (MessageDlg(Messages[smGroupQuestion], mtInformation, mbOK | mbCancel) != mrOk) {
        commitRun();
        Close();
        return;
    }
    if (DdeProgman->OpenLink()) {
        // Each menu and autostart file is journaled by the run before it is put in place.
        DdeProgman->SetBeforeWrite([this](const std::string& path) {
            return !Run || Run->Ended() || Run->AboutToWriteOutside(FilePath(path));
        });
        // The open link knows its folders, and so where the last installation is recorded.
        removeOlderItems();
        State.StepCounter = gsNotStarted;
        State.GroupStepFailed = false;
        Timer()->start();
    } else {
        // The files stay installed; only the group is missing.
        if (Run && !Run->Ended() && !(Timer()->isActive()))
            commitRun();
        MessageDlg(Messages[smGroupNotCreated] + " (0)", mtError, mbOK);
    }
}
