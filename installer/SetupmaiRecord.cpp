// The record of an installation (TSetupForm): which files a run put into the target and which
// menu and autostart files the registration wrote, kept in the target for an uninstall. Before a
// registration the product's older items go, so that one group never shows an item twice.
#include "Setupmai.h"

#include "Installation.h"

#include "SafeFile.h"
#include "SetupManifest.h"
#include "SetupUninstall.h"
#include "Setupgl.h"
#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

bool TSetupForm::writeRecord(const FilePath& target, const TSetupManifest& manifest) {
    try {
        WriteManifest(target, manifest);
        return true;
    } catch (const EInOutError& e) {
        MessageDlg(Messages[smRecordNotWritten] + " " + ShowPath(target + "/" + ManifestName) +
                       ": " + e.Message(),
                   mtError, mbOK);
        return false;
    }
}

void TSetupForm::removeOlderItems() {
    if (Run && !Run->Ended()) {
        RemoveOlderEntries(*Run, *DdeProgman);
        return;
    }
    // The items of this target's last registration and of the product's last installation
    // elsewhere; both records then list no entries any more.
    std::vector<FilePath> targets{State.TargetPath};
    const FilePath last = LastTargetNote(*DdeProgman);
    if (!last.empty() && FileStateOf(last) == TFileState::Regular) {
        try {
            const FilePath older(ReadWholeFile(last));
            if (!older.empty() && older != State.TargetPath)
                targets.push_back(older);
        } catch (const EInOutError&) {
            // No record of an older installation: nothing to remove.
        }
    }
    for (const FilePath& target : targets) {
        TSetupManifest manifest;
        try {
            manifest = ReadManifest(target);
        } catch (const EInOutError&) {
            continue;
        }
        if (manifest.Entries.empty() && manifest.Groups.empty())
            continue;
        TUninstallResult removed;
        RemoveEntries(manifest, removed);
        manifest.Entries.clear();
        manifest.Groups.clear();
        if (FileStateOf(target + "/" + ManifestName) == TFileState::Regular)
            writeRecord(target, manifest);
    }
}

void TSetupForm::recordEntries() {
    const auto written = DdeProgman->WrittenFiles();
    const FilePath last = LastTargetNote(*DdeProgman);
    if (Run && !Run->Ended()) {
        RecordRegistration(*Run, *DdeProgman);
        return;
    }
    // A group for a folder that is not there (only the group was asked for) has no record.
    if (!DirectoryExists(State.TargetPath))
        return;
    TSetupManifest manifest;
    try {
        manifest = ReadManifest(State.TargetPath);
    } catch (const EInOutError&) {
    }
    for (const auto& entry : written.Entries)
        manifest.AddEntry(FilePath(entry));
    for (const auto& group : written.Groups)
        manifest.AddGroup(FilePath(group));
    if (!writeRecord(State.TargetPath, manifest))
        return;
    if (last.empty())
        return;
    const std::string folder = last.Bytes().substr(0, last.Bytes().find_last_of('/'));
    ::mkdir(folder.c_str(), 0755);
    try {
        WriteWholeFile(last, State.TargetPath.Bytes(), TLinkRule::Replace);
    } catch (const EInOutError&) {
        // Without it only the removal of another folder's items is missed; the run succeeded.
    }
}
