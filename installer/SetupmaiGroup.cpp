// The program-group registration of TSetupForm: one command per tick of Timer.
#include "Setupmai.h"

#include "Application.h"
#include "SetupmaiFrontEnd.h"

#include <QCheckBox>
#include <QTimer>

void TSetupForm::endRegistration(TInstallSequence& steps) {
    DdeProgman->CloseLink();
    Timer()->stop();
    recordEntries();
    if (!commitRun(steps)) {
        Close();
        return;
    }
    // After a failed step the error box has spoken; the success box would contradict it.
    if (State.GroupStepFailed) {
        Close();
        return;
    }
    succeeded_ = true;
    steps.Succeeded();
    Close();
}

void TSetupForm::TimerTimer() {
    ++State.StepCounter;
    Application().ProcessMessages();
    TSetupFrontEnd frontEnd(*this);
    TInstallSequence steps = sequence(frontEnd);
    TInstallRun* journal = Run && !Run->Ended() ? Run.get() : nullptr;
    const int step = State.StepCounter;
    if (step == gsShowGroup) {
        // Counted on before the box, so that ticks behind the box go on with gsDatesItem.
        ++State.StepCounter;
        if (!steps.SendGroupStep(*DdeProgman, journal, step)) {
            State.GroupStepFailed = true;
            steps.SayGroupStepFailed(step);
        }
        return;
    }
    if (step == gsAutostartGroup && !AutoQuilmCeckBox()->isChecked()) {
        State.StepCounter = gsSkipAutostart;
        return;
    }
    if (GroupCommands(step, steps.GroupTexts()).empty() || step > gsShowProductGroup) {
        endRegistration(steps);
        return;
    }
    if (Timer()->isActive() && !steps.SendGroupStep(*DdeProgman, journal, step)) {
        steps.FailGroup(journal, step);
        Close();
    }
}
