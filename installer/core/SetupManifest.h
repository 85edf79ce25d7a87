#pragma once
// The record of an installation, kept in its target folder: every file the installation put
// there and every menu or autostart file it wrote, so that an uninstall removes exactly those.
#include "FilePath.h"

#include <cstdint>
#include <initializer_list>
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
    // When the unpacking program's group was ended after setup was killed (0: not known): what
    // changed later is the user's.
    std::int64_t UnpackEnd = 0;
    // Menu, autostart and note files about to be written (before they are renamed into
    // place): an undo removes them like Entries.
    std::vector<FilePath> Pending;
    // Files of the target setup had not written that a product file replaced (relative): kept
    // under a name of their own at the end (UserFileName).
    std::vector<FilePath> UserFiles;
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
    // Lines of the record that named a place setup never writes (outside the target, or an
    // outside file that is no menu, autostart or note file of setup's): ignored, listed here
    // (UTF-8) so that the run can say so.
    std::vector<std::string> Ignored;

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
// One line of the record (kind and fields, escaped), as ManifestText writes it: a run appends
// its steps one line each.
std::string ManifestLine(std::initializer_list<std::string> fields);
// Reads a manifest text; lines of unknown kinds are skipped, and so is a last line without its
// line feed (a write cut short).
TSetupManifest ParseManifest(const std::string& text);

// The manifest of a target folder; an empty one when there is none. Throws EFileError when it
// exists but cannot be read (a link at its name is not followed: ELOOP). Every name in it has
// passed CheckManifestNames.
TSetupManifest ReadManifest(const FilePath& target);
// Writes the manifest into the target folder (a failed write keeps the old one; a link at its
// name is replaced, never followed); EFileError. Without sync it is not forced to the disk (a
// run that replaced nothing: forcing it would force every file copied before it).
void WriteManifest(const FilePath& target, const TSetupManifest& manifest, bool sync = true);

// The record lies in a folder others may write: what it names is data. Names inside the
// target must be plain relative names (no way up, no absolute path); outside names must be
// OutsidePlace names. Where trustOutside is false (a record someone else owns) no outside name
// is kept. What is dropped is listed in Ignored.
void CheckManifestNames(TSetupManifest& manifest, bool trustOutside = true);

// The folders below which setup writes outside a target: the data and config folders (as
// XDG_DATA_HOME and XDG_CONFIG_HOME) of the person the run is for (under sudo the invoking
// user's, never root's) and the folders for every user (/usr/local/share, /etc/xdg).
std::vector<FilePath> OutsideRoots();
// Replaces them (tests; empty: the default again).
void SetOutsideRoots(std::vector<FilePath> roots);
// A file setup itself writes outside a target: a "vornaxel-" menu or autostart file in the
// applications, autostart, desktop-directories or menus/applications-merged folder of a root,
// or a "setup-*.target" note in its "vornaxel" folder, the folder reached without a link that
// leads elsewhere and owned by the person it belongs to (or root).
bool IsOutsidePlace(const FilePath& path);
// A name inside the target: relative, no empty, "." or ".." part (folder: "." is the target).
bool IsInsideName(const FilePath& relative, bool folder = false);

// The name a user's own file of a product file's name is kept under ("NAME.eigene-Datei",
// "NAME.eigene-Datei-2", ... whichever is free in the target).
FilePath UserFileName(const FilePath& target, const FilePath& relative);

// Removes temporary files of setup's own naming (".NAME.xxxxxxxx.tmp" of the safe writes, and
// "NAME.XXXXXX" of older menu writes) that killed runs left: the record's and its top-level
// files' in the target, and the menu, autostart and note files' in the outside folders.
// Returns the names removed.
std::vector<FilePath> RemoveLeftovers(const FilePath& target, const TSetupManifest& record);

// Every file and folder below the target (relative names), the record and the aside folder
// left out.
void ListTarget(const std::string& root, const std::string& relative, std::set<std::string>& files,
                std::set<std::string>& folders);

// The size and content hash of a file (TFileMark); EFileError when it cannot be read.
TFileMark MarkOfFile(const FilePath& path);

// One setup per target: an exclusive lock on the target folder, held while it lives (a setup
// holding it is waited for up to two seconds). Taken() is false when another setup holds it
// (Error EWOULDBLOCK) or the folder cannot be opened.
class TTargetLock {
public:
    explicit TTargetLock(const FilePath& target);
    ~TTargetLock();
    TTargetLock(const TTargetLock&) = delete;
    TTargetLock& operator=(const TTargetLock&) = delete;
    bool Taken() const { return fd_ >= 0; }
    int Error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};
