#pragma once
// A directory list: the current directory with the directories above it, then the
// directories in it. Double click or Enter on an entry makes it the current directory.
#include <QListWidget>

#include <string>

class TFileListBox;

class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    // Full path, without a trailing separator (except the root).
    std::string Directory() const { return directory_; }
    // Makes the directory current; throws EInOutError when it cannot be entered (it does not
    // exist, is no directory, or may not be opened).
    void SetDirectory(const std::string& directory);
    // Reads the current directory again.
    void Update();

    // The file list that always shows the current directory (null: none).
    void SetFileList(TFileListBox* fileList);
    TFileListBox* FileList() const { return fileList_; }

    // Full path of the entry at that row.
    std::string PathAt(int row) const;

signals:
    // The current directory changed.
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enter(int row);

    std::string directory_;
    TFileListBox* fileList_ = nullptr;
};
