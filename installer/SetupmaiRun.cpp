// The installation run of TSetupForm: Start and the copy of one disk.
#include "Setupmai.h"

#include "AAUT1.h"
#include "DirectoryListBox.h"
#include "FileLow.h"
#include "Gauge.h"
#include "Halt.h"
#include "ItemCommand.h"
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

std::vector<FilePath> PlainFiles(const FilePath& folderPath) {
    const std::string native = folder(folderPath).Bytes();
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        throw EInOutError(" " + ShowPath(folderPath) + ": " + SysErrorMessage(errno));
    std::vector<FilePath> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const std::string name = entry->d_name;
        struct stat st {};
        if (name.empty() || name[0] == '.' || ::stat((native + "/" + name).c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        names.push_back(FilePath(name));
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        throw EInOutError(" " + ShowPath(folderPath) + ": " + SysErrorMessage(error));
    return names;
}

void CopyDirectory(const FilePath& SourceDir, const FilePath& TargetDir) {
    TSetupForm* form = SetupForm;
    if (!form)
        return; // the progress has nowhere to go; no run without the window
    try {
        // One reading of the folder serves as count and copy pass, so the count always fits.
        const std::vector<FilePath> names = PlainFiles(SourceDir);
        const int count = static_cast<int>(names.size());
        // Recorded before the copy: a copy that fails ends the program, and an uninstall must
        // still find what it left (names not there are passed over).
        form->State.InstalledFiles.insert(form->State.InstalledFiles.end(), names.begin(),
                                          names.end());
        form->RecordFiles();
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
            FileCopy(SourceDir + "/" + name, TargetDir + "/" + name);
        }
    } catch (const EInOutError& e) {
        MessageDlg(form->Messages[smCopyError] + e.Message(), mtError, mbOK);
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
    beforeUnpack_.reset();
    State.InstalledFiles.clear();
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
    } else if (!copyProduct()) {
        return;
    }
    askForGroup();
}

bool TSetupForm::copyProduct() {
    if (NewDirEd()->text().isEmpty() && NewDirCheckBox()->isChecked()) {
        MessageDlg(Messages[smNewDirectoryMissing], mtError, mbOK);
        NewDirEd()->setFocus();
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
    RecordFiles();
    unpack();
    RecordFiles();
    return true;
}

bool TSetupForm::makeTargetDirectory() {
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
    }
    // A new folder's name of blanks only leaves a "/" at the end.
    State.TargetPath = withoutTrailingSlash(State.TargetPath);
    return true;
}

void TSetupForm::unpack() {
    State.UnzipProgName = TrimmedCopy(State.UnzipProgName);
    State.ZipFileName = TrimmedCopy(State.ZipFileName);
    if (State.UnzipProgName.empty() || State.ZipFileName.empty())
        return;
    (void)SetCurrentDir(folder(State.TargetPath));
    // Program and argument go apart, so blanks and shell characters stay what they are.
    const FilePath program = State.TargetPath + "/" + PathFromAnsi(State.UnzipProgName);
    if (!Unattended) {
        beforeUnpack_ = filesBelow(State.TargetPath);
        try {
            ExecProgram(program, PathFromAnsi(State.ZipFileName));
        } catch (const EWinExecError&) {
            // The box names the program.
            throw EWinExecError(Messages[smProgramNotStarted] + " " + ShowPath(program));
        }
        return;
    }
    // Waited for: what it unpacked belongs to the installation, and its failure counts.
    const std::vector<FilePath> before = filesBelow(State.TargetPath);
    int code = 0;
    try {
        code = RunProgramAndWait(program, PathFromAnsi(State.ZipFileName));
    } catch (const EWinExecError&) {
        throw EWinExecError(Messages[smProgramNotStarted] + " " + ShowPath(program));
    }
    for (const FilePath& name : filesBelow(State.TargetPath))
        if (std::find(before.begin(), before.end(), name) == before.end())
            State.InstalledFiles.push_back(name);
    if (code != 0) {
        RecordFiles();
        throw EWinExecError(Messages[smUnpackingFailed] + " " + ShowPath(program) + " (" +
                            IntToStr(code) + ")");
    }
}

void TSetupForm::askForGroup() {
    if (SkipGroup) {
        recordUnpacked();
        finish();
        return;
    }
    // Without a group the installation is not what was asked for: no success box.
    if (MessageDlg(Messages[smGroupQuestion], mtInformation, mbOK | mbCancel) != mrOk) {
        Close();
        return;
    }
    if (DdeProgman->OpenLink()) {
        // The open link knows its folders, and so where the last installation is recorded.
        removeOlderItems();
        State.StepCounter = gsNotStarted;
        State.GroupStepFailed = false;
        Timer()->start();
    } else {
        MessageDlg(Messages[smGroupNotCreated] + " (0)", mtError, mbOK);
    }
}
