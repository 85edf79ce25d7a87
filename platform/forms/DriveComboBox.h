#pragma once
// A drive box: the mounted file systems, by their mount points. Bound to a directory list,
// choosing one makes its mount point the list's directory, and it shows the file system of the
// list's directory.
#include <QComboBox>

#include "FilePath.h"

#include <string>

class TDirectoryListBox;

class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget* parent = nullptr);

    // Mount point of the chosen file system.
    FilePath Drive() const;
    // Chooses the file system that holds that path (its mount point is added if missing).
    void SetDrive(const FilePath& path);
    // Reads the mounted file systems again.
    void Refresh();

    void SetDirList(TDirectoryListBox* dirList);
    TDirectoryListBox* DirList() const { return dirList_; }

signals:
    // The user chose another file system.
    void Change();

private:
    void chosen(int index);
    int indexOfRoot(const QString& root) const;

    TDirectoryListBox* dirList_ = nullptr;
};
