#include "SetupManifest.h"

#include "SafeFile.h"
#include "Sha256.h"
#include "SudoOwner.h"
#include "SysUtils.h"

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

void addOnce(std::vector<FilePath>& list, const FilePath& path) {
    if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
}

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

void TSetupManifest::AddFile(const FilePath& relative, const TFileMark& mark) {
    AddFile(relative);
    Marks[relative] = mark;
}

namespace {

std::string line(std::initializer_list<std::string> fields) {
    return ManifestLine(fields);
}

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

TFileMark markOf(const std::vector<std::string>& fields, std::size_t at) {
    TFileMark mark;
    if (fields.size() > at + 1) {
        mark.Size = std::strtoull(fields[at].c_str(), nullptr, 10);
        mark.Hash = fields[at + 1];
    }
    return mark;
}

} // namespace

std::string ManifestLine(std::initializer_list<std::string> fields) {
    std::string text;
    bool first = true;
    for (const auto& field : fields) {
        text += (first ? "" : "\t") + escape(field);
        first = false;
    }
    return text + "\n";
}

std::string ManifestText(const TSetupManifest& manifest) {
    std::string text = "# setup: what this installation wrote; setup --uninstall removes it\n";
    if (!manifest.Source.empty())
        text += line({"source", manifest.Source.Bytes()});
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
    if (!manifest.Running)
        return text;
    // The run in progress, in the order its steps happened.
    const TRunLog& run = manifest.Run;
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
    for (const auto& [path, aside] : run.Outside)
        text += line({"run-outside", path.Bytes(), aside.Bytes()});
    for (const auto& path : run.Entries)
        text += line({"run-entry", path.Bytes()});
    for (const auto& path : run.Groups)
        text += line({"run-group", path.Bytes()});
    for (const auto& path : run.Notes)
        text += line({"run-note", path.Bytes()});
    for (const auto& path : run.Pending)
        text += line({"run-pending", path.Bytes()});
    for (const auto& path : run.UserFiles)
        text += line({"run-user", path.Bytes()});
    if (run.UnpackSince != 0) {
        text += line({"run-unpack", std::to_string(run.UnpackSince)});
        for (const auto& path : run.Present)
            text += line({"run-present", path.Bytes()});
        if (run.UnpackEnd != 0)
            text += line({"run-unpack-end", std::to_string(run.UnpackEnd)});
    }
    return text;
}

TSetupManifest ParseManifest(const std::string& text) {
    TSetupManifest manifest;
    // Names seen, so that a long record is read in one pass.
    std::set<FilePath> files, begun;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos)
            break; // a line cut short by a kill or a full disk
        const std::string raw = text.substr(start, end - start);
        start = end + 1;
        if (raw.find('\t') == std::string::npos)
            continue;
        const std::vector<std::string> fields = fieldsOf(raw);
        const std::string& kind = fields[0];
        const FilePath path(fields[1]);
        TRunLog& run = manifest.Run;
        if (kind == "file") {
            if (!path.empty() && files.insert(path).second)
                manifest.Files.push_back(path);
            if (!path.empty())
                manifest.Marks[path] = markOf(fields, 2);
        } else if (kind == "entry")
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
        else if (kind == "run-begun") {
            if (!path.empty() && begun.insert(path).second)
                run.Begun.push_back(path);
        } else if (kind == "run-done")
            run.Done[path] = markOf(fields, 2);
        else if (kind == "run-outside")
            run.Outside.emplace_back(path, FilePath(fields.size() > 2 ? fields[2] : ""));
        else if (kind == "run-entry")
            addOnce(run.Entries, path);
        else if (kind == "run-group")
            addOnce(run.Groups, path);
        else if (kind == "run-unpack" && fields[1] == "0") {
            // The unpacking program has ended and what it made is journaled.
            run.UnpackSince = 0;
            run.UnpackEnd = 0;
            run.Present.clear();
        } else if (kind == "run-unpack")
            run.UnpackSince =
                std::max<std::int64_t>(1, std::strtoll(fields[1].c_str(), nullptr, 10));
        else if (kind == "run-unpack-end")
            run.UnpackEnd = std::max<std::int64_t>(0, std::strtoll(fields[1].c_str(), nullptr, 10));
        else if (kind == "run-present")
            run.Present.push_back(path);
        else if (kind == "run-pending")
            addOnce(run.Pending, path);
        else if (kind == "run-user")
            addOnce(run.UserFiles, path);
    }
    // A file without a mark of its own (older records) is checked by nothing.
    for (auto it = manifest.Marks.begin(); it != manifest.Marks.end();)
        it = it->second.Hash.empty() ? manifest.Marks.erase(it) : std::next(it);
    return manifest;
}

TFileMark MarkOfFile(const FilePath& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EFileError(SysErrorMessage(errno), errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EFileError(SysErrorMessage(ENODEV), ENODEV);
    }
    TSha256 hash;
    std::vector<char> buffer(1 << 16);
    std::uint64_t size = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw EFileError(SysErrorMessage(error), error);
        }
        if (n == 0)
            break;
        hash.Add(buffer.data(), static_cast<std::size_t>(n));
        size += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    return {size, hash.Hex()};
}

TSetupManifest ReadManifest(const FilePath& target) {
    const FilePath path = target + "/" + ManifestName;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        return {};
    // Read through no link, and only a plain file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        throw EFileError(SysErrorMessage(errno), errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EFileError(SysErrorMessage(ENODEV), ENODEV);
    }
    std::string text;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw EFileError(SysErrorMessage(error), error);
        }
        if (n == 0)
            break;
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    TSetupManifest manifest = ParseManifest(text);
    // A record someone else wrote (neither this user, root nor the person setup runs for)
    // names nothing outside the target that setup would touch.
    const uid_t owner = st.st_uid;
    CheckManifestNames(manifest,
                       owner == ::geteuid() || owner == 0 ||
                           (SudoOwner().Uid >= 0 && static_cast<int>(owner) == SudoOwner().Uid));
    return manifest;
}

void WriteManifest(const FilePath& target, const TSetupManifest& manifest, bool sync) {
    TReplacement file(target + "/" + ManifestName, TLinkRule::Replace);
    file.SetSync(sync);
    file.Write(ManifestText(manifest));
    file.Commit();
}

void ListTarget(const std::string& root, const std::string& relative, std::set<std::string>& files,
                std::set<std::string>& folders) {
    DIR* dir = ::opendir((relative.empty() ? root : root + "/" + relative).c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const auto& name : names) {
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
