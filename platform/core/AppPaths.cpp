/*
 * Decides where the running program reads and writes its language files and settings.
 * ShippedDataFolder picks between the program's folder and the installed share folder, and
 * KeepsFilesBesideProgram builds on that choice. The remaining functions ask it first, and turn to
 * the user's standard folders when it says no. Nothing is cached, so each call looks at the disk
 * again.
 */
#include "AppPaths.h"

#include "SysUtils.h"

#include <QFile>
#include <QStandardPaths>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FilePath withSlash(FilePath folder) {
    if (folder.empty() || folder.Bytes().back() != '/')
        folder += "/";
    return folder;
}

FilePath programName() {
    return ChangeFileExt(ExtractFileName(ProgramFileName()), "");
}

// A language file of the program lies in the folder ("<program>.0NN").
bool holdsLanguageFiles(const FilePath& folder) {
    // For a program named "setup" the prefix is "setup.0", and "setup.031" matches with 7 + 2
    // characters; the last two may be any characters.
    const std::string prefix = programName().Bytes() + ".0";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + 2 && name.compare(0, prefix.size(), prefix) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

FilePath installedDataFolder() {
    // From /usr/bin/ this leads to /usr/share/vornaxel/.
    return AbsolutePath(ProgramFolder() + "../share/vornaxel") + "/";
}

// The user's folder of that kind for the programs.
FilePath standardFolderName(QStandardPaths::StandardLocation location) {
    const QString base = QStandardPaths::writableLocation(location);
    return FilePath(QFile::encodeName(base).toStdString()) + "/vornaxel/";
}

// The same, created as far as it is missing.
FilePath standardFolder(QStandardPaths::StandardLocation location) {
    const FilePath folder = standardFolderName(location);
    std::string path;
    // Each "/" after the first ends one parent, so /a/b/ makes /a/ and then /a/b/. The result of
    // mkdir is ignored, as folders that exist already make it fail.
    for (const char c : folder.Bytes()) {
        path.push_back(c);
        if (c == '/' && path.size() > 1)
            ::mkdir(path.c_str(), 0700);
    }
    return folder;
}

} // namespace

FilePath ProgramFolder() {
    FilePath folder = ExtractFilePath(ProgramFileName());
    if (folder.empty())
        folder = GetCurrentDir();
    return withSlash(folder);
}

FilePath ShippedDataFolder() {
    const FilePath beside = ProgramFolder();
    if (holdsLanguageFiles(beside))
        return beside;
    const FilePath installed = installedDataFolder();
    return DirectoryExists(installed) ? installed : beside;
}

bool KeepsFilesBesideProgram() {
    const FilePath beside = ProgramFolder();
    // Both conditions count: language files beside the program in a folder it may not write still
    // send its own files to the user's folders.
    return ShippedDataFolder() == beside && ::access(beside.c_str(), W_OK) == 0;
}

FilePath SettingsFile() {
    if (KeepsFilesBesideProgram())
        return ChangeFileExt(ProgramFileName(), ".ini");
    // Made by the INI writer: a run that writes no settings leaves no folder behind.
    return standardFolderName(QStandardPaths::GenericConfigLocation) + programName() + ".ini";
}

FilePath UserDataFolder() {
    if (KeepsFilesBesideProgram())
        return ShippedDataFolder();
    return standardFolder(QStandardPaths::GenericDataLocation);
}

FilePath ReadableDataFile(const FilePath& shipped) {
    if (KeepsFilesBesideProgram())
        return shipped;
    // UserDataFolder creates the folder, so even looking for a copy to read makes it.
    const FilePath own = UserDataFolder() + ExtractFileName(shipped);
    return FileExists(own) ? own : shipped;
}

FilePath WritableDataFile(const FilePath& shipped) {
    if (KeepsFilesBesideProgram())
        return shipped;
    return UserDataFolder() + ExtractFileName(shipped);
}
