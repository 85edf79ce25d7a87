/*
 * Lists the mounted volumes, each entry identified by the mount point in its item data, not by its
 * text. A user's choice goes to the bound directory list, whose Change signal comes back through
 * SetDrive. This cannot loop, because the box acts on activated, which Qt emits for user choices
 * only.
 */
#include "DriveComboBox.h"

#include "Dialogs.h"
#include "DirectoryListBox.h"
#include "QtText.h"
#include "SysUtils.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>

namespace {
constexpr int RootRole = Qt::UserRole;
}

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
    Refresh();
    SetDrive(GetCurrentDir());
    connect(this, &QComboBox::activated, this, &TDriveComboBox::chosen);
}

FilePath TDriveComboBox::Drive() const {
    return PathOfQt(currentData(RootRole).toString());
}

int TDriveComboBox::indexOfRoot(const QString& root) const {
    return findData(root, RootRole, Qt::MatchExactly);
}

void TDriveComboBox::SetDrive(const FilePath& path) {
    const QStorageInfo volume(QPath(path));
    // A path that Qt cannot assign to a volume counts as lying on the root.
    const QString root = volume.isValid() ? volume.rootPath() : QStringLiteral("/");
    int index = indexOfRoot(root);
    if (index < 0) {
        addItem(root, root);
        index = count() - 1;
    }
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);
}

void TDriveComboBox::Refresh() {
    const QString chosenRoot = currentData(RootRole).toString();
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(), [](const QStorageInfo& a, const QStorageInfo& b) {
        return a.rootPath() < b.rootPath();
    });
    const QSignalBlocker blocker(this);
    clear();
    for (const QStorageInfo& volume : volumes) {
        // A mount point can occur more than once among the volumes; the first usable one is
        // listed.
        if (!volume.isValid() || !volume.isReady() || indexOfRoot(volume.rootPath()) >= 0)
            continue;
        const QString name = volume.name();
        const QString text = name.isEmpty()
                                 ? volume.rootPath()
                                 : volume.rootPath() + QStringLiteral(" [") + name + u']';
        addItem(text, volume.rootPath());
    }
    // If the chosen volume has been unmounted, SetDrive selects whichever volume now holds that
    // path, or the root. On the first call nothing is chosen yet.
    if (!chosenRoot.isEmpty())
        SetDrive(PathOfQt(chosenRoot));
}

void TDriveComboBox::SetDirList(TDirectoryListBox* dirList) {
    // Without this, the previous list's Change would go on moving this box.
    if (dirList_)
        disconnect(dirList_, nullptr, this, nullptr);
    dirList_ = dirList;
    if (!dirList_)
        return;
    SetDrive(dirList_->Directory());
    connect(dirList_, &TDirectoryListBox::Change, this,
            [this] { SetDrive(dirList_->Directory()); });
}

void TDriveComboBox::chosen(int index) {
    const QString root = itemData(index, RootRole).toString();
    if (dirList_) {
        try {
            dirList_->SetDirectory(PathOfQt(root));
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, mbOK);
            // The box already shows the refused choice, so it is set back to the volume of the
            // list's unchanged directory. Returning here also skips Change.
            SetDrive(dirList_->Directory());
            return;
        }
    }
    emit Change();
}
