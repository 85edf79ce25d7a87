#include "InstallRun.h"

#include "DataFile.h"
#include "FileLow.h"
#include "SafeFile.h"
#include "SetupUninstall.h"
#include "SudoOwner.h"
#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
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

void syncFolder(const FilePath& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

void syncFileSystemOf(const FilePath& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0)
        ::sync();
    if (fd >= 0)
        ::close(fd);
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

namespace {

// path or a folder above it is the folder (by device and inode: the same folder reached
// through a bind mount or another name counts too).
bool folderAtOrAbove(const std::string& path, const struct stat& folder) {
    for (std::string p = path; !p.empty();) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino)
            return true;
        if (p == "/")
            return false;
        const auto slash = p.find_last_of('/');
        p = slash == 0 ? std::string("/") : p.substr(0, slash);
    }
    return false;
}

} // namespace

bool TargetOverlapsSource(const FilePath& source, const FilePath& target) {
    const std::string s = canonicalOf(source);
    const std::string t = canonicalOf(target);
    if (within(t, s) || within(s, t))
        return true;
    struct stat st {};
    return (::stat(s.c_str(), &st) == 0 && folderAtOrAbove(t, st)) ||
           (::stat(t.c_str(), &st) == 0 && folderAtOrAbove(s, st));
}

TInstallRun::TInstallRun(FilePath source, FilePath target)
    : source_(std::move(source)), target_(std::move(target)) {}

TInstallRun::~TInstallRun() {
    if (journal_ >= 0)
        ::close(journal_);
}

TStepResult TInstallRun::write() {
    if (journal_ >= 0)
        ::close(journal_);
    journal_ = -1;
    try {
        // Synced where something of before is at stake: at the start, and at the end of a run
        // that replaced files or menu entries.
        WriteManifest(target_, record_, !begun_ || replaced_);
        HandOverToUser(target_ + "/" + ManifestName);
    } catch (const EInOutError& e) {
        return failure(e);
    }
    if (ended_ || !record_.Running)
        return {};
    // The file just written is setup's own: appended to, never through a link.
    journal_ = ::open((target_ + "/" + ManifestName).c_str(),
                      O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (journal_ < 0)
        return failure(errno);
    return {};
}

TStepResult TInstallRun::append(const std::string& lines, bool sync) {
    if (journal_ < 0)
        return write();
    // One write per step: a kill leaves whole lines (a line cut short is not read back).
    std::string_view rest = lines;
    while (!rest.empty()) {
        const ssize_t n = ::write(journal_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failure(n < 0 ? errno : EIO);
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (sync && ::fdatasync(journal_) != 0)
        return failure(errno);
    return {};
}

void TInstallRun::endRun() {
    ended_ = true;
    if (journal_ >= 0)
        ::close(journal_);
    journal_ = -1;
    lock_.reset();
}

TStepResult TInstallRun::Begin(bool targetMade) {
    // One setup per target: the lock comes before anything is read or written.
    lock_ = std::make_unique<TTargetLock>(target_);
    if (!lock_->Taken()) {
        const int error = lock_->Error();
        endRun();
        // Another setup's folder is not this run's to remove.
        if (targetMade && error != EWOULDBLOCK)
            ::rmdir(target_.c_str());
        return failure(error);
    }
    try {
        record_ = ReadManifest(target_);
    } catch (const EInOutError&) {
        record_ = {}; // an unreadable record is replaced by this run's
    }
    ignored_ = record_.Ignored;
    // What a killed run left: undone, so that this run starts from a whole installation. The
    // target stays, and a target that run made counts as made by this one.
    if (record_.Running) {
        if (contains(record_.Run.Folders, FilePath(".")))
            targetMade = true;
        UndoRun(target_, record_, true);
        try {
            record_ = ReadManifest(target_);
        } catch (const EInOutError&) {
            record_ = {};
        }
    }
    record_.Ignored.clear();
    RemoveLeftovers(target_, record_);
    std::error_code ec;
    std::filesystem::remove_all((target_ + "/" + AsideFolder).Bytes(), ec);
    record_.Running = true;
    record_.Run = {};
    recordFiles_ = std::set<FilePath>(record_.Files.begin(), record_.Files.end());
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
        endRun();
        return result;
    }
    begun_ = true;
    return result;
}

TStepResult TInstallRun::CopyFile(const FilePath& sourceFile, const FilePath& relative) {
    const FilePath path = target_ + "/" + relative;
    struct stat st {};
    TRunLog& run = record_.Run;
    std::string lines;
    bool replaces = false;
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    const bool linkedAhead = linkedAside_.erase(relative) > 0;
    // The file of the earlier installation is kept until the run has succeeded (a second disk
    // pass must not keep this run's own copy instead).
    if (exists && !asideNames_.count(relative) && !begunNames_.count(relative)) {
        if (TStepResult kept = keepAside(sourceFile, relative, lines); !kept)
            return kept;
        replaces = true;
    }
    // A file setup did not write is the user's: it is kept under a name of its own.
    if (exists && (replaces || linkedAhead) && !recordFiles_.count(relative) &&
        S_ISREG(st.st_mode)) {
        run.UserFiles.push_back(relative);
        lines += ManifestLine({"run-user", relative.Bytes()});
    }
    if (!begunNames_.count(relative)) {
        run.Begun.push_back(relative);
        begunNames_.insert(relative);
        lines += ManifestLine({"run-begun", relative.Bytes()});
    }
    // Before a file is replaced, the record of where its old content lies is on the disk (for
    // a file kept aside ahead, it is already). A kill needs no sync: the lines are written
    // before the step goes on.
    replaced_ = replaced_ || replaces;
    if (TStepResult result = append(lines, replaces); !result)
        return result;
    try {
        // Not synced one by one: the old file is aside and journaled (synced above), so a
        // crash before Commit undoes the run; Commit syncs the whole target once.
        const TCopiedFile copied = CopyFileHashed(sourceFile, path, false);
        HandOverToUser(path);
        run.Done[relative] = {copied.Size, copied.Sha256};
        return append(ManifestLine(
            {"run-done", relative.Bytes(), std::to_string(copied.Size), copied.Sha256}));
    } catch (const EFileError& e) {
        return failure(e.Error);
    }
}

TStepResult TInstallRun::keepAside(const FilePath& sourceFile, const FilePath& relative,
                                   std::string& lines) {
    const FilePath asideFolder = target_ + "/" + AsideFolder;
    if (::mkdir(asideFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return failure(errno);
    HandOverToUser(asideFolder);
    TRunLog& run = record_.Run;
    const auto keep = [&](const FilePath& name) {
        run.Aside.push_back(name);
        asideNames_.insert(name);
        lines += ManifestLine({"run-aside", name.Bytes()});
    };
    const FilePath aside = asideFolder + "/" + relative;
    ::unlink(aside.c_str());
    if (::link((target_ + "/" + relative).c_str(), aside.c_str()) != 0) {
        try {
            CopyFileOrThrow(target_ + "/" + relative, aside);
        } catch (const EFileError& e) {
            return failure(e.Error);
        }
    }
    keep(relative);
    // The other files of the source folder that are about to replace files of the target go
    // aside now too (as links: nothing is copied), so that one sync of the journal serves them
    // all instead of one each. The data file is left out: it is not replaced when it exists.
    const auto linkAhead = [&] {
        const std::string& source = sourceFile.Bytes();
        const std::string& name = relative.Bytes();
        if (name.find('/') != std::string::npos || source.size() <= name.size() ||
            source.compare(source.size() - name.size() - 1, std::string::npos, "/" + name) != 0)
            return;
        std::vector<FilePath> ahead;
        try {
            ahead = PlainFiles(FilePath(source.substr(0, source.size() - name.size() - 1)));
        } catch (const EInOutError&) {
            return;
        }
        for (const auto& next : ahead) {
            const FilePath path = target_ + "/" + next;
            struct stat st {};
            if (asideNames_.count(next) || begunNames_.count(next) || IsDataFileName(next) ||
                ::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
                continue;
            const FilePath nextAside = asideFolder + "/" + next;
            ::unlink(nextAside.c_str());
            if (::link(path.c_str(), nextAside.c_str()) != 0)
                continue; // kept when its turn comes
            keep(next);
            linkedAside_.insert(next);
        }
    };
    linkAhead();
    // The links are on the disk before any of these files is replaced (the journal that
    // names them is synced by the caller).
    syncFolder(asideFolder);
    syncFolder(target_);
    return {};
}

TStepResult TInstallRun::copyLinkedAside() {
    // Files kept aside ahead as links that were not replaced share their content with the
    // target's: a program that writes into them in place would change the kept one too.
    for (auto it = linkedAside_.begin(); it != linkedAside_.end();) {
        const FilePath path = target_ + "/" + *it;
        const FilePath aside = target_ + "/" + AsideFolder + "/" + *it;
        const FilePath copy = aside + ".copy";
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            try {
                CopyFileOrThrow(path, copy);
            } catch (const EFileError& e) {
                return failure(e.Error);
            }
            if (::rename(copy.c_str(), aside.c_str()) != 0) {
                const int error = errno;
                ::unlink(copy.c_str());
                return failure(error);
            }
            copiedAside_.insert(*it);
        }
        it = linkedAside_.erase(it);
    }
    return {};
}

TUnpackResult TInstallRun::Unpack(const FilePath& program, const FilePath& argument,
                                  const std::function<void()>& whileRunning,
                                  const std::function<bool()>& cancelled) {
    TUnpackResult result;
    std::set<std::string> filesBefore, foldersBefore;
    ListTarget(target_.Bytes(), "", filesBefore, foldersBefore);
    TRunLog& run = record_.Run;
    std::string lines;
    // The program may overwrite or delete files of the earlier installation: copies of those
    // this run has not kept aside yet (copies, as a program may write in place through a
    // link) go aside first, so that a rollback puts them back byte for byte.
    std::vector<FilePath> keptHere;
    if (const TStepResult copied = copyLinkedAside(); !copied) {
        result.Reason = copied.Reason;
        return result;
    }
    for (const auto& name : copiedAside_)
        if (recordFiles_.count(name))
            keptHere.push_back(name);
    for (const auto& name : record_.Files) {
        struct stat st {};
        const FilePath path = target_ + "/" + name;
        if (asideNames_.count(name) || begunNames_.count(name) || run.Done.count(name) ||
            !filesBefore.count(name.Bytes()) || ::lstat(path.c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        const FilePath aside = target_ + "/" + AsideFolder + "/" + name;
        try {
            makeFoldersTo(target_ + "/" + AsideFolder, name);
            CopyFileOrThrow(path, aside);
        } catch (const EInOutError& e) {
            result.Reason = e.Message();
            (void)append(lines, true);
            return result;
        }
        run.Aside.push_back(name);
        asideNames_.insert(name);
        lines += ManifestLine({"run-aside", name.Bytes()});
        keptHere.push_back(name);
    }
    // What was there before, so that an undo after a kill spares it.
    run.UnpackSince = static_cast<std::int64_t>(::time(nullptr));
    lines += ManifestLine({"run-unpack", std::to_string(run.UnpackSince)});
    for (const auto& file : filesBefore) {
        run.Present.push_back(FilePath(file));
        lines += ManifestLine({"run-present", file});
    }
    for (const auto& folder : foldersBefore) {
        run.Present.push_back(FilePath(folder + "/"));
        lines += ManifestLine({"run-present", folder + "/"});
    }
    replaced_ = replaced_ || !keptHere.empty();
    // The copies kept aside are on the disk before the program may change the files in place.
    if (!keptHere.empty())
        syncFileSystemOf(target_);
    if (const TStepResult journal = append(lines, !keptHere.empty()); !journal) {
        result.Reason = journal.Reason;
        return result;
    }
    lines.clear();
    (void)SetCurrentDir(target_);
    try {
        // Killed meanwhile, the guard notes in the journal when the program's group ended.
        std::function<bool()> asked;
        if (cancelled)
            asked = [&] { return result.Cancelled = result.Cancelled || cancelled(); };
        result.ExitCode = RunProgramAndWait(program, argument, whileRunning,
                                            {journal_, "run-unpack-end\t"}, asked);
        result.Started = true;
    } catch (const EWinExecError&) {
        // Not started: what it could have made is checked below all the same.
    }
    // A file changed after the program ended is not its work (the user saved it).
    struct timespec ended {};
    ::clock_gettime(CLOCK_REALTIME, &ended);
    const auto changedAfterEnd = [&](const FilePath& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 &&
               (st.st_ctim.tv_sec > ended.tv_sec ||
                (st.st_ctim.tv_sec == ended.tv_sec && st.st_ctim.tv_nsec > ended.tv_nsec));
    };
    std::set<std::string> filesAfter, foldersAfter;
    ListTarget(target_.Bytes(), "", filesAfter, foldersAfter);
    const auto done = [&](const FilePath& name, const TFileMark& mark) {
        run.Done[name] = mark;
        lines += ManifestLine({"run-done", name.Bytes(), std::to_string(mark.Size), mark.Hash});
    };
    // An earlier file the program changed is recorded with its new content.
    for (const auto& name : keptHere) {
        try {
            const TFileMark mark = MarkOfFile(target_ + "/" + name);
            if (mark != MarkOfFile(target_ + "/" + AsideFolder + "/" + name))
                done(name, mark);
        } catch (const EInOutError&) {
            // Deleted by the program: the record keeps the name, an uninstall skips it.
        }
    }
    for (const auto& folder : foldersAfter)
        if (!foldersBefore.count(folder)) {
            run.Folders.push_back(FilePath(folder));
            lines += ManifestLine({"run-folder", folder});
            HandOverToUser(target_ + "/" + folder);
        }
    for (const auto& file : filesAfter) {
        const FilePath path = target_ + "/" + file;
        if (filesBefore.count(file) || changedAfterEnd(path))
            continue;
        try {
            done(FilePath(file), MarkOfFile(path));
        } catch (const EInOutError&) {
            // Gone again or not a plain file (a link): nothing setup can check later.
            continue;
        }
        HandOverToUser(path);
        result.Unpacked.push_back(FilePath(file));
    }
    run.UnpackSince = 0;
    run.Present.clear();
    lines += ManifestLine({"run-unpack", "0"});
    (void)append(lines);
    return result;
}

bool TInstallRun::KeepOutside(const FilePath& path) {
    for (const auto& kept : record_.Run.Outside)
        if (kept.first == path)
            return true;
    if (!IsOutsidePlace(path))
        return false;
    FilePath asideName;
    // Only a plain file is kept (never what a link at the name leads to).
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        const FilePath folder = target_ + "/" + AsideFolder;
        asideName = FilePath("outside-" + std::to_string(++outsideCount_));
        try {
            ::mkdir(folder.c_str(), 0700);
            WriteWholeFile(folder + "/" + asideName, ReadWholeFile(path), TLinkRule::Replace);
        } catch (const EInOutError&) {
            return false; // not kept: a rollback could not bring it back, so it is not touched
        }
    }
    record_.Run.Outside.emplace_back(path, asideName);
    replaced_ = replaced_ || !asideName.empty();
    (void)append(ManifestLine({"run-outside", path.Bytes(), asideName.Bytes()}),
                 !asideName.empty());
    return true;
}

bool TInstallRun::AboutToWriteOutside(const FilePath& path) {
    if (!begun_ || ended_)
        return IsOutsidePlace(path);
    if (!KeepOutside(path))
        return false;
    TRunLog& run = record_.Run;
    if (contains(run.Pending, path))
        return true;
    run.Pending.push_back(path);
    // Synced where it replaces a file (its old content is in the aside folder).
    struct stat st {};
    return bool(
        append(ManifestLine({"run-pending", path.Bytes()}), ::lstat(path.c_str(), &st) == 0));
}

void TInstallRun::RecordEntries(const std::vector<std::string>& entries,
                                const std::vector<std::string>& groups) {
    TRunLog& run = record_.Run;
    std::string lines;
    const auto add = [&](std::vector<FilePath>& list, const std::string& path, const char* kind) {
        if (contains(list, FilePath(path)))
            return;
        list.push_back(FilePath(path));
        lines += ManifestLine({kind, path});
    };
    for (const auto& entry : entries)
        add(run.Entries, entry, "run-entry");
    for (const auto& group : groups)
        add(run.Groups, group, "run-group");
    if (!lines.empty())
        (void)append(lines);
}

void TInstallRun::RecordNote(const FilePath& path) {
    if (contains(record_.Run.Notes, path))
        return;
    record_.Run.Notes.push_back(path);
    (void)append(ManifestLine({"run-note", path.Bytes()}));
}

TStepResult TInstallRun::Commit() {
    // The user's own files a product file replaced: under their kept names before the record
    // forgets them (a kill before the record is written leaves them there, never lost).
    std::vector<FilePath> kept;
    for (const auto& name : record_.Run.UserFiles) {
        const FilePath keptName = UserFileName(target_, name);
        if (::rename((target_ + "/" + AsideFolder + "/" + name).c_str(), keptName.c_str()) != 0)
            return failure(errno);
        kept.push_back(keptName);
    }
    // What replaced earlier files was not synced file by file: all of it is on the disk
    // before the record says the run is done (one sync of the target's file system).
    if (replaced_)
        syncFileSystemOf(target_);
    TRunLog run = std::move(record_.Run);
    record_.Run = {};
    record_.Running = false;
    for (const auto& [name, mark] : run.Done) {
        if (recordFiles_.insert(name).second)
            record_.Files.push_back(name);
        record_.Marks[name] = mark;
    }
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
    keptUserFiles_ = kept;
    endRun();
    std::error_code ec;
    std::filesystem::remove_all((target_ + "/" + AsideFolder).Bytes(), ec);
    return result;
}

std::vector<std::string> TInstallRun::Rollback() {
    const bool undo = begun_ && record_.Running && !ended_;
    if (journal_ >= 0)
        ::close(journal_);
    journal_ = -1;
    ended_ = true;
    std::vector<std::string> errors;
    if (undo)
        errors = UndoRun(target_, record_);
    endRun();
    return errors;
}

void TInstallRun::ForgetEntries() {
    // Kept in the record until Commit, so that a rollback (which puts the files back) leaves
    // them listed.
    replaceEntries_ = true;
}
