#pragma once
// A file list box: the files of one directory that match a mask, sorted by name. Directories,
// hidden files (names beginning with ".") and special files (devices, pipes, sockets) are left
// out. Masks are matched without regard to case; several masks are separated by ";".
#include "FilePath.h"

#include <QListWidget>

#include <string>

class TFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    std::string Mask() const { return mask_; }
    // Sets the mask and reads the directory again.
    void SetMask(const std::string& mask);
    // Without a trailing separator (except the root); the current directory at first.
    FilePath Directory() const { return directory_; }
    // Sets the directory (a relative one is taken from the current folder) and reads it again.
    void SetDirectory(const FilePath& directory);
    // A second folder listed with the first (empty: none); a file of the same name there wins.
    FilePath ExtraDirectory() const { return extra_; }
    void SetExtraDirectory(const FilePath& directory);
    // Reads the directory again; no entry is selected afterwards.
    void Update();

    // Full path of the selected file, or empty when none is selected.
    FilePath FileName() const;
    // Selects the entry of that file (a name or a path in the directory); none if absent.
    void SetFileName(const FilePath& fileName);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const { return count(); }
    // The entry's name as the system spells it (shown decoded, kept as bytes).
    FilePath Item(int index) const;

signals:
    // The selected file changed (by the user or by the program).
    void Change();
    // The user picked an entry with the mouse or the keyboard.
    void Click();
    void DblClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void selectionMoved();

    std::string mask_ = "*.*";
    FilePath directory_;
    FilePath extra_;
    FilePath lastFileName_;
};
