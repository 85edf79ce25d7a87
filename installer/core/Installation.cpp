#include "Installation.h"

#include "CodePage.h"
#include "GroupCommands.h"
#include "IniFiles.h"
#include "ItemCommand.h"
#include "SafeFile.h"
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

std::string upperAtoZ(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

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
            const FilePath older(ReadWholeFile(last));
            // A note names an absolute folder; anything else is no installation.
            if (!older.empty() && older.Bytes().front() == '/' && older != run.Target())
                targets.push_back(older);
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

bool RunInstallation(const TInstallRequest& request, IProgmanLink* link, const TInstallTalk& talk) {
    const auto text = talk.Text;
    const auto between = [&](const std::string& step) {
        if (talk.BetweenSteps)
            talk.BetweenSteps(step);
    };
    const FilePath& source = request.Source;
    const FilePath& target = request.Target;
    if (FindProgramFile((source + "/setup.exe").Bytes()).empty()) {
        talk.Say(mtError, text(smSomeFilesMissingInSource) + " (" +
                              ShowPath(source + "/" + PathFromAnsi(ProgName)) + ".exe)");
        return false;
    }
    if (TargetOverlapsSource(source, target)) {
        talk.Say(mtError, text(smTargetHoldsSource) + " " + ShowPath(target));
        return false;
    }
    talk.Say(mtConfirmation, text(smStartCopy) + " " + ShowPath(target));
    // The target; a missing parent is made too (the run cannot go on without it).
    bool made = false;
    std::error_code ec;
    if (!std::filesystem::is_directory(target.Bytes(), ec)) {
        const std::string bytes = target.Bytes();
        // The folders made on the way belong to the person the run is for.
        std::vector<std::string> missing;
        for (std::string up = bytes.substr(0, bytes.find_last_of('/'));
             !up.empty() && !std::filesystem::exists(up, ec);
             up = up.substr(0, up.find_last_of('/')))
            missing.push_back(up);
        std::filesystem::create_directories(bytes.substr(0, bytes.find_last_of('/')), ec);
        for (const auto& folder : missing)
            HandOverToUser(FilePath(folder));
        // Another run may have made it a moment ago: then it is there, not made by this one.
        if (::mkdir(target.c_str(), 0777) == 0)
            made = true;
        else if (errno != EEXIST || !std::filesystem::is_directory(target.Bytes(), ec)) {
            talk.Say(mtError, ShowPath(target) + " " + text(smCannotBeCreated) + ": " +
                                  SysErrorMessage(errno));
            return false;
        }
    }
    TInstallRun run(source, target);
    if (const TStepResult begun = run.Begin(made); !begun) {
        if (begun.Error == EWOULDBLOCK)
            talk.Say(mtError, text(smAnotherSetupRuns) + " " + ShowPath(target));
        else
            talk.Say(mtError, text(smRecordNotWritten) + " " +
                                  ShowPath(target + "/" + ManifestName) + ": " + begun.Reason);
        return false;
    }
    for (const auto& line : run.Ignored())
        talk.Say(mtWarning, text(smRecordLineIgnored) + " " + Utf8ToAnsi(line));
    const auto sayKept = [&] {
        for (const auto& kept : run.KeptUserFiles())
            talk.Say(mtInformation, text(smUserFileKept) + " " + ShowPath(kept));
    };
    const auto fail = [&](const std::string& what) {
        const std::vector<std::string> errors = run.Rollback();
        std::string said = what + "\n";
        if (errors.empty()) {
            said += text(smInstallationUndone);
        } else {
            said += text(smUninstallFailed);
            for (const auto& error : errors)
                said += "\n" + Utf8ToAnsi(error);
        }
        talk.Say(mtError, said);
        return false;
    };
    between("begun");
    for (int disk = 1; disk <= request.Settings.NumberOfDisks; ++disk) {
        std::vector<FilePath> names;
        try {
            names = PlainFiles(source);
        } catch (const EInOutError& e) {
            return fail(text(smCopyError) + e.Message());
        }
        for (const FilePath& name : names) {
            if (upperAtoZ(name.Bytes()) == "TERMINE.QLM" &&
                !FindProgramFile((target + "/termine.qlm").Bytes()).empty()) {
                talk.Say(mtInformation, text(smDataFileNotOverwritten));
                continue;
            }
            const TStepResult copied = run.CopyFile(source + "/" + name, name);
            if (!copied)
                return fail(text(smFileCopyError) + " " + ShowPath(source + "/" + name) + "\n" +
                            copied.Reason);
            between("copied " + name.Bytes());
        }
        if (disk < request.Settings.NumberOfDisks)
            talk.Say(mtConfirmation, text(smInsertDisk) + " " + IntToStr(disk + 1));
    }
    const std::string unzip = trimmed(request.Settings.UnzipProgName);
    const std::string zip = trimmed(request.Settings.ZipFileName);
    if (!unzip.empty() && !zip.empty()) {
        const FilePath program = target + "/" + PathFromAnsi(unzip);
        const TUnpackResult unpacked = run.Unpack(program, PathFromAnsi(zip));
        if (!unpacked.Started)
            return fail(text(smProgramNotStarted) + " " + ShowPath(program) +
                        (unpacked.Reason.empty() ? "" : "\n" + unpacked.Reason));
        if (unpacked.ExitCode != 0)
            return fail(text(smUnpackingFailed) + " " + ShowPath(program) + " (" +
                        IntToStr(unpacked.ExitCode) + ")");
        between("unpacked");
    }
    if (link) {
        if (!link->OpenLink())
            return fail(text(smGroupNotCreated) + " (0)");
        // Each menu and autostart file is journaled before it is put in place.
        struct HookScope {
            IProgmanLink& Link;
            ~HookScope() { Link.SetBeforeWrite({}); }
        } hook{*link};
        link->SetBeforeWrite(
            [&run](const std::string& path) { return run.AboutToWriteOutside(FilePath(path)); });
        RemoveOlderEntries(run, *link);
        TGroupTexts texts;
        texts.Target = target.Bytes();
        texts.DatesTitle = AnsiToUtf8(text(smDatesTitle));
        texts.QuilmTitle = AnsiToUtf8(text(smQuilmTitle));
        texts.HelpTitle = AnsiToUtf8(text(smConverterHelpTitle));
        texts.UninstallTitle = AnsiToUtf8(text(smUninstallTitle));
        texts.HasUninstaller = isProgram(target + "/setup");
        bool stepFailed = false;
        for (int step = gsCreateGroup; step <= gsShowProductGroup; ++step) {
            if (step == gsAutostartGroup && !request.Autostart)
                break;
            for (const auto& command : GroupCommands(step, texts)) {
                const bool sent = link->ExecuteMacro(command, false);
                RecordRegistration(run, *link);
                if (sent)
                    continue;
                // The second state goes on after its failure, as in the window.
                if (step == gsShowGroup) {
                    stepFailed = true;
                    talk.Say(mtError, text(smGroupNotCreated) + " (2)");
                    continue;
                }
                link->CloseLink();
                return fail(text(smGroupNotCreated) + (step == gsCreateGroup ? " (" : "(") +
                            std::to_string(step) + ")");
            }
            between("group step " + std::to_string(step));
        }
        link->CloseLink();
        // A failed second state: the group stands, as in the window, but no success is said.
        if (stepFailed) {
            if (!run.Commit())
                return fail(text(smRecordNotWritten) + " " + ShowPath(target + "/" + ManifestName));
            sayKept();
            return false;
        }
    }
    if (const TStepResult committed = run.Commit(); !committed)
        return fail(text(smRecordNotWritten) + " " + ShowPath(target + "/" + ManifestName) + ": " +
                    committed.Reason);
    sayKept();
    talk.Say(mtInformation, text(smSucceeded));
    return true;
}
