// The places setup writes, as the one gate for every name read back from a record: inside the
// target plain relative names, outside only setup's own menu, autostart and note files. Also the
// lock of a target and the clean-up of temporary files killed runs left.
#include "SetupManifest.h"

#include "SudoOwner.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<std::vector<FilePath>>& fixedRoots() {
    static std::optional<std::vector<FilePath>> roots;
    return roots;
}

bool startsWith(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string absoluteEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string resolved(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string out = real;
    std::free(real);
    return out;
}

// The person the run is for: under sudo the invoking user, else whoever runs it.
uid_t personUid() {
    const TSudoOwner& owner = SudoOwner();
    return owner.Uid >= 0 && !owner.Home.empty() ? static_cast<uid_t>(owner.Uid) : ::geteuid();
}

// The folders below a root and the names setup writes into each.
struct TPlaceKind {
    const char* Folder;
    bool (*Fits)(const std::string& name);
};

bool isMenuEntry(const std::string& name) {
    return startsWith(name, "vornaxel-") && endsWith(name, ".desktop");
}
bool isGroupDirectory(const std::string& name) {
    return startsWith(name, "vornaxel-") && endsWith(name, ".directory");
}
bool isGroupMenu(const std::string& name) {
    return startsWith(name, "vornaxel-") && endsWith(name, ".menu");
}
bool isNote(const std::string& name) {
    return startsWith(name, "setup-") && endsWith(name, ".target");
}

const TPlaceKind kPlaceKinds[] = {
    {"applications", isMenuEntry},
    {"autostart", isMenuEntry},
    {"desktop-directories", isGroupDirectory},
    {"menus/applications-merged", isGroupMenu},
    {"vornaxel", isNote},
};

// Plain parts only: no empty, "." or ".." part.
bool plainParts(const std::string& path, std::size_t from) {
    std::size_t start = from;
    for (;;) {
        const auto slash = path.find('/', start);
        const std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// The folder of a root where setup writes name (resolved; empty when none or not there).
std::vector<std::string> foldersFor(const std::string& name) {
    std::vector<std::string> folders;
    for (const FilePath& root : OutsideRoots()) {
        const std::string real = resolved(root.Bytes());
        if (real.empty())
            continue;
        for (const auto& kind : kPlaceKinds)
            if (kind.Fits(name))
                folders.push_back(real + "/" + kind.Folder);
    }
    return folders;
}

// A temporary file of setup's safe writes beside name: ".NAME.xxxxxxxx.tmp".
bool isSafeWriteTemp(const std::string& file, const std::string& name) {
    const std::string head = "." + name + ".";
    if (!startsWith(file, head) || !endsWith(file, ".tmp") || file.size() != head.size() + 12)
        return false;
    return std::all_of(file.begin() + static_cast<long>(head.size()), file.end() - 4,
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

bool isPlainFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::vector<FilePath> OutsideRoots() {
    if (fixedRoots())
        return *fixedRoots();
    std::vector<FilePath> roots;
    const TSudoOwner& owner = SudoOwner();
    if (!owner.Home.empty()) {
        roots.push_back(FilePath(owner.Home + "/.local/share"));
        roots.push_back(FilePath(owner.Home + "/.config"));
    } else {
        const std::string home = absoluteEnvironment("HOME");
        std::string data = absoluteEnvironment("XDG_DATA_HOME");
        std::string config = absoluteEnvironment("XDG_CONFIG_HOME");
        if (data.empty() && !home.empty())
            data = home + "/.local/share";
        if (config.empty() && !home.empty())
            config = home + "/.config";
        for (const auto& folder : {data, config})
            if (!folder.empty())
                roots.push_back(FilePath(folder));
    }
    roots.push_back(FilePath("/usr/local/share"));
    roots.push_back(FilePath("/etc/xdg"));
    return roots;
}

void SetOutsideRoots(std::vector<FilePath> roots) {
    if (roots.empty())
        fixedRoots().reset();
    else
        fixedRoots() = std::move(roots);
}

bool IsOutsidePlace(const FilePath& path) {
    const std::string& bytes = path.Bytes();
    if (bytes.size() < 2 || bytes.front() != '/' || !plainParts(bytes, 1))
        return false;
    const auto slash = bytes.find_last_of('/');
    const std::string name = bytes.substr(slash + 1);
    // The folder as the file system reaches it: a link on the way that leads elsewhere is not
    // followed out of the places.
    const std::string folder = resolved(bytes.substr(0, slash));
    if (folder.empty())
        return false;
    const auto folders = foldersFor(name);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        return false;
    // Under sudo a folder of someone else (a link into another home) is not the person's.
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_uid == 0 || st.st_uid == personUid());
}

bool IsInsideName(const FilePath& relative, bool folder) {
    const std::string& bytes = relative.Bytes();
    if (folder && bytes == ".")
        return true;
    if (bytes.empty() || bytes.front() == '/' || !plainParts(bytes, 0))
        return false;
    // The record and the aside folder are setup's own, never a product file.
    const std::string first = bytes.substr(0, bytes.find('/'));
    return first != ManifestName && first != AsideFolder;
}

void CheckManifestNames(TSetupManifest& manifest, bool trustOutside) {
    auto& ignored = manifest.Ignored;
    const auto inside = [&](std::vector<FilePath>& list, const char* kind, bool folder) {
        std::erase_if(list, [&](const FilePath& name) {
            if (IsInsideName(name, folder))
                return false;
            ignored.push_back(std::string(kind) + " " + ShowPathUtf8(name));
            return true;
        });
    };
    const auto outside = [&](std::vector<FilePath>& list, const char* kind) {
        std::erase_if(list, [&](const FilePath& name) {
            if (trustOutside && IsOutsidePlace(name))
                return false;
            ignored.push_back(std::string(kind) + " " + ShowPathUtf8(name));
            return true;
        });
    };
    const auto insideMap = [&](std::map<FilePath, TFileMark>& map, const char* kind) {
        for (auto it = map.begin(); it != map.end();) {
            if (IsInsideName(it->first)) {
                ++it;
                continue;
            }
            ignored.push_back(std::string(kind) + " " + ShowPathUtf8(it->first));
            it = map.erase(it);
        }
    };
    inside(manifest.Files, "file", false);
    insideMap(manifest.Marks, "file");
    inside(manifest.Folders, "folder", true);
    outside(manifest.Entries, "entry");
    outside(manifest.Groups, "group");
    outside(manifest.Notes, "note");
    TRunLog& run = manifest.Run;
    inside(run.Begun, "run-begun", false);
    inside(run.Aside, "run-aside", false);
    insideMap(run.Done, "run-done");
    inside(run.Folders, "run-folder", true);
    inside(run.UserFiles, "run-user", false);
    std::erase_if(run.Present, [](const FilePath& name) {
        std::string bytes = name.Bytes();
        if (!bytes.empty() && bytes.back() == '/')
            bytes.pop_back();
        return !IsInsideName(FilePath(bytes));
    });
    outside(run.Entries, "run-entry");
    outside(run.Groups, "run-group");
    outside(run.Notes, "run-note");
    outside(run.Pending, "run-pending");
    // A file put back after a failure: an outside place, its old content kept under a name of
    // setup's own making in the aside folder.
    std::erase_if(run.Outside, [&](const auto& kept) {
        const std::string& aside = kept.second.Bytes();
        const bool asideOk =
            aside.empty() || (startsWith(aside, "outside-") && aside.size() > 8 &&
                              std::all_of(aside.begin() + 8, aside.end(),
                                          [](char c) { return c >= '0' && c <= '9'; }));
        if (trustOutside && asideOk && IsOutsidePlace(kept.first))
            return false;
        ignored.push_back("run-outside " + ShowPathUtf8(kept.first));
        return true;
    });
}

FilePath UserFileName(const FilePath& target, const FilePath& relative) {
    const std::string base = target.Bytes() + "/" + relative.Bytes() + ".kept-by-setup";
    std::string name = base;
    struct stat st {};
    for (int n = 2; ::lstat(name.c_str(), &st) == 0; ++n)
        name = base + "-" + std::to_string(n);
    return FilePath(name);
}

std::vector<FilePath> RemoveLeftovers(const FilePath& target, const TSetupManifest& record) {
    std::vector<FilePath> removed;
    const auto removeIf = [&](const std::string& folder, const auto& isLeftover) {
        for (const auto& file : namesIn(folder)) {
            const std::string path = folder + "/" + file;
            if (isLeftover(file) && isPlainFile(path) && ::unlink(path.c_str()) == 0)
                removed.push_back(FilePath(path));
        }
    };
    // In the target: the record's and the product files' temporary files.
    std::set<std::string> names{ManifestName};
    for (const auto& file : record.Files)
        if (file.Bytes().find('/') == std::string::npos)
            names.insert(file.Bytes());
    removeIf(target.Bytes(), [&](const std::string& file) {
        if (file.size() <= 14)
            return false;
        const std::string name = file.substr(1, file.size() - 14);
        return names.count(name) && isSafeWriteTemp(file, name);
    });
    // Outside: temporary files of setup's menu, autostart and note files.
    for (const FilePath& root : OutsideRoots()) {
        const std::string real = resolved(root.Bytes());
        if (real.empty())
            continue;
        for (const auto& kind : kPlaceKinds) {
            const std::string folder = real + "/" + kind.Folder;
            removeIf(folder, [&](const std::string& file) {
                // ".NAME.xxxxxxxx.tmp" of the safe writes, "NAME.XXXXXX" of earlier menu writes.
                if (file.size() > 13 && file.front() == '.' && endsWith(file, ".tmp")) {
                    const std::string name = file.substr(1, file.size() - 14);
                    return kind.Fits(name) && isSafeWriteTemp(file, name);
                }
                return file.size() > 7 && file[file.size() - 7] == '.' &&
                       kind.Fits(file.substr(0, file.size() - 7)) &&
                       IsOutsidePlace(FilePath(folder + "/" + file.substr(0, file.size() - 7)));
            });
        }
    }
    return removed;
}

TTargetLock::TTargetLock(const FilePath& target) {
    fd_ = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    // A setup that is just ending (or the guard of its unpacking program, which holds the lock
    // until that program's group is gone) is waited for a moment.
    for (int tries = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; ++tries) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK && tries < 40) {
            ::usleep(50000);
            continue;
        }
        // A file system without locks: the run goes on as before.
        if (errno == ENOLCK || errno == EOPNOTSUPP)
            return;
        error_ = errno;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

TTargetLock::~TTargetLock() {
    if (fd_ >= 0)
        ::close(fd_);
}
