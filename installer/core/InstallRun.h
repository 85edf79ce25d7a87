#pragma once
// One installation into a target folder as a transaction, without any window: each step
// returns its result, and the record in the target (the journal, SetupManifest.h) is written
// as the steps go, so that a failed or killed run can be undone. Files the run replaces are
// kept aside until Commit; Rollback puts the earlier installation back (files, record, menu
// entries).
#include "FilePath.h"
#include "SetupManifest.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// How a step ended. Error is an errno value where the system gave one; Reason is the system's
// text for it (CP1252), empty when the step succeeded.
struct TStepResult {
    bool Ok = true;
    int Error = 0;
    std::string Reason;
    explicit operator bool() const { return Ok; }
};

// The unpacking step's outcome.
struct TUnpackResult {
    bool Started = false;
    int ExitCode = 0;
    std::vector<FilePath> Unpacked; // new files it made (relative to the target)
    std::string Reason;     // why the step could not start it (keeping files aside failed; CP1252)
    bool Cancelled = false; // ended because cancelled said so (its group is gone)
};

// The plain files of a folder in the order the file system gives them: regular files (also
// through a link) whose names do not begin with ".". Throws EInOutError when the folder
// cannot be read; the message begins with a blank, as it follows a message text.
std::vector<FilePath> PlainFiles(const FilePath& folder);

// Source and target overlap: equal, the target inside the source, or the source inside the
// target. Such a target is refused before anything is written.
bool TargetOverlapsSource(const FilePath& source, const FilePath& target);

class TInstallRun {
public:
    // Nothing is written until Begin.
    TInstallRun(FilePath source, FilePath target);
    ~TInstallRun();
    TInstallRun(const TInstallRun&) = delete;
    TInstallRun& operator=(const TInstallRun&) = delete;

    // The target folder exists (targetMade: this run made it). Takes the target's lock (Error
    // EWOULDBLOCK: another setup runs there, nothing was changed); a run that was killed there
    // is undone first and the temporary files killed runs left are removed; then the record
    // marks this run as begun. From here on each step appends its lines to the record.
    TStepResult Begin(bool targetMade);
    // Copies one file of the source into the target under relative (a file that was there is
    // kept aside); recorded with its size and content hash.
    TStepResult CopyFile(const FilePath& sourceFile, const FilePath& relative);
    // Runs the unpacking program in the target and waits for it (whileRunning is called
    // meanwhile). The files that appear in the target during its run and were not there just
    // before it started are recorded; nothing that existed before is. When cancelled answers
    // true (asked as often as whileRunning is called), the program is ended with all it
    // started (Cancelled); the run is then for Rollback.
    TUnpackResult Unpack(const FilePath& program, const FilePath& argument,
                         const std::function<void()>& whileRunning = {},
                         const std::function<bool()>& cancelled = {});
    // A file outside the target is about to be written or removed (a menu entry, a note): its
    // content now is kept, so that a rollback puts it back. False (nothing kept) for a name
    // that is not one of setup's outside places (IsOutsidePlace).
    bool KeepOutside(const FilePath& path);
    // A menu, autostart or note file is about to be put in place: kept (KeepOutside) and
    // journaled first, so that an undo removes it whenever the run ends. False for a name that
    // is not one of setup's outside places: it must not be written.
    bool AboutToWriteOutside(const FilePath& path);
    // The older entries of this target were removed (after KeepOutside): the record lists none.
    void ForgetEntries();
    // The registration wrote these entries and group files.
    void RecordEntries(const std::vector<std::string>& entries,
                       const std::vector<std::string>& groups);
    // A note naming this target was written (its old content kept with KeepOutside).
    void RecordNote(const FilePath& path);
    // The run succeeded: its files join the record, what was kept aside goes.
    TStepResult Commit();
    // The run failed: the earlier installation back. The names that could not be put back
    // (UTF-8 reasons); empty when the undo is complete.
    std::vector<std::string> Rollback();

    bool Begun() const { return begun_; }
    // Record lines that named places setup never writes, ignored (UTF-8).
    const std::vector<std::string>& Ignored() const { return ignored_; }
    // The user's own files a product file replaced, now under their kept names (after Commit).
    const std::vector<FilePath>& KeptUserFiles() const { return keptUserFiles_; }
    bool Ended() const { return ended_; }
    const FilePath& Target() const { return target_; }
    const TSetupManifest& Record() const { return record_; }

private:
    // The whole record, written anew (Begin, Commit); the journal is then open for appending.
    TStepResult write();
    // Lines appended to the record; sync: on the disk before the step goes on (it is about to
    // replace something a crash must not lose).
    TStepResult append(const std::string& lines, bool sync = false);
    void endRun();
    // Keeps the target's relative aside (journaled in lines), and with it, as links, the other
    // files of sourceFile's folder that exist in the target, so that one sync serves them all.
    TStepResult keepAside(const FilePath& sourceFile, const FilePath& relative, std::string& lines);
    // The files kept aside ahead that were not replaced: their links become copies (before
    // a program runs that may write into them).
    TStepResult copyLinkedAside();

    FilePath source_;
    FilePath target_;
    TSetupManifest record_;
    bool begun_ = false;
    bool ended_ = false;
    int outsideCount_ = 0;
    bool replaceEntries_ = false;
    bool replaced_ = false; // a file or menu entry of before was replaced
    std::unique_ptr<TTargetLock> lock_;
    int journal_ = -1;
    std::set<FilePath> recordFiles_, asideNames_, begunNames_;
    // Kept aside ahead as links and not replaced yet; and those whose links became copies.
    std::set<FilePath> linkedAside_, copiedAside_;
    std::vector<std::string> ignored_;
    std::vector<FilePath> keptUserFiles_;
};
