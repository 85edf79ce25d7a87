// The installation run of TSetupForm: Start drives the installation sequence step by step;
// the window is its front end (TSetupFrontEnd).
#include "Setupmai.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "DirectoryListBox.h"
#include "Gauge.h"
#include "Halt.h"
#include "ItemCommand.h"
#include "LTrans.h"
#include "QtText.h"
#include "Screen.h"
#include "Setupgl.h"
#include "SetupmaiFrontEnd.h"
#include "SysUtils.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The words before a file's name when a copy fails, in the window's language.
std::string fileCopyErrorText() {
    const TSetupMessageKey& k = SetupMessageKeys[smFileCopyError - smSomeFilesMissingInTarget];
    return TranslateOr(k.Key, k.German);
}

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

// While it lives, input goes only to the window's Cancel button; a request to close the window
// presses it.
class CancelOnly final : public QObject {
public:
    explicit CancelOnly(TSetupForm& form) : form_(form) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CancelOnly() override { QCoreApplication::instance()->removeEventFilter(this); }
    CancelOnly(const CancelOnly&) = delete;
    CancelOnly& operator=(const CancelOnly&) = delete;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Close && target == &form_) {
            event->ignore();
            form_.CancelBtn()->click();
            return true;
        }
        // A window passes input on to its widgets, where it is sorted.
        if (!isInput(event->type()) || target->isWindowType())
            return false;
        return target != form_.CancelBtn();
    }

private:
    static bool isInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }

    TSetupForm& form_;
};

} // namespace

bool ProductFileExists(const FilePath& path) {
    return !FindProgramFile(path.Bytes()).empty();
}

void PaintWindow(QWidget* window) {
    // Drawing only: what the window system asks to be drawn again (a closed box) is drawn;
    // input waits in its queue and timers are held back until the copy is over.
    window->repaint();
    TimerHold hold;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers);
}

TSetupFrontEnd::~TSetupFrontEnd() {
    EndBusy();
}

void TSetupFrontEnd::BeginBusy() {
    busy_ = true;
    Screen().SetCursor(crHourGlass);
}

void TSetupFrontEnd::EndBusy() {
    if (!busy_)
        return;
    busy_ = false;
    copying_ = false;
    Screen().SetCursor(crDefault);
}

std::string TSetupFrontEnd::Text(TSetupMessage message) {
    return message == smFileCopyError ? fileCopyErrorText() : form_.Messages[message];
}

void TSetupFrontEnd::Say(TMsgDlgType type, const std::string& text) {
    // While busy, a note in the copy and an error that ends the run before the copy show the
    // normal cursor; a copy error, a warning and the next disk's prompt the hourglass.
    const bool normal = busy_ && (type == mtInformation || (type == mtError && !copying_));
    if (normal)
        Screen().SetCursor(crDefault);
    MessageDlg(text, type, mbOK);
    if (normal && type == mtInformation)
        Screen().SetCursor(crHourGlass);
}

bool TSetupFrontEnd::Ask(TInstallQuestion question, const std::string& text) {
    const TMsgDlgType type =
        question == TInstallQuestion::StartCopy ? mtConfirmation : mtInformation;
    return MessageDlg(text, type, mbOK | mbCancel) == mrOk;
}

void TSetupFrontEnd::TargetState(const FilePath& target, TSetupMessage state) {
    if (state == smAlreadyExists)
        SetCurrentDir(folder(target));
    form_.FileNameEd()->setText(QPath(target) + QStr(" " + form_.Messages[state]));
}

void TSetupFrontEnd::PassBegins() {
    copying_ = true;
    sinceShown_.invalidate();
    form_.Gauge()->SetProgress(0);
    form_.Gauge()->show();
}

void TSetupFrontEnd::Copying(const FilePath& targetFile, int n, int count) {
    // Many small files copy faster than a screen shows them: the name and the gauge follow
    // every file, but are drawn at most every 40 ms, and always for the last file. The whole
    // window is drawn, so that what a closed box covered is painted over; no input is handled
    // meanwhile.
    form_.FileNameEd()->setText(QPath(targetFile));
    form_.Gauge()->SetProgress(n * 100 / count);
    if (!sinceShown_.isValid() || sinceShown_.elapsed() >= 40 || n == count) {
        PaintWindow(&form_);
        sinceShown_.start();
    }
}

void TSetupFrontEnd::CopyEnded() {
    copying_ = false;
    form_.Gauge()->hide();
    form_.FileNameEd()->clear();
}

void TSetupFrontEnd::WhileUnpacking() {
    form_.unpacking_ = true;
    // Drawing, and of all input only what reaches the Cancel button; closing the window asks
    // for the same.
    form_.repaint();
    TimerHold hold;
    CancelOnly cancelOnly(form_);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

bool TSetupFrontEnd::UnpackingCancelled() {
    return form_.unpackCancelled_;
}

void TSetupFrontEnd::UnpackingEnded() {
    form_.unpacking_ = false;
    form_.unpackCancelled_ = false;
}

void TSetupFrontEnd::GroupStopped() {
    // No tick may run behind the box.
    form_.Timer()->stop();
    form_.recordEntries();
}

TInstallSequence TSetupForm::sequence(TSetupFrontEnd& frontEnd) const {
    TInstallRequest request;
    request.Source = State.SourcePath;
    request.Target = State.TargetPath;
    request.Settings.NumberOfDisks = State.NumberOfDisks;
    request.Settings.UnzipProgName = State.UnzipProgName;
    request.Settings.ZipFileName = State.ZipFileName;
    request.Autostart = AutoQuilmCeckBox()->isChecked();
    TFrontEndHabits habits;
    habits.SourceMissingKind = mtInformation;
    habits.MakeParents = false;
    habits.FullStopAfterProgram = true;
    return TInstallSequence(request, frontEnd, habits);
}

void TSetupForm::StartBtnClick() {
    succeeded_ = false;
    State.TargetPath = withoutTrailingSlash(TargetDirectory()->Directory());
    if (NewDirCheckBox()->isChecked())
        State.TargetPath += "/" + PathOfQt(NewDirEd()->text().trimmed()).Bytes();
    State.SourcePath = withoutTrailingSlash(SourceDirectory()->Directory());

    TSetupFrontEnd frontEnd(*this);
    TInstallSequence steps = sequence(frontEnd);
    if (!steps.CheckSource())
        return;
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
            auto begun = std::make_unique<TInstallRun>(State.SourcePath, State.TargetPath);
            if (begun->Begin(false))
                Run = std::move(begun);
        }
    } else if (!copyProduct(steps, frontEnd)) {
        return;
    }
    askForGroup(steps);
}

bool TSetupForm::copyProduct(TInstallSequence& steps, TSetupFrontEnd& frontEnd) {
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
    if (!steps.ConfirmTarget())
        return false;
    frontEnd.BeginBusy();
    bool made = false;
    if (!steps.MakeTarget(made))
        return false;
    // A new folder's name of blanks only leaves a "/" at the end.
    State.TargetPath = steps.Request().Target;
    if (!beginRun(steps, made))
        return false;
    // A failed copy has been undone and said: the program ends.
    if (!steps.CopyDisks(*Run))
        HaltProgram(0);
    frontEnd.EndBusy();
    State.UnzipProgName = TrimmedCopy(State.UnzipProgName);
    State.ZipFileName = TrimmedCopy(State.ZipFileName);
    return steps.Unpack(*Run);
}

bool TSetupForm::beginRun(TInstallSequence& steps, bool targetMade) {
    // A run started while the registration of the last one goes on joins it (same target), or
    // the last one is settled first.
    if (Run && !Run->Ended()) {
        if (Run->Target() == State.TargetPath)
            return true;
        if (!commitRun(steps))
            return false;
    }
    return steps.Begin(Run, targetMade);
}

bool TSetupForm::commitRun(TInstallSequence& steps) {
    return !Run || steps.Commit(*Run);
}

void TSetupForm::askForGroup(TInstallSequence& steps) {
    // Without a group the installation is not what was asked for: no success box. The files
    // stay installed.
    if (!steps.WantsGroup()) {
        commitRun(steps);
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
            commitRun(steps);
        steps.SayGroupStepFailed(gsNotStarted);
    }
}
