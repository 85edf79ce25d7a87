#pragma once
// The record of an installation, kept in its target folder: every file the installation put
// there and every menu or autostart file it wrote, so that an uninstall removes exactly those.
#include "FilePath.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// The record's name in the target folder.
inline const std::string ManifestName = "setup.manifest";

// What setup wrote into a file: an uninstall removes it only while it still holds that.
struct TFileMark {
    std::uint64_t Size = 0;
    std::string Hash; // SHA-256 in hex; empty in records of older setups (content not checked)
    friend bool operator==(const TFileMark&, const TFileMark&) = default;
};

// A run that has not finished: what it changed so far, so that it can be undone (after a
// failure, or by the next run or an uninstall when it was killed).
struct TRunLog {
    std::vector<FilePath> Begun;        // files being written (relative); undone unless Aside
    std::vector<FilePath> Aside;        // files replaced; the old one lies in AsideFolder
    std::map<FilePath, TFileMark> Done; // files written completely
    std::vector<FilePath> Folders;      // folders made (relative)
    // Files outside the target (menu entries, notes) with the name their old content was kept
    // under in AsideFolder ("" when there was none: the file is removed on undo).
    std::vector<std::pair<FilePath, FilePath>> Outside;
    std::vector<FilePath> Entries, Groups; // what the registration wrote
    std::vector<FilePath> Notes;           // notes of the last target it wrote
    FilePath Source;                       // the folder this run installs from
    // While the unpacking program runs: when it started (seconds since the epoch, 0 when it
    // does not run) and what the target held just before (relative; "/" ends a folder), so
    // that an undo after a kill removes what it made and nothing else.
    std::int64_t UnpackSince = 0;
    std::vector<FilePath> Present;
    bool empty() const {
        return Begun.empty() && Aside.empty() && Done.empty() && Folders.empty() &&
               Outside.empty() && Entries.empty() && Groups.empty();
    }
};

struct TSetupManifest {
    std::vector<FilePath> Files;   // names relative to the target folder
    std::vector<FilePath> Entries; // menu items and autostart entries (absolute paths)
    std::vector<FilePath> Groups;  // group files (absolute paths); removed when the group is empty
    std::map<FilePath, TFileMark> Marks; // of Files, where known
    std::vector<FilePath> Folders;       // folders setup made (relative to the target)
    FilePath Source;                     // the folder installed from (never removed)
    // Notes naming this target as the product's last installation (absolute; they may lie in
    // the folders for every user after a --system installation).
    std::vector<FilePath> Notes;
    bool Running = false; // a run began and has not ended
    TRunLog Run;

    // Adds a name once.
    void AddFile(const FilePath& relative);
    void AddFile(const FilePath& relative, const TFileMark& mark);
    void AddEntry(const FilePath& path);
    void AddGroup(const FilePath& path);
};

// The hidden folder in the target where a run keeps replaced files until it has succeeded.
inline const std::string AsideFolder = ".setup-aside";

// The manifest as text: one "kind<TAB>name" line per name, "\\", tab and line feed escaped.
std::string ManifestText(const TSetupManifest& manifest);
// Reads a manifest text; lines of unknown kinds are skipped.
TSetupManifest ParseManifest(const std::string& text);

// The manifest of a target folder; an empty one when there is none. Throws EFileError when it
// exists but cannot be read.
TSetupManifest ReadManifest(const FilePath& target);
// Writes the manifest into the target folder (a failed write keeps the old one); EFileError.
void WriteManifest(const FilePath& target, const TSetupManifest& manifest);

// Every file and folder below the target (relative names), the record and the aside folder
// left out.
void ListTarget(const std::string& root, const std::string& relative, std::set<std::string>& files,
                std::set<std::string>& folders);

// The appointment data file, which an uninstall keeps unless told otherwise.
bool IsDataFileName(const FilePath& relative);

struct TUninstallResult {
    std::vector<FilePath> Removed;   // every file and folder removed
    std::vector<FilePath> Kept;      // the data file(s) kept
    std::vector<FilePath> Changed;   // files changed since setup wrote them, kept
    std::vector<std::string> Errors; // names that could not be removed, with the reason (UTF-8)
    // Nothing was removed: this user may not remove the names in Errors (an installation for
    // every user, made by root).
    bool NeedsRoot = false;
};

// Removes the menu and autostart entries the manifest lists, and its group files when no entry
// of the group is left (an entry of the group is an item file whose name begins with the group
// file's stem and "-").
void RemoveEntries(const TSetupManifest& manifest, TUninstallResult& result);

// The size and content hash of a file (TFileMark); EFileError when it cannot be read.
TFileMark MarkOfFile(const FilePath& path);

// Undoes a run that did not end (killed): replaced files back, files it began removed with
// their temporary files, its folders and outside files put back. The record then holds the
// installation before that run. True when there was something to undo.
bool UndoUnfinishedRun(const FilePath& target);
// Undoes the run of manifest (in memory and on disk) and returns the names it could not put
// back (UTF-8 reasons).
std::vector<std::string> UndoRun(const FilePath& target, TSetupManifest& manifest);

// Removes what the manifest of target lists: entries, groups left empty, the files whose
// content is still what setup wrote (others are kept and listed; the data file only with
// removeData), folders that became empty, the manifest itself and the target when it is
// empty. A run that did not end is undone first; nothing inside the recorded source is
// removed. A target without a manifest is left alone (an error). Where this user may not
// remove some of it, nothing is removed and those names are listed (NeedsRoot).
TUninstallResult Uninstall(const FilePath& target, bool removeData);
