#pragma once
// Taking an installation back: the undo of a run that did not end, and the uninstall.
#include "SetupManifest.h"

#include <string>
#include <vector>

struct TUninstallResult {
    std::vector<FilePath> Removed;    // every file and folder removed
    std::vector<FilePath> Kept;       // the data file(s) kept
    std::vector<FilePath> Changed;    // files changed since setup wrote them, kept
    std::vector<std::string> Errors;  // names that could not be removed, with the reason (UTF-8)
    std::vector<std::string> Ignored; // record lines naming places setup never writes (UTF-8)
    // The data file was asked to be removed but was not (changed, or it could not be).
    bool DataNotRemoved = false;
    // Another setup runs on this target: nothing was done.
    bool Busy = false;
    // Nothing was removed: this user may not remove the names in Errors (an installation for
    // every user, made by root).
    bool NeedsRoot = false;
};

// Removes the menu and autostart entries the manifest lists, and its group files when no entry
// of the group is left (an entry of the group is an item file whose name begins with the group
// file's stem and "-").
void RemoveEntries(const TSetupManifest& manifest, TUninstallResult& result);

// Undoes a run that did not end (killed): replaced files back, files it began removed with
// their temporary files, its folders and outside files put back. The record then holds the
// installation before that run. True when there was something to undo.
// With targetMade given, the target folder itself stays even when that run made it (the caller
// is about to use it) and *targetMade says whether it did.
bool UndoUnfinishedRun(const FilePath& target, bool* targetMade = nullptr);
// Undoes the run of manifest (in memory and on disk) and returns the names it could not put
// back (UTF-8 reasons). keepTarget: the target folder stays even when the run made it.
std::vector<std::string> UndoRun(const FilePath& target, TSetupManifest& manifest,
                                 bool keepTarget = false);

// Removes what the manifest of target lists: entries, groups left empty, the files whose
// content is still what setup wrote (others are kept and listed; the data file only with
// removeData), folders that became empty, the manifest itself and the target when it is
// empty. A run that did not end is undone first; nothing inside the recorded source is
// removed. A target without a manifest is left alone (an error). Where this user may not
// remove some of it, nothing is removed and those names are listed (NeedsRoot). While another
// setup holds the target's lock nothing is done (Busy).
TUninstallResult Uninstall(const FilePath& target, bool removeData);
