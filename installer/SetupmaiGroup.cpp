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
    // Commands carry the target's bytes as they are (UTF-8 on this system); the titles are
    // read now, in the language of this tick.
    TGroupTexts texts;
    texts.Target = State.TargetPath.Bytes();
    texts.DatesTitle = groupText(Messages[smDatesTitle]);
    texts.QuilmTitle = groupText(Messages[smQuilmTitle]);
    texts.HelpTitle = groupText(Messages[smConverterHelpTitle]);
    texts.UninstallTitle = groupText(Messages[smUninstallTitle]);
    // The way back, where the installer's program lies in the target.
    texts.HasUninstaller = isProgram(State.TargetPath + "/setup");
    const int step = State.StepCounter;
    if (step == gsShowGroup) {
        // Counted on before the box, so that ticks behind the box go on with gsDatesItem.
        ++State.StepCounter;
        if (!DdeProgman->ExecuteMacro(GroupCommands(step, texts).front(), false)) {
            State.GroupStepFailed = true;
            MessageDlg(Messages[smGroupNotCreated] + " (2)", mtError, mbOK);
        }
        return;
    }
    if (step == gsAutostartGroup && !AutoQuilmCeckBox()->isChecked()) {
        State.StepCounter = gsSkipAutostart;
        return;
    }
    const std::vector<std::string> commands = GroupCommands(step, texts);
    if (commands.empty() || step > gsShowProductGroup) {
        endRegistration();
        return;
    }
    // The first state's suffix has a blank; the later ones have none.
    const std::string suffix =
        step == gsCreateGroup ? std::string(" (1)") : "(" + std::to_string(step) + ")";
    for (const auto& command : commands)
        if (Timer()->isActive())
            sendOrEnd(command, suffix);
}
