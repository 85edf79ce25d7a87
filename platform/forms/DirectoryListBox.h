#pragma once
// A directory list: the current directory with the directories above it, then the
// directories in it. Double click or Enter on an entry makes it the current directory.
// Its context menu shows hidden folders and goes to a typed folder (also Ctrl+L), so any folder
// can be reached while the list keeps its place in the window.
#include "FilePath.h"

#include <QListWidget>

#include <string>

class QAction;
class TFileListBox;

class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    // Full path, without a trailing separator (except the root).
    FilePath Directory() const { return directory_; }
    // Makes the directory current (a relative one is taken from the current folder once);
    // throws EInOutError when it cannot be entered (it does not exist, is no directory, or may
    // not be opened).
    void SetDirectory(const FilePath& directory);
    // Reads the current directory again.
    void Update();

    // Folders whose names begin with "." are listed too.
    bool ShowHidden() const { return showHidden_; }
    void SetShowHidden(bool show);
    // Asks for a folder path and enters it; a folder that cannot be entered is reported.
    void GoToFolder();

    // The file list that always shows the current directory (null: none).
    void SetFileList(TFileListBox* fileList);
    TFileListBox* FileList() const { return fileList_; }

    // Full path of the entry at that row.
    FilePath PathAt(int row) const;

signals:
    // The current directory changed.
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void enter(int row);
    void enterReporting(const FilePath& path);

    FilePath directory_;
    TFileListBox* fileList_ = nullptr;
    bool showHidden_ = false;
};
