// Undoing a run and the uninstall, both driven by the record of the installation.
#include "SetupUninstall.h"

#include "DataFile.h"
#include "SafeFile.h"
#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void addOnce(std::vector<FilePath>& list, const FilePath& path) {
    if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string stemOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Only files the group service writes are removed as entries: the record lies in a folder
// others may write, and must not make an uninstall remove anything else.
bool isServiceFile(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return !path.empty() && path.front() == '/' && path.find("/../") == std::string::npos &&
           name.rfind("vornaxel-", 0) == 0 &&
           (endsWith(name, ".desktop") || endsWith(name, ".directory") || endsWith(name, ".menu"));
}

// A name inside the target: relative, no way up, and no folder on the way that is a link (which
// could lead out of the target).
bool staysInside(const std::string& root, const std::string& relative) {
    if (relative.empty() || relative.front() == '/' || relative == ".." ||
        relative.rfind("../", 0) == 0 || relative.find("/../") != std::string::npos ||
        endsWith(relative, "/.."))
        return false;
    for (auto slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1)) {
        struct stat st {};
        if (::lstat((root + "/" + relative.substr(0, slash)).c_str(), &st) != 0 ||
            !S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

void removeFile(const std::string& path, TUninstallResult& result) {
    if (::unlink(path.c_str()) == 0)
        result.Removed.push_back(FilePath(path));
    else if (errno != ENOENT)
        result.Errors.push_back(ShowPathUtf8(FilePath(path)) + ": " + std::strerror(errno));
}

// An item of the group whose group file is groupFile is left in the applications folder.
bool groupHasItems(const std::string& groupFile) {
    // Group files: <data>/desktop-directories/<stem>.directory, <config>/menus/applications-
    // merged/<stem>.menu; items: <data>/applications/<stem>-*.desktop.
    const std::string stem = stemOf(groupFile);
    std::string data = folderOf(groupFile);
    if (groupFile.size() > 5 && groupFile.compare(groupFile.size() - 5, 5, ".menu") == 0)
        return false; // judged through the .directory file, which lies beside the items
    data = folderOf(data);
    DIR* dir = ::opendir((data + "/applications").c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(stem + "-", 0) == 0 && name.size() > 8 &&
            name.compare(name.size() - 8, 8, ".desktop") == 0)
            found = true;
    }
    ::closedir(dir);
    return found;
}

} // namespace

void RemoveEntries(const TSetupManifest& manifest, TUninstallResult& result) {
    for (const auto& entry : manifest.Entries)
        if (isServiceFile(entry.Bytes()))
            removeFile(entry.Bytes(), result);
    // The .directory file decides for the group; its .menu file goes with it.
    for (const auto& group : manifest.Groups) {
        const std::string path = group.Bytes();
        if (!isServiceFile(path) || !endsWith(path, ".directory") || groupHasItems(path))
            continue;
        removeFile(path, result);
        for (const auto& other : manifest.Groups)
            if (other != group && isServiceFile(other.Bytes()) &&
                stemOf(other.Bytes()) == stemOf(path))
                removeFile(other.Bytes(), result);
    }
}

namespace {

// The temporary files a killed copy left beside relative (".NAME.*.tmp").
void removeTemporaries(const std::string& root, const std::string& relative) {
    const std::string folder = root + "/" + folderOf(relative);
    const std::string stem = "." + relative.substr(relative.find_last_of('/') + 1) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(stem, 0) == 0 && endsWith(name, ".tmp"))
            names.push_back(name);
    }
    ::closedir(dir);
    for (const auto& name : names)
        ::unlink((folder + "/" + name).c_str());
}

void removeTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// The folder as the file system resolves it ("" when it does not exist).
std::string resolved(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string out = real;
    std::free(real);
    return out;
}

bool within(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty())
        return false;
    return path == folder || folder == "/" || path.rfind(folder + "/", 0) == 0;
}

void deepestFirst(std::vector<std::string>& folders) {
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
}

// The run was killed while its unpacking program ran: what that program made is not in the
// journal. Removed are the files that were not in the target just before it started, that the
// run did not journal itself, and whose status changed no earlier than its start and no later
// than the end of its group (when the guard noted it: later ones are the user's); a file that
// existed before the step is never touched (the earlier installation's ones come back from
// aside). New folders are removed later where empty.
void removeUnpacked(const std::string& root, const TRunLog& run,
                    const std::vector<FilePath>& written, std::vector<std::string>& folders) {
    std::set<std::string> present;
    for (const auto& name : run.Present)
        present.insert(name.Bytes());
    for (const auto& name : written)
        present.insert(name.Bytes());
    std::set<std::string> files, now;
    ListTarget(root, "", files, now);
    for (const auto& file : files) {
        struct stat st {};
        if (present.count(file) || ::lstat((root + "/" + file).c_str(), &st) != 0 ||
            st.st_ctime < run.UnpackSince || (run.UnpackEnd != 0 && st.st_ctime > run.UnpackEnd))
            continue;
        ::unlink((root + "/" + file).c_str());
    }
    for (const auto& folder : now)
        if (!present.count(folder + "/"))
            folders.push_back(folder);
}

// The names of the record this user may not remove (the folder holding each is not writable
// for it), all known before anything is removed.
std::vector<std::string> notRemovable(const std::string& root, const TSetupManifest& manifest) {
    std::vector<std::string> names;
    const auto check = [&](const std::string& path) {
        if (exists(path) && ::access(folderOf(path).c_str(), W_OK | X_OK) != 0 &&
            (errno == EACCES || errno == EPERM))
            names.push_back(ShowPathUtf8(FilePath(path)) + ": " + std::strerror(errno));
    };
    check(root + "/" + ManifestName);
    for (const auto& file : manifest.Files)
        if (staysInside(root, file.Bytes()))
            check(root + "/" + file.Bytes());
    for (const auto* list : {&manifest.Entries, &manifest.Groups})
        for (const auto& path : *list)
            if (isServiceFile(path.Bytes()))
                check(path.Bytes());
    for (const auto& note : manifest.Notes)
        check(note.Bytes());
    return names;
}

} // namespace

std::vector<std::string> UndoRun(const FilePath& target, TSetupManifest& manifest,
                                 bool keepTarget) {
    std::vector<std::string> errors;
    const std::string root = target.Bytes();
    const std::string aside = root + "/" + AsideFolder;
    const TRunLog run = std::move(manifest.Run);
    manifest.Run = {};
    manifest.Running = false;
    const auto failed = [&](const std::string& path) {
        errors.push_back(ShowPathUtf8(FilePath(path)) + ": " + std::strerror(errno));
    };
    // The registration: what it wrote goes, what it replaced or removed comes back.
    for (const auto* list : {&run.Entries, &run.Groups})
        for (const auto& path : *list)
            if (isServiceFile(path.Bytes()) && ::unlink(path.c_str()) != 0 && errno != ENOENT)
                failed(path.Bytes());
    // Files journaled before they were put in place (setup's outside places only: the record
    // was checked when it was read, a run's own list by the run).
    for (const auto& path : run.Pending)
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            failed(path.Bytes());
    for (auto it = run.Outside.rbegin(); it != run.Outside.rend(); ++it) {
        if (it->second.empty()) {
            if (::unlink(it->first.c_str()) != 0 && errno != ENOENT)
                failed(it->first.Bytes());
            continue;
        }
        try {
            WriteWholeFile(it->first, ReadWholeFile(FilePath(aside + "/" + it->second.Bytes())),
                           TLinkRule::Replace);
        } catch (const EInOutError& e) {
            errors.push_back(ShowPathUtf8(it->first) + ": " + e.Message());
        }
    }
    // The files: replaced ones back from aside, new ones removed with their temporaries.
    std::vector<FilePath> written = run.Begun;
    for (const auto& [name, mark] : run.Done)
        addOnce(written, name);
    for (const auto& name : run.Aside)
        addOnce(written, name);
    std::vector<std::string> folders;
    if (run.UnpackSince != 0)
        removeUnpacked(root, run, written, folders);
    for (const auto& name : written) {
        const std::string relative = name.Bytes();
        if (!staysInside(root, relative))
            continue;
        removeTemporaries(root, relative);
        const std::string path = root + "/" + relative;
        if (std::find(run.Aside.begin(), run.Aside.end(), name) != run.Aside.end()) {
            if (::rename((aside + "/" + relative).c_str(), path.c_str()) != 0)
                failed(path);
        } else if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            failed(path);
        }
    }
    removeTree(aside);
    bool targetMade = false;
    for (const auto& folder : run.Folders) {
        if (folder == FilePath("."))
            targetMade = true;
        else if (staysInside(root, folder.Bytes()))
            folders.push_back(folder.Bytes());
    }
    deepestFirst(folders);
    for (const auto& folder : folders)
        ::rmdir((root + "/" + folder).c_str());
    // The record as it was; none where nothing had been installed.
    const std::string record = root + "/" + ManifestName;
    if (manifest.Files.empty() && manifest.Entries.empty() && manifest.Groups.empty()) {
        if (::unlink(record.c_str()) != 0 && errno != ENOENT)
            failed(record);
        if (targetMade && !keepTarget)
            ::rmdir(root.c_str());
        return errors;
    }
    try {
        WriteManifest(target, manifest);
    } catch (const EInOutError& e) {
        errors.push_back(ShowPathUtf8(FilePath(record)) + ": " + e.Message());
    }
    return errors;
}

bool UndoUnfinishedRun(const FilePath& target, bool* targetMade) {
    TSetupManifest manifest;
    try {
        manifest = ReadManifest(target);
    } catch (const EInOutError&) {
        return false;
    }
    if (!manifest.Running)
        return false;
    if (targetMade)
        *targetMade = std::find(manifest.Run.Folders.begin(), manifest.Run.Folders.end(),
                                FilePath(".")) != manifest.Run.Folders.end();
    UndoRun(target, manifest, targetMade != nullptr);
    return true;
}

TUninstallResult Uninstall(const FilePath& target, bool removeData) {
    TUninstallResult result;
    const std::string root = target.Bytes();
    if (!exists(root + "/" + ManifestName)) {
        result.Errors.push_back(ShowPathUtf8(target + "/" + ManifestName) + ": " +
                                std::strerror(ENOENT));
        return result;
    }
    // Not while another setup runs there.
    const TTargetLock lock(target);
    if (!lock.Taken() && lock.Error() == EWOULDBLOCK) {
        result.Busy = true;
        result.Errors.push_back(ShowPathUtf8(target) + ": " + std::strerror(EWOULDBLOCK));
        return result;
    }
    TSetupManifest manifest = ReadManifest(target);
    result.Ignored = manifest.Ignored;
    // An installation for every user, uninstalled without root: nothing goes, or the menu
    // entries would be gone while the files stay.
    result.Errors = notRemovable(root, manifest);
    if (!result.Errors.empty()) {
        result.NeedsRoot = true;
        return result;
    }
    if (manifest.Running) {
        for (const auto& error : UndoRun(target, manifest))
            result.Errors.push_back(error);
        if (!exists(root + "/" + ManifestName))
            return result;
    }
    // Nothing of the folder installed from is ever removed.
    const std::string source = manifest.Source.empty() ? "" : resolved(manifest.Source.Bytes());
    if (within(resolved(root), source)) {
        result.Errors.push_back(ShowPathUtf8(target) + ": " + std::strerror(EPERM));
        return result;
    }
    RemoveLeftovers(target, manifest);
    RemoveEntries(manifest, result);
    std::vector<std::string> folders;
    for (const auto& file : manifest.Files) {
        const std::string relative = file.Bytes();
        if (!staysInside(root, relative))
            continue;
        const std::string path = root + "/" + relative;
        if (IsDataFileName(file) && !removeData) {
            if (exists(path))
                result.Kept.push_back(target + "/" + relative);
            continue;
        }
        if (!exists(path))
            continue;
        if (within(resolved(path), source))
            continue;
        // A file changed since setup wrote it is the user's now; the data file goes all the
        // same when the user asked for it (its content is the user's by use).
        const auto mark = manifest.Marks.find(file);
        if (IsDataFileName(file)) {
            if (::unlink(path.c_str()) == 0) {
                result.Removed.push_back(FilePath(path));
            } else {
                result.DataNotRemoved = true;
                result.Errors.push_back(ShowPathUtf8(FilePath(path)) + ": " + std::strerror(errno));
            }
            continue;
        }
        if (mark != manifest.Marks.end()) {
            bool same = false;
            try {
                same = MarkOfFile(FilePath(path)) == mark->second;
            } catch (const EInOutError&) {
            }
            if (!same) {
                result.Changed.push_back(FilePath(path));
                continue;
            }
        }
        removeFile(path, result);
        for (std::string folder = folderOf(relative); folder != "."; folder = folderOf(folder))
            folders.push_back(folder);
    }
    for (const auto& folder : manifest.Folders)
        if (folder != FilePath(".") && staysInside(root, folder.Bytes()))
            folders.push_back(folder.Bytes());
    // The notes that still name this target as the last installation (the record says where,
    // also in the folders for every user).
    for (const auto& note : manifest.Notes) {
        const std::string path = note.Bytes();
        if (!endsWith(path, ".target") || path.find("/vornaxel/setup-") == std::string::npos)
            continue;
        try {
            if (FilePath(ReadWholeFile(note)) != target)
                continue;
        } catch (const EInOutError&) {
            continue;
        }
        removeFile(path, result);
        if (::rmdir(folderOf(path).c_str()) == 0)
            result.Removed.push_back(FilePath(folderOf(path)));
    }
    removeFile(root + "/" + ManifestName, result);
    removeTree(root + "/" + AsideFolder);
    // Deepest folders first; a folder that still holds anything stays.
    deepestFirst(folders);
    folders.push_back("");
    for (const auto& folder : folders) {
        const std::string path = folder.empty() ? root : root + "/" + folder;
        if (::rmdir(path.c_str()) == 0)
            result.Removed.push_back(FilePath(path));
    }
    return result;
}
