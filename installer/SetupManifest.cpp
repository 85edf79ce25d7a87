/*
 * Keeps an installation's record as lines of tab-separated fields in the target folder, and
 * removes or rolls back what the record lists. ManifestText and ParseManifest convert between the
 * text and TSetupManifest; ReadManifest and WriteManifest move it from and to disk. While a run is
 * going on, the record also carries its journal, which UndoRun takes out of the manifest, reverts,
 * and then saves or deletes the record. Uninstall first tests permissions, then undoes an
 * unfinished run, and only then removes entries, files, notes, the record and emptied folders, in
 * that order.
 */
#include "SetupManifest.h"

#include "SafeFile.h"
#include "SysUtils.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the list a set that keeps insertion order, so the text is written in the order things were
// added. Empty paths are dropped silently.
void addOnce(std::vector<FilePath>& list, const FilePath& path) {
    if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
}

// Leaves tab and newline free to act as separators. The backslash must be doubled too, or a name
// holding a real backslash followed by n would come back as a line break.
std::string escape(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out.push_back(c);
    }
    return out;
}

// Reverses escape. A backslash at the very end stays as it is, and one before any character other
// than n or t yields that character, which also turns a doubled backslash into a single one.
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char c = text[++i];
        out.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c);
    }
    return out;
}

// "a/b/c" gives "a/b" and a bare "c" gives "."; Uninstall relies on that "." to end its climb
// through parent folders.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Without a slash, npos + 1 wraps to 0 and the whole path is the name. Only the last extension is
// cut, so "x/vornaxel-a.menu" and "y/vornaxel-a.directory" share the stem "vornaxel-a".
std::string stemOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// lstat looks at the name itself, so a link whose destination is gone still counts as existing and
// can be removed.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool endsWith(const std::string& text, const std::string& tail) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Only files the group service writes are removed as entries: the record lies in a folder
// others may write, and must not make an uninstall remove anything else.
bool isServiceFile(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // The path must be absolute. A final ".." needs no test of its own, since the last part has to
    // begin with the fixed prefix.
    return !path.empty() && path.front() == '/' && path.find("/../") == std::string::npos &&
           name.rfind("vornaxel-", 0) == 0 &&
           (endsWith(name, ".desktop") || endsWith(name, ".directory") || endsWith(name, ".menu"));
}

// A name inside the target: relative, no way up, and no folder on the way that is a link (which
// could lead out of the target).
bool staysInside(const std::string& root, const std::string& relative) {
    // Purely textual tests, done before the disk is touched: "..", "../x", "a/../b" and "a/.." are
    // all refused.
    if (relative.empty() || relative.front() == '/' || relative == ".." ||
        relative.rfind("../", 0) == 0 || relative.find("/../") != std::string::npos ||
        endsWith(relative, "/.."))
        return false;
    // For "a/b/c" this examines root/a and root/a/b but not c itself, so the last part may be a
    // link; unlink then removes the link and not what it points to. A missing parent folder also
    // gives false.
    for (auto slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1)) {
        struct stat st {};
        if (::lstat((root + "/" + relative.substr(0, slash)).c_str(), &st) != 0 ||
            !S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

// A file that is already gone is neither an error nor reported as removed, so a repeated uninstall
// passes over it.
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
    // For a .directory file this is first <data>/desktop-directories; the second folderOf below
    // goes up to <data>.
    std::string data = folderOf(groupFile);
    if (groupFile.size() > 5 && groupFile.compare(groupFile.size() - 5, 5, ".menu") == 0)
        return false; // judged through the .directory file, which lies beside the items
    data = folderOf(data);
    // An applications folder that cannot be opened counts as holding no items, which lets the
    // group be removed.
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

void TSetupManifest::AddFile(const FilePath& relative) {
    addOnce(Files, relative);
}
void TSetupManifest::AddEntry(const FilePath& path) {
    addOnce(Entries, path);
}
void TSetupManifest::AddGroup(const FilePath& path) {
    addOnce(Groups, path);
}

// The mark is replaced even when the name is already listed, so the latest write of a file decides
// what Uninstall compares with.
void TSetupManifest::AddFile(const FilePath& relative, const TFileMark& mark) {
    AddFile(relative);
    Marks[relative] = mark;
}

namespace {

// The tab is left out while the text is still empty, so the first field must not be empty; callers
// pass a literal kind there.
std::string line(std::initializer_list<std::string> fields) {
    std::string text;
    for (const auto& field : fields)
        text += (text.empty() ? "" : "\t") + escape(field);
    return text + "\n";
}

// Splits before unescaping, so an escaped tab inside a name does not separate fields. There is at
// least one field, and empty ones are kept: a trailing tab yields a last field of "". When no tab
// is left, the oversized length is clipped by substr.
std::vector<std::string> fieldsOf(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = text.find('\t', start);
        fields.push_back(unescape(text.substr(start, tab - start)));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

std::string markText(const TFileMark& mark) {
    return std::to_string(mark.Size);
}

// Needs both the size at index at and the hash after it; with fewer fields the mark stays at its
// defaults. An empty hash is what the callers treat as "no mark".
TFileMark markOf(const std::vector<std::string>& fields, std::size_t at) {
    TFileMark mark;
    if (fields.size() > at + 1) {
        mark.Size = std::strtoull(fields[at].c_str(), nullptr, 10);
        mark.Hash = fields[at + 1];
    }
    return mark;
}

} // namespace

std::string ManifestText(const TSetupManifest& manifest) {
    // This heading holds no tab, which is why ParseManifest skips it.
    std::string text = "# setup: what this installation wrote; setup --uninstall removes it\n";
    if (!manifest.Source.empty())
        text += line({"source", manifest.Source.Bytes()});
    // The mark's size and hash become fields 2 and 3, where markOf(fields, 2) looks for them. A
    // file without a hash is written by name alone.
    for (const auto& path : manifest.Files) {
        const auto mark = manifest.Marks.find(path);
        text += mark == manifest.Marks.end() || mark->second.Hash.empty()
                    ? line({"file", path.Bytes()})
                    : line({"file", path.Bytes(), markText(mark->second), mark->second.Hash});
    }
    for (const auto& [kind, list] :
         {std::pair{"entry", &manifest.Entries}, std::pair{"group", &manifest.Groups},
          std::pair{"folder", &manifest.Folders}, std::pair{"note", &manifest.Notes}})
        for (const auto& path : *list)
            text += line({kind, path.Bytes()});
    // Journal data in Run is left out of the text unless Running is set.
    if (!manifest.Running)
        return text;
    // The run in progress, in the order its steps happened.
    const TRunLog& run = manifest.Run;
    // The tab and a second field are required, because ParseManifest ignores lines without a tab.
    // The word after it is not evaluated.
    text += "run\tbegun\n";
    if (!run.Source.empty())
        text += line({"run-source", run.Source.Bytes()});
    for (const auto& path : run.Folders)
        text += line({"run-folder", path.Bytes()});
    for (const auto& path : run.Aside)
        text += line({"run-aside", path.Bytes()});
    for (const auto& path : run.Begun)
        text += line({"run-begun", path.Bytes()});
    for (const auto& [path, mark] : run.Done)
        text += line({"run-done", path.Bytes(), markText(mark), mark.Hash});
    // An empty aside name still leaves a third, empty field; UndoRun takes that to mean there is
    // no old content to put back.
    for (const auto& [path, aside] : run.Outside)
        text += line({"run-outside", path.Bytes(), aside.Bytes()});
    for (const auto& path : run.Entries)
        text += line({"run-entry", path.Bytes()});
    for (const auto& path : run.Groups)
        text += line({"run-group", path.Bytes()});
    for (const auto& path : run.Notes)
        text += line({"run-note", path.Bytes()});
    // Zero means that no unpacking step was begun. The names in Present matter only together with
    // the start time, so they are written only with it.
    if (run.UnpackSince != 0) {
        text += line({"run-unpack", std::to_string(run.UnpackSince)});
        for (const auto& path : run.Present)
            text += line({"run-present", path.Bytes()});
    }
    return text;
}

// Reads leniently: lines of an unknown kind are passed over, and repeated names in most lists
// collapse to one. An unpack time is raised to at least 1, so a damaged number cannot turn into 0,
// which would say that no unpacking was going on.
TSetupManifest ParseManifest(const std::string& text) {
    TSetupManifest manifest;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        // A last line without a line break is still read; start then lies past the end of the text
        // and stops the loop.
        if (end == std::string::npos)
            end = text.size();
        const std::string raw = text.substr(start, end - start);
        start = end + 1;
        // Guarantees that fieldsOf returns two fields or more, so fields[1] below exists.
        if (raw.find('\t') == std::string::npos)
            continue;
        const std::vector<std::string> fields = fieldsOf(raw);
        const std::string& kind = fields[0];
        const FilePath path(fields[1]);
        TRunLog& run = manifest.Run;
        // Goes through the marked overload even when the line has no mark; the empty marks this
        // leaves are erased after the loop.
        if (kind == "file")
            manifest.AddFile(path, markOf(fields, 2));
        else if (kind == "entry")
            manifest.AddEntry(path);
        else if (kind == "group")
            manifest.AddGroup(path);
        else if (kind == "folder")
            addOnce(manifest.Folders, path);
        else if (kind == "note")
            addOnce(manifest.Notes, path);
        else if (kind == "run-note")
            addOnce(run.Notes, path);
        else if (kind == "run-source")
            run.Source = path;
        else if (kind == "source")
            manifest.Source = path;
        else if (kind == "run")
            manifest.Running = true;
        else if (kind == "run-folder")
            addOnce(run.Folders, path);
        else if (kind == "run-aside")
            addOnce(run.Aside, path);
        else if (kind == "run-begun")
            addOnce(run.Begun, path);
        else if (kind == "run-done")
            run.Done[path] = markOf(fields, 2);
        else if (kind == "run-outside")
            run.Outside.emplace_back(path, FilePath(fields.size() > 2 ? fields[2] : ""));
        else if (kind == "run-entry")
            addOnce(run.Entries, path);
        else if (kind == "run-group")
            addOnce(run.Groups, path);
        else if (kind == "run-unpack")
            run.UnpackSince =
                std::max<std::int64_t>(1, std::strtoll(fields[1].c_str(), nullptr, 10));
        else if (kind == "run-present")
            run.Present.push_back(path);
    }
    // A file without a mark of its own (older records) is checked by nothing.
    for (auto it = manifest.Marks.begin(); it != manifest.Marks.end();)
        it = it->second.Hash.empty() ? manifest.Marks.erase(it) : std::next(it);
    return manifest;
}

// Computes size and SHA-256 in one pass, holding one block in memory whatever the file's size.
// Failures are thrown as EFileError, with the descriptor closed beforehand.
TFileMark MarkOfFile(const FilePath& path) {
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once; the type test that
    // follows then rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EFileError(SysErrorMessage(errno), errno);
    struct stat st {};
    // Tests the opened descriptor and not the path, so the file that was examined is the one that
    // is read, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EFileError(SysErrorMessage(ENODEV), ENODEV);
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(1 << 16);
    std::uint64_t size = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            throw EFileError(SysErrorMessage(error), error);
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer.data(), n));
        // Counts the bytes that went into the hash instead of taking st_size, so size and hash
        // agree even if the file's length changes during the read.
        size += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    return {size, hash.result().toHex().toStdString()};
}

// A missing record gives an empty manifest and no error. A caller that must tell the two apart has
// to look for the file itself, as Uninstall does.
TSetupManifest ReadManifest(const FilePath& target) {
    const FilePath path = target + "/" + ManifestName;
    if (FileStateOf(path) == TFileState::Missing)
        return {};
    return ParseManifest(ReadWholeFile(path));
}

// Writes the complete record each time, so the manifest passed in must hold everything that is to
// stay known.
void WriteManifest(const FilePath& target, const TSetupManifest& manifest) {
    WriteWholeFile(target + "/" + ManifestName, ManifestText(manifest));
}

// Adds names relative to root, such as "a/b", and calls itself for subfolders. Because of lstat, a
// link to a folder is listed among the files and not entered. A folder that cannot be opened adds
// nothing below it.
void ListTarget(const std::string& root, const std::string& relative, std::set<std::string>& files,
                std::set<std::string>& folders) {
    DIR* dir = ::opendir((relative.empty() ? root : root + "/" + relative).c_str());
    if (!dir)
        return;
    // The names are collected and the folder closed before descending, so deep trees do not hold
    // one open descriptor per level.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const auto& name : names) {
        // The record and the aside folder are left out at the top level only; the same names
        // deeper down are ordinary content.
        if (name == "." || name == ".." ||
            (relative.empty() && (name == AsideFolder || name == ManifestName)))
            continue;
        const std::string path = relative.empty() ? name : relative + "/" + name;
        struct stat st {};
        if (::lstat((root + "/" + path).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            folders.insert(path);
            ListTarget(root, path, files, folders);
        } else {
            files.insert(path);
        }
    }
}

// Folds ASCII letters by hand, independent of the locale, and compares the whole relative name:
// "Termine.qlm" matches, "sub/termine.qlm" does not.
bool IsDataFileName(const FilePath& relative) {
    std::string name = relative.Bytes();
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name == "TERMINE.QLM";
}

// Entries must go before groups: groupHasItems looks at the .desktop files still on disk, and this
// installation's own items would otherwise keep their group alive.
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
        // Companions are matched by stem alone, because the .menu file lies in a different folder
        // from the .directory file.
        for (const auto& other : manifest.Groups)
            if (other != group && isServiceFile(other.Bytes()) &&
                stemOf(other.Bytes()) == stemOf(path))
                removeFile(other.Bytes(), result);
    }
}

namespace {

// The temporary files a killed copy left beside relative (".NAME.*.tmp").
void removeTemporaries(const std::string& root, const std::string& relative) {
    // For "bin/prog" this searches root/bin for names such as ".prog.x.tmp". A name without a
    // folder gives root/., which is root itself.
    const std::string folder = root + "/" + folderOf(relative);
    const std::string stem = "." + relative.substr(relative.find_last_of('/') + 1) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    // Deletion waits until the listing is finished, since changing a folder during readdir can
    // make entries appear or not unpredictably.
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

// The error_code overload reports failures without throwing, and they are ignored here; a missing
// folder is no failure either.
void removeTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// The folder as the file system resolves it ("" when it does not exist).
std::string resolved(const std::string& path) {
    // With a null buffer realpath allocates the result itself, hence the free below.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string out = real;
    std::free(real);
    return out;
}

// Expects resolved paths. The added slash keeps /opt/app2 from counting as inside /opt/app; "/"
// needs its own case because "//" would match nothing. An empty path, which resolved returns on
// failure, is inside nothing.
bool within(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty())
        return false;
    return path == folder || folder == "/" || path.rfind(folder + "/", 0) == 0;
}

// A subfolder's path is longer than its parent's, so sorting by length puts children first. The
// alphabetical tie-break brings duplicates together for unique: "a", "a/b", "a" becomes "a/b",
// "a".
void deepestFirst(std::vector<std::string>& folders) {
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
}

// The run was killed while its unpacking program ran: what that program made is not in the
// journal. Removed are the files that were not in the target just before it started, that the
// run did not journal itself, and whose status changed no earlier than its start; a file that
// existed before the step is never touched (the earlier installation's ones come back from
// aside). New folders are removed later where empty.
void removeUnpacked(const std::string& root, const TRunLog& run,
                    const std::vector<FilePath>& written, std::vector<std::string>& folders) {
    std::set<std::string> present;
    for (const auto& name : run.Present)
        present.insert(name.Bytes());
    // Names the run journaled count as present here, because UndoRun restores or removes them
    // itself.
    for (const auto& name : written)
        present.insert(name.Bytes());
    std::set<std::string> files, now;
    ListTarget(root, "", files, now);
    for (const auto& file : files) {
        struct stat st {};
        // Uses the status-change time, since an unpacking program can set the modification time to
        // an old date but not this one. It counts whole seconds, so a file changed in the very
        // second of the start is removed as well.
        if (present.count(file) || ::lstat((root + "/" + file).c_str(), &st) != 0 ||
            st.st_ctime < run.UnpackSince)
            continue;
        ::unlink((root + "/" + file).c_str());
    }
    // Present marks a folder by a trailing slash: "data/" stands for the folder data, while "data"
    // would be a file.
    for (const auto& folder : now)
        if (!present.count(folder + "/"))
            folders.push_back(folder);
}

// The names of the record this user may not remove (the folder holding each is not writable
// for it), all known before anything is removed.
std::vector<std::string> notRemovable(const std::string& root, const TSetupManifest& manifest) {
    std::vector<std::string> names;
    const auto check = [&](const std::string& path) {
        // Removing a name needs write and search permission on its folder, not on the file. Other
        // errors of access are not collected here; they surface when the removal itself is tried.
        if (exists(path) && ::access(folderOf(path).c_str(), W_OK | X_OK) != 0 &&
            (errno == EACCES || errno == EPERM))
            names.push_back(ShowPathUtf8(FilePath(path)) + ": " + std::strerror(errno));
    };
    check(root + "/" + ManifestName);
    // Names that Uninstall would skip anyway are not tested, so they cannot block it.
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

// Reverts a journaled run and returns the failures as texts; one failure does not stop the
// remaining steps. On return the manifest holds the state from before the run, without a journal.
std::vector<std::string> UndoRun(const FilePath& target, TSetupManifest& manifest) {
    std::vector<std::string> errors;
    const std::string root = target.Bytes();
    const std::string aside = root + "/" + AsideFolder;
    // The journal is detached only in memory. On disk the record stays marked as running until the
    // end of this method, so an undo that is itself killed is still recognised as unfinished.
    const TRunLog run = std::move(manifest.Run);
    manifest.Run = {};
    manifest.Running = false;
    const auto failed = [&](const std::string& path) {
        // Reads errno, so it has to be called directly after the call that failed.
        errors.push_back(ShowPathUtf8(FilePath(path)) + ": " + std::strerror(errno));
    };
    // The registration: what it wrote goes, what it replaced or removed comes back.
    for (const auto* list : {&run.Entries, &run.Groups})
        for (const auto& path : *list)
            if (isServiceFile(path.Bytes()) && ::unlink(path.c_str()) != 0 && errno != ENOENT)
                failed(path.Bytes());
    // Goes backwards so that, for a path journaled twice, the oldest saved content is written last
    // and wins.
    for (auto it = run.Outside.rbegin(); it != run.Outside.rend(); ++it) {
        if (it->second.empty()) {
            if (::unlink(it->first.c_str()) != 0 && errno != ENOENT)
                failed(it->first.Bytes());
            continue;
        }
        try {
            // Copies the content instead of renaming, which also works when the path lies on
            // another file system than the target.
            WriteWholeFile(it->first, ReadWholeFile(FilePath(aside + "/" + it->second.Bytes())));
        } catch (const EInOutError& e) {
            errors.push_back(ShowPathUtf8(it->first) + ": " + e.Message());
        }
    }
    // The files: replaced ones back from aside, new ones removed with their temporaries.
    std::vector<FilePath> written = run.Begun;
    // The three lists are merged because a kill can fall between steps: a file may have been moved
    // aside without its new copy having been begun.
    for (const auto& [name, mark] : run.Done)
        addOnce(written, name);
    for (const auto& name : run.Aside)
        addOnce(written, name);
    std::vector<std::string> folders;
    // The list of written names must be complete by now, as removeUnpacked spares what it
    // contains.
    if (run.UnpackSince != 0)
        removeUnpacked(root, run, written, folders);
    for (const auto& name : written) {
        const std::string relative = name.Bytes();
        if (!staysInside(root, relative))
            continue;
        removeTemporaries(root, relative);
        const std::string path = root + "/" + relative;
        // The rename replaces a new file of that name in one step, so no unlink is needed first.
        // For a file without an old version, ENOENT is fine: its copy may not have reached the
        // final name.
        if (std::find(run.Aside.begin(), run.Aside.end(), name) != run.Aside.end()) {
            if (::rename((aside + "/" + relative).c_str(), path.c_str()) != 0)
                failed(path);
        } else if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            failed(path);
        }
    }
    // Must follow both restoring loops, which take the old contents from this folder.
    removeTree(aside);
    bool targetMade = false;
    for (const auto& folder : run.Folders) {
        // "." stands for the target itself. It is only noted here, because the record still lies
        // in it and rmdir would fail.
        if (folder == FilePath("."))
            targetMade = true;
        else if (staysInside(root, folder.Bytes()))
            folders.push_back(folder.Bytes());
    }
    deepestFirst(folders);
    // rmdir refuses a folder that is not empty, so folders holding something else survive; its
    // result is ignored for that reason.
    for (const auto& folder : folders)
        ::rmdir((root + "/" + folder).c_str());
    // The record as it was; none where nothing had been installed.
    const std::string record = root + "/" + ManifestName;
    if (manifest.Files.empty() && manifest.Entries.empty() && manifest.Groups.empty()) {
        if (::unlink(record.c_str()) != 0 && errno != ENOENT)
            failed(record);
        // A target folder that was there before the run stays, even if it is empty now.
        if (targetMade)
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

// True means that an unfinished run was found, not that undoing it went without errors; the texts
// from UndoRun are dropped. A missing or unreadable record gives false.
bool UndoUnfinishedRun(const FilePath& target) {
    TSetupManifest manifest;
    try {
        manifest = ReadManifest(target);
    } catch (const EInOutError&) {
        return false;
    }
    if (!manifest.Running)
        return false;
    UndoRun(target, manifest);
    return true;
}

// Fills the result with what was removed, kept, changed or failed. An exception from reading the
// record is not caught and reaches the caller.
TUninstallResult Uninstall(const FilePath& target, bool removeData) {
    TUninstallResult result;
    const std::string root = target.Bytes();
    // Tested separately because ReadManifest would turn a missing record into an empty one, and
    // the call would look like a success.
    if (!exists(root + "/" + ManifestName)) {
        result.Errors.push_back(ShowPathUtf8(target + "/" + ManifestName) + ": " +
                                std::strerror(ENOENT));
        return result;
    }
    TSetupManifest manifest = ReadManifest(target);
    // An installation for every user, uninstalled without root: nothing goes, or the menu
    // entries would be gone while the files stay.
    result.Errors = notRemovable(root, manifest);
    if (!result.Errors.empty()) {
        result.NeedsRoot = true;
        return result;
    }
    if (manifest.Running) {
        // Undoing first leaves the earlier installation's state, and the steps below remove that.
        // If there was none, UndoRun has deleted the record and nothing is left to do.
        for (const auto& error : UndoRun(target, manifest))
            result.Errors.push_back(error);
        if (!exists(root + "/" + ManifestName))
            return result;
    }
    // Nothing of the folder installed from is ever removed.
    const std::string source = manifest.Source.empty() ? "" : resolved(manifest.Source.Bytes());
    // Refuses when the target is the source folder or lies within it. A source that is unset or no
    // longer exists resolves to "" and blocks nothing.
    if (within(resolved(root), source)) {
        result.Errors.push_back(ShowPathUtf8(target) + ": " + std::strerror(EPERM));
        return result;
    }
    RemoveEntries(manifest, result);
    std::vector<std::string> folders;
    for (const auto& file : manifest.Files) {
        const std::string relative = file.Bytes();
        if (!staysInside(root, relative))
            continue;
        const std::string path = root + "/" + relative;
        // The data file stays unless removeData is set, and is reported as kept only if it exists.
        // With removeData it passes through the same checks as other files.
        if (IsDataFileName(file) && !removeData) {
            if (exists(path))
                result.Kept.push_back(target + "/" + relative);
            continue;
        }
        if (!exists(path))
            continue;
        // Links are resolved, so a file in the target that is a link into the source folder is
        // left alone, as is a source folder lying within the target.
        if (within(resolved(path), source))
            continue;
        // A file changed since setup wrote it is the user's now.
        const auto mark = manifest.Marks.find(file);
        if (mark != manifest.Marks.end()) {
            // Starts as false, so a file that cannot be read counts as changed and stays. A file
            // without a mark skips this comparison and is removed.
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
        // For "a/b/c" this adds "a/b" and "a", then stops at ".". Repeats from neighbouring files
        // are dropped later by deepestFirst.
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
        // Restricts removal to names of this pattern, since note paths are absolute and
        // staysInside cannot judge them.
        if (!endsWith(path, ".target") || path.find("/vornaxel/setup-") == std::string::npos)
            continue;
        try {
            // The whole content is compared with the target, so a note that meanwhile names
            // another installation is kept.
            if (FilePath(ReadWholeFile(note)) != target)
                continue;
        } catch (const EInOutError&) {
            continue;
        }
        removeFile(path, result);
        if (::rmdir(folderOf(path).c_str()) == 0)
            result.Removed.push_back(FilePath(folderOf(path)));
    }
    // The record goes after the files it lists: if the process is killed earlier, a second
    // uninstall can pick up the rest. It must still go before the folders, or the target would not
    // be empty.
    removeFile(root + "/" + ManifestName, result);
    removeTree(root + "/" + AsideFolder);
    // Deepest folders first; a folder that still holds anything stays.
    deepestFirst(folders);
    // The empty name stands for the target itself and is added after sorting, so that it is tried
    // last.
    folders.push_back("");
    for (const auto& folder : folders) {
        const std::string path = folder.empty() ? root : root + "/" + folder;
        // Kept or changed files make this fail for their folders, which is expected and not
        // reported as an error.
        if (::rmdir(path.c_str()) == 0)
            result.Removed.push_back(FilePath(path));
    }
    return result;
}
