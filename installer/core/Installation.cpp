#include "Installation.h"

#include "CodePage.h"
#include "GroupCommands.h"
#include "IniFiles.h"
#include "ItemCommand.h"
#include "SafeFile.h"
#include "SetupUninstall.h"
#include "Setupgl.h"
#include "SudoOwner.h"
#include "SysUtils.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

bool ReadInstallSettings(const FilePath& iniFile, TInstallSettings& settings) {
    settings = {};
    try {
        const TIniFile ini(iniFile);
        settings.UnzipProgName = ini.ReadString("DEFAULT", "UNZIPPROGNAME", "");
        settings.ZipFileName = ini.ReadString("DEFAULT", "ZIPFILE", "");
        settings.NumberOfDisks = StrToInt(ini.ReadString("DEFAULT", "NUMBEROFDISKS", ""));
        return true;
    } catch (const Exception&) {
        settings.NumberOfDisks = 0;
        return false;
    }
}

FilePath SourceSettingsFile() {
    return ExtractFilePath(ProgramFileName()) + "setup.ini";
}

FilePath LastTargetNote(const IProgmanLink& link) {
    const std::string data = link.DataFolder();
    return data.empty() ? FilePath() : FilePath(data + "/vornaxel/setup-" + ProgName + ".target");
}

void RemoveOlderEntries(TInstallRun& run, const IProgmanLink& link) {
    std::vector<FilePath> targets{run.Target()};
    const FilePath last = LastTargetNote(link);
    if (!last.empty() && FileStateOf(last) == TFileState::Regular) {
        try {
            const std::string older = ReadWholeFile(last);
            // A note names an absolute folder; anything else is no installation.
            if (older.rfind('/', 0) == 0 && FilePath(older) != run.Target())
                targets.push_back(FilePath(older));
        } catch (const EInOutError&) {
            // No note of an older installation: nothing to remove.
        }
    }
    for (const FilePath& target : targets) {
        TSetupManifest manifest;
        try {
            manifest = target == run.Target() ? run.Record() : ReadManifest(target);
        } catch (const EInOutError&) {
            continue;
        }
        if (manifest.Entries.empty() && manifest.Groups.empty())
            continue;
        // What cannot be kept for a rollback (or is no place of setup's) is not removed.
        for (auto* list : {&manifest.Entries, &manifest.Groups})
            std::erase_if(*list, [&](const FilePath& path) { return !run.KeepOutside(path); });
        TUninstallResult removed;
        RemoveEntries(manifest, removed);
        if (target == run.Target()) {
            run.ForgetEntries();
            continue;
        }
        manifest.Entries.clear();
        manifest.Groups.clear();
        try {
            if (FileStateOf(target + "/" + ManifestName) == TFileState::Regular)
                WriteManifest(target, manifest);
        } catch (const EInOutError&) {
            // That record still names the entries; an uninstall there finds them gone.
        }
    }
}

void RecordRegistration(TInstallRun& run, const IProgmanLink& link) {
    const auto written = link.WrittenFiles();
    run.RecordEntries(written.Entries, written.Groups);
    const FilePath last = LastTargetNote(link);
    if (last.empty())
        return;
    const std::string folder = last.Bytes().substr(0, last.Bytes().find_last_of('/'));
    if (::mkdir(folder.c_str(), 0755) == 0)
        HandOverToUser(FilePath(folder));
    // Journaled before it is written; never through a link, never outside setup's places.
    if (!run.AboutToWriteOutside(last))
        return;
    try {
        // Forced to the disk only where it replaces a note.
        TReplacement note(last, TLinkRule::Replace);
        note.SetSync(note.TargetExisted());
        note.Write(run.Target().Bytes());
        note.Commit();
        HandOverToUser(last);
        run.RecordNote(last);
    } catch (const EInOutError&) {
        // Without it only the removal of another folder's items is missed.
    }
}

namespace {

// The front end of a run without a window: every question answered as the request says.
class TalkFrontEnd final : public IInstallFrontEnd {
public:
    TalkFrontEnd(const TInstallTalk& talk, IProgmanLink* link) : talk_(talk), link_(link) {}

    // The registration records what it writes into this run.
    void Registering(TInstallRun* run) { run_ = run; }

    std::string Text(TSetupMessage message) override { return talk_.Text(message); }
    void Say(TMsgDlgType type, const std::string& text) override { talk_.Say(type, text); }
    bool Ask(TInstallQuestion question, const std::string& text) override {
        // The copy is confirmed in the log as the window's box would ask for it; the group was
        // asked for by giving a link.
        if (question == TInstallQuestion::StartCopy)
            talk_.Say(mtConfirmation, text);
        return true;
    }
    void GroupStopped() override {
        if (!link_)
            return;
        if (run_ && !run_->Ended())
            RecordRegistration(*run_, *link_);
        link_->CloseLink();
    }
    void BetweenSteps(const std::string& step) override {
        if (talk_.BetweenSteps)
            talk_.BetweenSteps(step);
    }

private:
    const TInstallTalk& talk_;
    IProgmanLink* link_;
    TInstallRun* run_ = nullptr;
};

} // namespace

bool RunInstallation(const TInstallRequest& request, IProgmanLink* link, const TInstallTalk& talk) {
    TalkFrontEnd frontEnd(talk, link);
    TInstallSequence sequence(request, frontEnd);
    bool made = false;
    std::unique_ptr<TInstallRun> run;
    if (!sequence.CheckSource() || !sequence.ConfirmTarget() || !sequence.MakeTarget(made) ||
        !sequence.Begin(run, made) || !sequence.CopyDisks(*run) || !sequence.Unpack(*run))
        return false;
    bool stepFailed = false;
    if (link) {
        if (!sequence.WantsGroup() || !link->OpenLink()) {
            sequence.FailGroup(run.get(), 0);
            return false;
        }
        frontEnd.Registering(run.get());
        // Each menu and autostart file is journaled before it is put in place.
        struct HookScope {
            IProgmanLink& Link;
            ~HookScope() { Link.SetBeforeWrite({}); }
        } hook{*link};
        TInstallRun& journal = *run;
        link->SetBeforeWrite([&journal](const std::string& path) {
            return journal.AboutToWriteOutside(FilePath(path));
        });
        RemoveOlderEntries(*run, *link);
        for (int step = gsNotStarted + 1;; ++step) {
            const int state = step;
            const TGroupStateEnd end = sequence.RegisterState(*link, run.get(), step);
            if (end == TGroupStateEnd::Failed)
                return false;
            if (end == TGroupStateEnd::Finished)
                break;
            // The second state goes on after its failure, as in the window.
            stepFailed = stepFailed || end == TGroupStateEnd::FailedGoOn;
            frontEnd.BetweenSteps("group step " + std::to_string(state));
        }
        RecordRegistration(*run, *link);
        link->CloseLink();
    }
    if (!sequence.Commit(*run))
        return false;
    // A failed second state: the group stands, as in the window, but no success is said.
    if (stepFailed)
        return false;
    sequence.Succeeded();
    return true;
}
