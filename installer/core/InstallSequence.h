#pragma once
// The one installation sequence: its steps in order over a TInstallRun, each reporting through
// IInstallFrontEnd. The window renders the reports and answers the questions with its boxes;
// the run without a window answers from its options (RunInstallation). Either front end only
// chooses when the next step runs: the texts, the checks and the undo are the sequence's.
#include "Dialogs.h"
#include "FilePath.h"
#include "GroupCommands.h"
#include "InstallRun.h"
#include "ProgmanLink.h"
#include "SetupMessages.h"

#include <memory>
#include <string>

// The installer's settings from the source's setup.ini.
struct TInstallSettings {
    int NumberOfDisks = 0;
    std::string UnzipProgName; // CP1252, as read
    std::string ZipFileName;
};

struct TInstallRequest {
    FilePath Source;
    FilePath Target; // absolute, without a trailing "/"
    TInstallSettings Settings;
    bool Group = true;     // register the program group
    bool Autostart = true; // with the autostart entry
};

// The questions of a run.
enum class TInstallQuestion {
    StartCopy, // the target named: copy there?
    Group,     // the files are in place: register the program group?
};

// Where the front ends have always differed; each keeps its own until the two are made one.
struct TFrontEndHabits {
    // The kind of the box that refuses a source without its marker.
    TMsgDlgType SourceMissingKind = mtError;
    // A missing parent of the target is made (else the target cannot be created).
    bool MakeParents = true;
    // The path of a program that cannot be started ends with a full stop.
    bool FullStopAfterProgram = false;
};

// What the sequence needs of its front end.
class IInstallFrontEnd {
public:
    virtual ~IInstallFrontEnd() = default;
    // The text of a message entry in the run's language (CP1252).
    virtual std::string Text(TSetupMessage message) = 0;
    // A message of the kind a box would have, answered with OK.
    virtual void Say(TMsgDlgType type, const std::string& text) = 0;
    // A question (text in CP1252): true to go on.
    virtual bool Ask(TInstallQuestion question, const std::string& text) = 0;
    // The target folder was found (smAlreadyExists), is being made (smCreated), or could not
    // be made (smCannotBeCreated, before the box that says why).
    virtual void TargetState(const FilePath& target, TSetupMessage state);
    // A disk's pass begins; each file (n of count) before it is copied.
    virtual void PassBegins();
    virtual void Copying(const FilePath& targetFile, int n, int count);
    // The copy is over (after the last disk), before the unpacking.
    virtual void CopyEnded();
    // While the unpacking program runs; UnpackingCancelled is asked as often, and true ends the
    // program with all it started (the run is then undone). UnpackingEnded follows it either way.
    virtual void WhileUnpacking();
    virtual bool UnpackingCancelled();
    virtual void UnpackingEnded();
    // The registration stops at a failure, before its box.
    virtual void GroupStopped();
    // Between the steps, with the step's name (tests stop or change things there).
    virtual void BetweenSteps(const std::string& step);
};

// What one registration state came to.
enum class TGroupStateEnd {
    Done,       // sent (or passed over); the next state follows
    FailedGoOn, // failed and said so; the registration goes on (gsShowGroup)
    Failed,     // failed: said, the run rolled back, the registration over
    Finished,   // no state left: the registration ends here
};

// One run's steps. Each returns false when the run ends there (after its box; a run that had
// begun is then rolled back).
class TInstallSequence {
public:
    TInstallSequence(TInstallRequest request, IInstallFrontEnd& frontEnd,
                     TFrontEndHabits habits = {});

    const TInstallRequest& Request() const { return request_; }

    // The source holds its marker (setup.exe).
    bool CheckSource();
    // Not into or over the source; the question before the copy.
    bool ConfirmTarget();
    // The target folder; made tells whether this run made it. Request().Target then has no
    // trailing "/".
    bool MakeTarget(bool& made);
    // The transaction begins in run (a new one is made there).
    bool Begin(std::unique_ptr<TInstallRun>& run, bool made);
    // Every disk's files, the data file the target has kept.
    bool CopyDisks(TInstallRun& run);
    // The unpacking program, where the settings name one.
    bool Unpack(TInstallRun& run);
    // The question before a registration.
    bool WantsGroup();
    // The registration's state step (the caller counts it on before): its commands sent, each
    // recorded by run (null: no record) as it is written. gsShowGroup counts step on past the
    // state after it (that one has no commands); without the autostart entry the autostart
    // states are passed over (step becomes gsSkipAutostart). The window runs one state per
    // tick of its timer, the run without a window one after the other.
    TGroupStateEnd RegisterState(IProgmanLink& link, TInstallRun* run, int& step);
    // A state failed: the front end stops the registration (and records its entries), the run
    // is rolled back and the box names the state (0: the service could not be opened).
    void FailGroup(TInstallRun* run, int step);
    // A failure that ends no run: gsShowGroup (the registration goes on), or the service that
    // cannot be opened where the files stay (gsNotStarted). Its box.
    void SayGroupStepFailed(int step);
    // The run committed (the user's kept files named) or, when the record cannot be written,
    // rolled back after its box.
    bool Commit(TInstallRun& run);
    // The end box of a successful run.
    void Succeeded();

    // The texts of the group commands in the language of the moment.
    TGroupTexts GroupTexts();
    // The line the boxes add about a rollback of run ("\n" and the undone text, or the names
    // that could not be put back); empty when run has ended.
    std::string RollBack(TInstallRun* run);

private:
    bool makeTarget(bool& made);
    bool sendGroupState(IProgmanLink& link, TInstallRun* run, int step);
    bool fail(TInstallRun& run, const std::string& what);
    std::string text(TSetupMessage message) { return frontEnd_.Text(message); }

    TInstallRequest request_;
    IInstallFrontEnd& frontEnd_;
    TFrontEndHabits habits_;
};

// The suffix of the box of a failed state: " (n)" for the first two, "(n)" for the later ones.
std::string GroupFailureSuffix(int step);
