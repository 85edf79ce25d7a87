// The program-group registration of TSetupForm: one command per tick of Timer.
#include "Setupmai.h"

#include "Application.h"
#include "CodePage.h"
#include "ItemCommand.h"
#include "Setupgl.h"

#include <QCheckBox>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The group service takes UTF-8 commands, so that paths of any script reach the menu entries;
// the program's CP1252 texts are converted on the way.
std::string groupText(const std::string& ansi) {
    return AnsiToUtf8(ansi);
}

// The data file's name as it lies in the target ("TERMINE.QLM"), as the program's name is found
// in any case: a program opening its argument finds the file.
std::string dataFileArgument(const std::string& target) {
    const std::string found = FindProgramFile(target + "/termine.qlm");
    return found.empty() ? std::string("TERMINE.QLM") : found.substr(found.find_last_of('/') + 1);
}
bool isProgram(const FilePath& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}
} // namespace

void TSetupForm::sendOrEnd(const std::string& command, const std::string& suffix) {
    const bool sent = DdeProgman->ExecuteMacro(command, false);
    // Recorded as they are written, so that a killed run's entries are known.
    if (Run && !Run->Ended()) {
        const auto written = DdeProgman->WrittenFiles();
        Run->RecordEntries(written.Entries, written.Groups);
    }
    if (sent)
        return;
    // No tick may run behind the box.
    Timer()->stop();
    recordEntries();
    // All or nothing: the files and the menu as they were before this run.
    const std::string undone = RollBackRun(*this);
    MessageDlg(Messages[smGroupNotCreated] + suffix + undone, mtError, mbOK);
    Close();
}

void TSetupForm::endRegistration() {
    DdeProgman->CloseLink();
    Timer()->stop();
    recordEntries();
    if (!commitRun()) {
        Close();
        return;
    }
    // After a failed step the error box has spoken; the success box would contradict it.
    if (State.GroupStepFailed) {
        Close();
        return;
    }
    finish();
}

void TSetupForm::finish() {
    succeeded_ = true;
    MessageDlg(Messages[smSucceeded], mtInformation, mbOK);
    Close();
}

void TSetupForm::TimerTimer() {
    ++State.StepCounter;
    Application().ProcessMessages();
    // Commands carry the target's bytes as they are (UTF-8 on this system); see groupText.
    const std::string target = State.TargetPath.Bytes();
    // The appointment program's item; its titles are read now, in the language of this tick.
    const std::string dates = target + "/dadeviz.exe " + dataFileArgument(target);
    const std::string quilmItem =
        "[AddItem(" + dates + " 10," + groupText(Messages[smQuilmTitle]) + ")]";
    switch (State.StepCounter) {
    case gsCreateGroup:
        sendOrEnd("[CreateGroup(" + groupText(ProgName) + ",0)]", " (1)");
        break;
    case gsShowGroup:
        // Counted on before the box, so that ticks behind the box go on with gsDatesItem.
        ++State.StepCounter;
        if (!DdeProgman->ExecuteMacro("[ShowGroup(" + groupText(ProgName) + ",1)]", false)) {
            State.GroupStepFailed = true;
            MessageDlg(Messages[smGroupNotCreated] + " (2)", mtError, mbOK);
        }
        break;
    case gsDatesItem:
        sendOrEnd("[AddItem(" + dates + "," + groupText(Messages[smDatesTitle]) + ")]", "(4)");
        break;
    case gsQuilmItem:
        sendOrEnd(quilmItem, "(5)");
        break;
    case gsHelpItem:
        // Its own title, so that the menu tells the help page from the converter.
        sendOrEnd("[AddItem(winhelp.exe " + target + "/vornaxel.hlp," +
                      groupText(Messages[smConverterHelpTitle]) + ")]",
                  "(6)");
        break;
    case gsConverterItem:
        sendOrEnd("[AddItem(" + target + "/vornaxel.exe,Vornaxel)]", "(7)");
        // The way back, where the installer's program lies in the target.
        if (Timer()->isActive() && isProgram(State.TargetPath + "/setup"))
            sendOrEnd("[AddItem(" + target + "/setup --uninstall --confirm," +
                          groupText(Messages[smUninstallTitle]) + ")]",
                      "(7)");
        break;
    case gsAutostartGroup:
        if (AutoQuilmCeckBox()->isChecked())
            sendOrEnd("[CreateGroup(Autostart)]", "(8)");
        else
            State.StepCounter = gsSkipAutostart;
        break;
    case gsShowAutostart:
        sendOrEnd("[ShowGroup(1)]", "(9)");
        break;
    case gsAutostartItem:
        sendOrEnd(quilmItem, "(10)");
        break;
    case gsShowSecondGroup:
        sendOrEnd("[ShowGroup(2)]", "(11)");
        break;
    case gsProductGroupAgain:
        sendOrEnd("[CreateGroup(" + groupText(ProgName) + ")]", "(12)");
        break;
    case gsShowProductGroup:
        sendOrEnd("[ShowGroup(1)]", "(13)");
        break;
    default:
        endRegistration();
        break;
    }
}
