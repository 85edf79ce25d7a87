#include "InstallRun.h"

#include "FileLow.h"
#include "SafeFile.h"
#include "SudoOwner.h"
#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string canonicalOf(const FilePath& path) {
    std::error_code ec;
    const auto resolved = std::filesystem::weakly_canonical(path.Bytes(), ec);
    std::string text = ec ? path.Bytes() : resolved.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool within(const std::string& path, const std::string& folder) {
    return path == folder || folder == "/" || path.rfind(folder + "/", 0) == 0;
}

TStepResult failure(int error) {
    return {false, error, SysErrorMessage(error)};
}

TStepResult failure(const EInOutError& e) {
    const auto* file = dynamic_cast<const EFileError*>(&e);
    return {false, file ? file->Error : EIO, e.Message()};
}

// The folders of relative below root, made where missing (an aside copy of "sub/file").
void makeFoldersTo(const FilePath& root, const FilePath& relative) {
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST)
        throw EFileError(SysErrorMessage(errno), errno);
    HandOverToUser(root);
    const std::string& name = relative.Bytes();
    for (auto slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
        ::mkdir((root + "/" + name.substr(0, slash)).c_str(), 0700);
}

bool contains(const std::vector<FilePath>& list, const FilePath& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

std::vector<FilePath> PlainFiles(const FilePath& folderPath) {
    const std::string native = (folderPath.empty() ? std::string("/") : folderPath.Bytes());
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

bool TargetOverlapsSource(const FilePath& source, const FilePath& target) {
    const std::string s = canonicalOf(source);
    const std::string t = canonicalOf(target);
    return within(t, s) || within(s, t);
}

TInstallRun::TInstallRun(FilePath source, FilePath target)
    : source_(std::move(source)), target_(std::move(target)) {}

TStepResult TInstallRun::write() {
    try {
        WriteManifest(target_, record_);
        HandOverToUser(target_ + "/" + ManifestName);
        return {};
    } catch (const EInOutError& e) {
        return failure(e);
    }
}

TStepResult TInstallRun::Begin(bool targetMade) {
    // What a killed run left: undone, so that this run starts from a whole installation.
    UndoUnfinishedRun(target_);
    try {
        record_ = ReadManifest(target_);
    } catch (const EInOutError&) {
        record_ = {}; // an unreadable record is replaced by this run's
    }
    std::error_code ec;
    std::filesystem::remove_all((target_ + "/" + AsideFolder).Bytes(), ec);
    record_.Running = true;
    record_.Run = {};
    // The record keeps the earlier source until this run has succeeded.
    record_.Run.Source = FilePath(canonicalOf(source_));
    if (targetMade) {
        record_.Run.Folders.push_back(FilePath("."));
        HandOverToUser(target_);
    }
    const TStepResult result = write();
    if (!result) {
        if (targetMade)
            ::rmdir(target_.c_str());
        ended_ = true;
        return result;
    }
    begun_ = true;
    return result;
}

TStepResult TInstallRun::CopyFile(const FilePath& sourceFile, const FilePath& relative) {
    const FilePath path = target_ + "/" + relative;
    const FilePath asideFolder = target_ + "/" + AsideFolder;
    struct stat st {};
    TRunLog& run = record_.Run;
    // The file of the earlier installation is kept until the run has succeeded (a second disk
    // pass must not keep this run's own copy instead).
    if (::lstat(path.c_str(), &st) == 0 && !contains(run.Aside, relative) &&
        !contains(run.Begun, relative)) {
        if (::mkdir(asideFolder.c_str(), 0700) != 0 && errno != EEXIST)
            return failure(errno);
        HandOverToUser(asideFolder);
        const FilePath aside = asideFolder + "/" + relative;
        ::unlink(aside.c_str());
        if (::link(path.c_str(), aside.c_str()) != 0) {
            try {
                CopyFileOrThrow(path, aside);
            } catch (const EFileError& e) {
                return failure(e.Error);
            }
        }
        run.Aside.push_back(relative);
    }
    if (!contains(run.Begun, relative))
        run.Begun.push_back(relative);
    if (TStepResult result = write(); !result)
        return result;
    try {
        CopyFileOrThrow(sourceFile, path);
        HandOverToUser(path);
        run.Done[relative] = MarkOfFile(path);
    } catch (const EFileError& e) {
        return failure(e.Error);
    }
    return write();
}

TUnpackResult TInstallRun::Unpack(const FilePath& program, const FilePath& argument,
                                  const std::function<void()>& whileRunning) {
    TUnpackResult result;
    std::set<std::string> filesBefore, foldersBefore;
    ListTarget(target_.Bytes(), "", filesBefore, foldersBefore);
    TRunLog& run = record_.Run;
    // The program may overwrite or delete files of the earlier installation: copies of those
    // this run has not kept aside yet (copies, as a program may write in place through a
    // link) go aside first, so that a rollback puts them back byte for byte.
    std::vector<FilePath> keptHere;
    for (const auto& name : record_.Files) {
        struct stat st {};
        const FilePath path = target_ + "/" + name;
        if (contains(run.Aside, name) || contains(run.Begun, name) || run.Done.count(name) ||
            !filesBefore.count(name.Bytes()) || ::lstat(path.c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        const FilePath aside = target_ + "/" + AsideFolder + "/" + name;
        try {
            makeFoldersTo(target_ + "/" + AsideFolder, name);
            CopyFileOrThrow(path, aside);
        } catch (const EInOutError& e) {
            result.Reason = e.Message();
            (void)write();
            return result;
        }
        run.Aside.push_back(name);
        keptHere.push_back(name);
    }
    // What was there before, so that an undo after a kill spares it.
    run.UnpackSince = static_cast<std::int64_t>(::time(nullptr));
    for (const auto& file : filesBefore)
        run.Present.push_back(FilePath(file));
    for (const auto& folder : foldersBefore)
        run.Present.push_back(FilePath(folder + "/"));
    if (const TStepResult journal = write(); !journal) {
        result.Reason = journal.Reason;
        return result;
    }
    (void)SetCurrentDir(target_);
    try {
        result.ExitCode = RunProgramAndWait(program, argument, whileRunning);
        result.Started = true;
    } catch (const EWinExecError&) {
        // Not started: what it could have made is checked below all the same.
    }
    std::set<std::string> filesAfter, foldersAfter;
    ListTarget(target_.Bytes(), "", filesAfter, foldersAfter);
    // An earlier file the program changed is recorded with its new content.
    for (const auto& name : keptHere) {
        try {
            const TFileMark mark = MarkOfFile(target_ + "/" + name);
            if (mark != MarkOfFile(target_ + "/" + AsideFolder + "/" + name))
                run.Done[name] = mark;
        } catch (const EInOutError&) {
            // Deleted by the program: the record keeps the name, an uninstall skips it.
        }
    }
    for (const auto& folder : foldersAfter)
        if (!foldersBefore.count(folder)) {
            run.Folders.push_back(FilePath(folder));
            HandOverToUser(target_ + "/" + folder);
        }
    for (const auto& file : filesAfter) {
        if (filesBefore.count(file))
            continue;
        try {
            run.Done[FilePath(file)] = MarkOfFile(target_ + "/" + file);
        } catch (const EInOutError&) {
            // Gone again or not a plain file (a link): nothing setup can check later.
            continue;
        }
        HandOverToUser(target_ + "/" + file);
        result.Unpacked.push_back(FilePath(file));
    }
    run.UnpackSince = 0;
    run.Present.clear();
    (void)write();
    return result;
}

void TInstallRun::KeepOutside(const FilePath& path) {
    for (const auto& kept : record_.Run.Outside)
        if (kept.first == path)
            return;
    FilePath asideName;
    if (FileStateOf(path) == TFileState::Regular) {
        const FilePath folder = target_ + "/" + AsideFolder;
        asideName = FilePath("outside-" + std::to_string(++outsideCount_));
        try {
            ::mkdir(folder.c_str(), 0700);
            WriteWholeFile(folder + "/" + asideName, ReadWholeFile(path));
        } catch (const EInOutError&) {
            return; // not kept: a rollback cannot bring it back, but must not remove it either
        }
    }
    record_.Run.Outside.emplace_back(path, asideName);
    (void)write();
}

void TInstallRun::RecordEntries(const std::vector<std::string>& entries,
                                const std::vector<std::string>& groups) {
    TRunLog& run = record_.Run;
    const auto add = [](std::vector<FilePath>& list, const std::string& path) {
        if (!contains(list, FilePath(path)))
            list.push_back(FilePath(path));
    };
    for (const auto& entry : entries)
        add(run.Entries, entry);
    for (const auto& group : groups)
        add(run.Groups, group);
    (void)write();
}

void TInstallRun::RecordNote(const FilePath& path) {
    if (contains(record_.Run.Notes, path))
        return;
    record_.Run.Notes.push_back(path);
    (void)write();
}

TStepResult TInstallRun::Commit() {
    TRunLog run = std::move(record_.Run);
    record_.Run = {};
    record_.Running = false;
    for (const auto& [name, mark] : run.Done)
        record_.AddFile(name, mark);
    for (const auto& folder : run.Folders)
        if (folder != FilePath(".") && !contains(record_.Folders, folder))
            record_.Folders.push_back(folder);
    record_.Source = run.Source;
    for (const auto& note : run.Notes)
        if (!contains(record_.Notes, note))
            record_.Notes.push_back(note);
    if (replaceEntries_ || !run.Entries.empty() || !run.Groups.empty()) {
        record_.Entries = run.Entries;
        record_.Groups = run.Groups;
    }
    const TStepResult result = write();
    if (!result) {
        record_.Run = std::move(run);
        record_.Running = true;
        return result;
    }
    ended_ = true;
    std::error_code ec;
    std::filesystem::remove_all((target_ + "/" + AsideFolder).Bytes(), ec);
    return result;
}

std::vector<std::string> TInstallRun::Rollback() {
    ended_ = true;
    if (!begun_ || !record_.Running)
        return {};
    return UndoRun(target_, record_);
}

void TInstallRun::ForgetEntries() {
    // Kept in the record until Commit, so that a rollback (which puts the files back) leaves
    // them listed.
    replaceEntries_ = true;
}
