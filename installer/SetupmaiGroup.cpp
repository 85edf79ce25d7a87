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
    // A registration that ended meanwhile sends nothing more.
    if (!Timer()->isActive())
        return;
    TSetupFrontEnd frontEnd(*this);
    TInstallSequence steps = sequence(frontEnd);
    TInstallRun* journal = Run && !Run->Ended() ? Run.get() : nullptr;
    switch (steps.RegisterState(*DdeProgman, journal, State.StepCounter)) {
    case TGroupStateEnd::Done:
        break;
    case TGroupStateEnd::FailedGoOn:
        State.GroupStepFailed = true;
        break;
    case TGroupStateEnd::Failed:
        Close();
        break;
    case TGroupStateEnd::Finished:
        endRegistration(steps);
        break;
    }
}
