#include "SetupManifest.h"

#include "SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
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

void TSetupManifest::AddFile(const FilePath& relative) {
    addOnce(Files, relative);
}
void TSetupManifest::AddEntry(const FilePath& path) {
    addOnce(Entries, path);
}
void TSetupManifest::AddGroup(const FilePath& path) {
    addOnce(Groups, path);
}

std::string ManifestText(const TSetupManifest& manifest) {
    std::string text = "# setup: what this installation wrote; setup --uninstall removes it\n";
    for (const auto& [kind, list] :
         {std::pair{"file", &manifest.Files}, std::pair{"entry", &manifest.Entries},
          std::pair{"group", &manifest.Groups}})
        for (const auto& path : *list)
            text += std::string(kind) + "\t" + escape(path.Bytes()) + "\n";
    return text;
}

TSetupManifest ParseManifest(const std::string& text) {
    TSetupManifest manifest;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const std::string kind = line.substr(0, tab);
        const FilePath path(unescape(line.substr(tab + 1)));
        if (kind == "file")
            manifest.AddFile(path);
        else if (kind == "entry")
            manifest.AddEntry(path);
        else if (kind == "group")
            manifest.AddGroup(path);
    }
    return manifest;
}

TSetupManifest ReadManifest(const FilePath& target) {
    const FilePath path = target + "/" + ManifestName;
    if (FileStateOf(path) == TFileState::Missing)
        return {};
    return ParseManifest(ReadWholeFile(path));
}

void WriteManifest(const FilePath& target, const TSetupManifest& manifest) {
    WriteWholeFile(target + "/" + ManifestName, ManifestText(manifest));
}

bool IsDataFileName(const FilePath& relative) {
    std::string name = relative.Bytes();
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name == "TERMINE.QLM";
}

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

TUninstallResult Uninstall(const FilePath& target, bool removeData) {
    TUninstallResult result;
    const std::string root = target.Bytes();
    if (!exists(root + "/" + ManifestName)) {
        result.Errors.push_back(ShowPathUtf8(target + "/" + ManifestName) + ": " +
                                std::strerror(ENOENT));
        return result;
    }
    const TSetupManifest manifest = ReadManifest(target);
    RemoveEntries(manifest, result);
    std::vector<std::string> folders;
    for (const auto& file : manifest.Files) {
        const std::string relative = file.Bytes();
        if (!staysInside(root, relative))
            continue;
        if (IsDataFileName(file) && !removeData) {
            if (exists(root + "/" + relative))
                result.Kept.push_back(target + "/" + relative);
            continue;
        }
        removeFile(root + "/" + relative, result);
        for (std::string folder = folderOf(relative); folder != "."; folder = folderOf(folder))
            folders.push_back(folder);
    }
    removeFile(root + "/" + ManifestName, result);
    // Deepest folders first; a folder that still holds anything stays.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    folders.push_back("");
    for (const auto& folder : folders) {
        const std::string path = folder.empty() ? root : root + "/" + folder;
        if (::rmdir(path.c_str()) == 0)
            result.Removed.push_back(FilePath(path));
    }
    return result;
}
