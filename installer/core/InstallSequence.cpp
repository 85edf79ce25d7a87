#include "InstallSequence.h"

#include "CodePage.h"
#include "DataFile.h"
#include "ItemCommand.h"
#include "Setupgl.h"
#include "SudoOwner.h"
#include "SysUtils.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isProgram(const FilePath& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Without leading and trailing blanks and control characters.
std::string trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

} // namespace

void IInstallFrontEnd::TargetState(const FilePath&, TSetupMessage) {}
void IInstallFrontEnd::PassBegins() {}
void IInstallFrontEnd::Copying(const FilePath&, int, int) {}
void IInstallFrontEnd::CopyEnded() {}
void IInstallFrontEnd::WhileUnpacking() {}
bool IInstallFrontEnd::UnpackingCancelled() {
    return false;
}
void IInstallFrontEnd::UnpackingEnded() {}
void IInstallFrontEnd::GroupStopped() {}
void IInstallFrontEnd::BetweenSteps(const std::string&) {}

std::string GroupFailureSuffix(int step) {
    // The first states' suffix has a blank; the later ones have none.
    return step <= gsShowGroup ? " (" + std::to_string(step) + ")"
                               : "(" + std::to_string(step) + ")";
}

TInstallSequence::TInstallSequence(TInstallRequest request, IInstallFrontEnd& frontEnd,
                                   TFrontEndHabits habits)
    : request_(std::move(request)), frontEnd_(frontEnd), habits_(habits) {}

bool TInstallSequence::CheckSource() {
    if (!FindProgramFile((request_.Source + "/setup.exe").Bytes()).empty())
        return true;
    frontEnd_.Say(habits_.SourceMissingKind,
                  text(smSomeFilesMissingInSource) + " (" +
                      ShowPath(request_.Source + "/" + PathFromAnsi(ProgName)) + ".exe)");
    return false;
}

bool TInstallSequence::ConfirmTarget() {
    // Copying into the source, or over it, would destroy what is being installed.
    if (TargetOverlapsSource(request_.Source, request_.Target)) {
        frontEnd_.Say(mtError, text(smTargetHoldsSource) + " " + ShowPath(request_.Target));
        return false;
    }
    return frontEnd_.Ask(TInstallQuestion::StartCopy,
                         text(smStartCopy) + " " + ShowPath(request_.Target));
}

bool TInstallSequence::MakeTarget(bool& made) {
    if (!makeTarget(made))
        return false;
    // A new folder's name of blanks only leaves a "/" at the end.
    std::string bytes = request_.Target.Bytes();
    if (!bytes.empty() && bytes.back() == '/')
        bytes.pop_back();
    request_.Target = FilePath(bytes);
    return true;
}

bool TInstallSequence::makeTarget(bool& made) {
    const FilePath& target = request_.Target;
    // The root is "" once its "/" has gone.
    const FilePath folder = target.empty() ? FilePath("/") : target;
    made = false;
    std::error_code ec;
    if (std::filesystem::is_directory(folder.Bytes(), ec)) {
        frontEnd_.TargetState(target, smAlreadyExists);
        return true;
    }
    frontEnd_.TargetState(target, smCreated);
    if (habits_.MakeParents) {
        const std::string bytes = folder.Bytes();
        // The folders made on the way belong to the person the run is for.
        std::vector<std::string> missing;
        for (std::string up = bytes.substr(0, bytes.find_last_of('/'));
             !up.empty() && !std::filesystem::exists(up, ec);
             up = up.substr(0, up.find_last_of('/')))
            missing.push_back(up);
        std::filesystem::create_directories(bytes.substr(0, bytes.find_last_of('/')), ec);
        for (const auto& parent : missing)
            HandOverToUser(FilePath(parent));
    }
    // Another run may have made it a moment ago: then it is there, not made by this one.
    if (::mkdir(folder.c_str(), 0777) == 0) {
        made = true;
        return true;
    }
    const int error = errno;
    if (error == EEXIST && std::filesystem::is_directory(folder.Bytes(), ec))
        return true;
    frontEnd_.TargetState(target, smCannotBeCreated);
    // The folder and the reason, not only the status line.
    frontEnd_.Say(mtError,
                  ShowPath(target) + " " + text(smCannotBeCreated) + ": " + SysErrorMessage(error));
    return false;
}

bool TInstallSequence::Begin(std::unique_ptr<TInstallRun>& run, bool made) {
    run = std::make_unique<TInstallRun>(request_.Source, request_.Target);
    const TStepResult begun = run->Begin(made);
    if (begun) {
        for (const auto& line : run->Ignored())
            frontEnd_.Say(mtWarning, text(smRecordLineIgnored) + " " + Utf8ToAnsi(line));
        frontEnd_.BetweenSteps("begun");
        return true;
    }
    if (begun.Error == EWOULDBLOCK)
        frontEnd_.Say(mtError, text(smAnotherSetupRuns) + " " + ShowPath(request_.Target));
    else
        frontEnd_.Say(mtError, text(smRecordNotWritten) + " " +
                                   ShowPath(request_.Target + "/" + ManifestName) + ": " +
                                   begun.Reason);
    return false;
}

std::string TInstallSequence::RollBack(TInstallRun* run) {
    if (!run || run->Ended())
        return {};
    const std::vector<std::string> errors = run->Rollback();
    if (errors.empty())
        return "\n" + text(smInstallationUndone);
    std::string said = "\n" + text(smUninstallFailed);
    for (const auto& error : errors)
        said += "\n" + Utf8ToAnsi(error);
    return said;
}

bool TInstallSequence::fail(TInstallRun& run, const std::string& what) {
    // The earlier installation is put back before the box says what failed.
    const std::string undone = RollBack(&run);
    frontEnd_.Say(mtError, what + undone);
    return false;
}

bool TInstallSequence::CopyDisks(TInstallRun& run) {
    const FilePath& source = request_.Source;
    const FilePath& target = request_.Target;
    for (int disk = 1; disk <= request_.Settings.NumberOfDisks; ++disk) {
        frontEnd_.PassBegins();
        // One reading of the folder serves as count and copy pass, so the count always fits.
        std::vector<FilePath> names;
        try {
            names = PlainFiles(source);
        } catch (const EInOutError& e) {
            return fail(run, text(smCopyError) + e.Message());
        }
        const int count = static_cast<int>(names.size());
        int n = 0;
        for (const FilePath& name : names) {
            frontEnd_.Copying(target + "/" + name, ++n, count);
            if (KeepsDataFile(target, name)) {
                frontEnd_.Say(mtInformation, text(smDataFileNotOverwritten));
                continue;
            }
            const TStepResult copied = run.CopyFile(source + "/" + name, name);
            if (!copied)
                return fail(run, text(smFileCopyError) + " " + ShowPath(source + "/" + name) +
                                     "\n" +
                                     (copied.Error == ENODEV ? std::string("Not a regular file")
                                                             : copied.Reason));
            frontEnd_.BetweenSteps("copied " + name.Bytes());
        }
        if (disk < request_.Settings.NumberOfDisks)
            frontEnd_.Say(mtConfirmation, text(smInsertDisk) + " " + IntToStr(disk + 1));
    }
    frontEnd_.CopyEnded();
    return true;
}

bool TInstallSequence::Unpack(TInstallRun& run) {
    const std::string unzip = trimmed(request_.Settings.UnzipProgName);
    const std::string zip = trimmed(request_.Settings.ZipFileName);
    if (unzip.empty() || zip.empty())
        return true;
    // Program and argument go apart, so blanks and shell characters stay what they are.
    const FilePath program = request_.Target + "/" + PathFromAnsi(unzip);
    // Waited for: what it unpacks belongs to the installation, its failure undoes the run.
    const TUnpackResult unpacked = run.Unpack(
        program, PathFromAnsi(zip), [this] { frontEnd_.WhileUnpacking(); },
        [this] { return frontEnd_.UnpackingCancelled(); });
    frontEnd_.UnpackingEnded();
    if (unpacked.Cancelled)
        return fail(run, text(smUnpackingCancelled) + " " + ShowPath(program));
    if (!unpacked.Started)
        return fail(run, text(smProgramNotStarted) + " " + ShowPath(program) +
                             (habits_.FullStopAfterProgram ? "." : "") +
                             (unpacked.Reason.empty() ? "" : "\n" + unpacked.Reason));
    if (unpacked.ExitCode != 0)
        return fail(run, text(smUnpackingFailed) + " " + ShowPath(program) + " (" +
                             IntToStr(unpacked.ExitCode) + ")");
    frontEnd_.BetweenSteps("unpacked");
    return true;
}

TGroupTexts TInstallSequence::GroupTexts() {
    // Commands carry the target's bytes as they are (UTF-8 on this system); the titles are
    // read now, in the language of the moment, and converted for the group service.
    TGroupTexts texts;
    texts.Target = request_.Target.Bytes();
    texts.DatesTitle = AnsiToUtf8(text(smDatesTitle));
    texts.QuilmTitle = AnsiToUtf8(text(smQuilmTitle));
    texts.HelpTitle = AnsiToUtf8(text(smConverterHelpTitle));
    texts.UninstallTitle = AnsiToUtf8(text(smUninstallTitle));
    // The way back, where the installer's program lies in the target.
    texts.HasUninstaller = isProgram(request_.Target + "/setup");
    return texts;
}

bool TInstallSequence::sendGroupState(IProgmanLink& link, TInstallRun* run, int step) {
    for (const auto& command : GroupCommands(step, GroupTexts())) {
        const bool sent = link.ExecuteMacro(command, false);
        // Recorded as they are written, so that a killed run's entries are known.
        if (run && !run->Ended()) {
            const auto written = link.WrittenFiles();
            run->RecordEntries(written.Entries, written.Groups);
        }
        if (!sent)
            return false;
    }
    return true;
}

TGroupStateEnd TInstallSequence::RegisterState(IProgmanLink& link, TInstallRun* run, int& step) {
    if (step == gsShowGroup) {
        // Counted on before the box, so that ticks behind the box go on with gsDatesItem.
        ++step;
        if (sendGroupState(link, run, gsShowGroup))
            return TGroupStateEnd::Done;
        SayGroupStepFailed(gsShowGroup);
        return TGroupStateEnd::FailedGoOn;
    }
    if (step == gsAutostartGroup && !request_.Autostart) {
        step = gsSkipAutostart;
        return TGroupStateEnd::Done;
    }
    if (step > gsShowProductGroup || GroupCommands(step, GroupTexts()).empty())
        return TGroupStateEnd::Finished;
    if (sendGroupState(link, run, step))
        return TGroupStateEnd::Done;
    FailGroup(run, step);
    return TGroupStateEnd::Failed;
}

void TInstallSequence::FailGroup(TInstallRun* run, int step) {
    // No step may run behind the box.
    frontEnd_.GroupStopped();
    // All or nothing: the files and the menu as they were before this run.
    const std::string undone = RollBack(run);
    frontEnd_.Say(mtError, text(smGroupNotCreated) + GroupFailureSuffix(step) + undone);
}

bool TInstallSequence::WantsGroup() {
    return frontEnd_.Ask(TInstallQuestion::Group, text(smGroupQuestion));
}

void TInstallSequence::SayGroupStepFailed(int step) {
    frontEnd_.Say(mtError, text(smGroupNotCreated) + GroupFailureSuffix(step));
}

bool TInstallSequence::Commit(TInstallRun& run) {
    if (run.Ended())
        return true;
    if (const TStepResult committed = run.Commit(); !committed)
        return fail(run, text(smRecordNotWritten) + " " +
                             ShowPath(request_.Target + "/" + ManifestName) + ": " +
                             committed.Reason);
    for (const auto& kept : run.KeptUserFiles())
        frontEnd_.Say(mtInformation, text(smUserFileKept) + " " + ShowPath(kept));
    return true;
}

void TInstallSequence::Succeeded() {
    frontEnd_.Say(mtInformation, text(smSucceeded));
}
