#pragma once
// The record of an installation, kept in its target folder: every file the installation put
// there and every menu or autostart file it wrote, so that an uninstall removes exactly those.
#include "FilePath.h"

#include <string>
#include <vector>

// The record's name in the target folder.
inline const std::string ManifestName = "setup.manifest";

struct TSetupManifest {
    std::vector<FilePath> Files;   // names relative to the target folder
    std::vector<FilePath> Entries; // menu items and autostart entries (absolute paths)
    std::vector<FilePath> Groups;  // group files (absolute paths); removed when the group is empty

    // Adds a name once.
    void AddFile(const FilePath& relative);
    void AddEntry(const FilePath& path);
    void AddGroup(const FilePath& path);
};

// The manifest as text: one "kind<TAB>name" line per name, "\\", tab and line feed escaped.
std::string ManifestText(const TSetupManifest& manifest);
// Reads a manifest text; lines of unknown kinds are skipped.
TSetupManifest ParseManifest(const std::string& text);

// The manifest of a target folder; an empty one when there is none. Throws EFileError when it
// exists but cannot be read.
TSetupManifest ReadManifest(const FilePath& target);
// Writes the manifest into the target folder (a failed write keeps the old one); EFileError.
void WriteManifest(const FilePath& target, const TSetupManifest& manifest);

// The appointment data file, which an uninstall keeps unless told otherwise.
bool IsDataFileName(const FilePath& relative);

struct TUninstallResult {
    std::vector<FilePath> Removed;   // every file and folder removed
    std::vector<FilePath> Kept;      // the data file(s) kept
    std::vector<std::string> Errors; // names that could not be removed, with the reason (UTF-8)
};

// Removes the menu and autostart entries the manifest lists, and its group files when no entry
// of the group is left (an entry of the group is an item file whose name begins with the group
// file's stem and "-").
void RemoveEntries(const TSetupManifest& manifest, TUninstallResult& result);

// Removes what the manifest of target lists: entries, groups left empty, the files (the data
// file only with removeData), folders that became empty, the manifest itself and the target
// when it is empty. A target without a manifest is left alone (an error).
TUninstallResult Uninstall(const FilePath& target, bool removeData);
