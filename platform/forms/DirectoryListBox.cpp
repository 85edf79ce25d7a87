/*
 * Browses the file system as one flat list: the chain from the root to the current directory, then
 * that directory's subfolders, with each row's full path kept under PathRole. Double click, Enter
 * and the typed folder all end in enterReporting, which calls SetDirectory and shows a failure in
 * a message box. SetDirectory checks access first, then stores the path, rebuilds the rows,
 * updates the bound file list and emits Change last, so listeners find everything already in step.
 */
#include "DirectoryListBox.h"

#include "Dialogs.h"
#include "FileListBox.h"
#include "QtText.h"
#include "SysUtils.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int PathRole = Qt::UserRole;

// 0 when the folder can be entered, else the errno value that says why not.
int enterError(const FilePath& path) {
    struct stat st {};
    // stat follows links, so a link to a directory passes the next test as a directory.
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    // The effective rights decide whether listing works (access() would ask with the real ones).
    return ::faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

QByteArray bytesOf(const FilePath& path) {
    return QByteArray::fromStdString(path.Bytes());
}

struct Folder {
    FilePath Name;
    QString Shown;
};

// A directory that cannot be opened gives an empty result, not an error; Update then shows the
// chain alone.
std::vector<Folder> foldersIn(const FilePath& directory, bool hidden) {
    std::vector<Folder> folders;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return folders;
    while (const dirent* found = ::readdir(dir)) {
        const std::string name = found->d_name;
        if (name == "." || name == ".." || (!hidden && name[0] == '.'))
            continue;
        if (!DirectoryExists(JoinPath(directory, FilePath(name))))
            continue;
        folders.push_back({FilePath(name), QPath(FilePath(name))});
    }
    ::closedir(dir);
    std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) {
        // Folders sort by their shown text without regard to case. Names equal that way, such as
        // "Docs" and "docs", are ordered by the name itself, so their order does not depend on
        // readdir.
        const int folded = a.Shown.compare(b.Shown, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.Name < b.Name;
    });
    return folders;
}

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    directory_ = AbsolutePath(FilePath("."));
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { enter(row(item)); });
    Update();
}

void TDirectoryListBox::SetDirectory(const FilePath& directory) {
    const FilePath clean = AbsolutePath(directory);
    // Tested before anything is changed: after a throw the old directory, the rows and the bound
    // file list are still as they were.
    if (const int error = enterError(clean))
        throw EInOutError(PlatformText("~CANNOT_ENTER_FOLDER", "Cannot enter the folder") + " " +
                          ShowPath(clean) + "\n" + SysErrorMessage(error));
    // Must be compared before the assignment. Entering the current directory again rereads the
    // rows and the file list but emits no Change.
    const bool changed = clean != directory_;
    directory_ = clean;
    Update();
    if (fileList_)
        fileList_->SetDirectory(directory_);
    if (changed)
        emit Change();
}

void TDirectoryListBox::Update() {
    const QStyle* style = QApplication::style();
    const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style->standardIcon(QStyle::SP_DirClosedIcon);

    // The path from the root down to the current directory.
    std::vector<FilePath> chain{FilePath("/")};
    const std::string& full = directory_.Bytes();
    // Each slash after the first ends one ancestor, and the last round takes the whole path. For
    // "/usr/lib" the slash at 4 gives "/usr", then npos makes substr return "/usr/lib" and the
    // loop stops. The root alone has size 1 and skips the loop, as it is in the chain already.
    for (size_t slash = full.find('/', 1); full.size() > 1; slash = full.find('/', slash + 1)) {
        chain.push_back(FilePath(full.substr(0, slash)));
        if (slash == std::string::npos)
            break;
    }
    // Clearing and refilling would otherwise send out selection signals while the list is half
    // built.
    const QSignalBlocker blocker(this);
    clear();
    int depth = 0;
    for (const FilePath& path : chain) {
        const QString name =
            path.Bytes() == "/" ? QStringLiteral("/") : QPath(ExtractFileName(path));
        // Each level is indented by two blanks: for "/usr/lib" the rows "/", "usr" and "lib" get
        // 0, 2 and 4, and the subfolders below get 6. The shown text is therefore no path, which
        // is why PathRole carries it.
        auto* entry = new QListWidgetItem(open, QString(depth * 2, u' ') + name, this);
        entry->setData(PathRole, bytesOf(path));
        ++depth;
    }
    // Done while only the chain is listed, so the last row is the current directory itself. The
    // subfolders are appended below it and do not move it.
    setCurrentRow(count() - 1);
    for (const Folder& folder : foldersIn(directory_, showHidden_)) {
        auto* entry = new QListWidgetItem(closed, QString(depth * 2, u' ') + folder.Shown, this);
        entry->setData(PathRole, bytesOf(JoinPath(directory_, folder.Name)));
    }
}

void TDirectoryListBox::SetShowHidden(bool show) {
    if (show == showHidden_)
        return;
    showHidden_ = show;
    Update();
}

void TDirectoryListBox::GoToFolder() {
    FilePath path;
    if (!InputPath(PlatformText("~GO_TO_FOLDER", "Go to folder"),
                   PlatformText("~FOLDER_PATH", "Folder:"), directory_, path) ||
        path.empty())
        return;
    const std::string& typed = path.Bytes();
    // Expands "~" and "~/..." only: with HOME as "/home/u", "~/src" becomes "/home/u/src". A form
    // such as "~name" stays as typed, and so does everything when HOME is not set.
    if (typed[0] == '~' && (typed.size() == 1 || typed[1] == '/'))
        if (const char* home = std::getenv("HOME"))
            path = FilePath(home) + typed.substr(1);
    enterReporting(path);
}

// The file list is not owned and must outlive the binding. It takes over the current directory at
// once instead of waiting for the next change.
void TDirectoryListBox::SetFileList(TFileListBox* fileList) {
    fileList_ = fileList;
    if (fileList_)
        fileList_->SetDirectory(directory_);
}

// Returns a copy, so the path stays valid when SetDirectory clears the row it came from. A row out
// of range gives an empty path.
FilePath TDirectoryListBox::PathAt(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? FilePath(entry->data(PathRole).toByteArray().toStdString()) : FilePath();
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Without a current row, Enter falls through to the base class.
        if (currentRow() >= 0) {
            enter(currentRow());
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_L && event->modifiers() == Qt::ControlModifier) {
        GoToFolder();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* hidden =
        menu.addAction(QStr(PlatformText("~SHOW_HIDDEN_FOLDERS", "Show hidden folders")));
    hidden->setObjectName("ShowHiddenAction");
    hidden->setCheckable(true);
    hidden->setChecked(showHidden_);
    QAction* goTo = menu.addAction(QStr(PlatformText("~GO_TO_FOLDER", "Go to folder") + "..."));
    goTo->setObjectName("GoToFolderAction");
    // Shows the key beside the entry. The menu lives only during this call, so keyPressEvent is
    // what handles Ctrl+L at other times.
    goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // exec returns null when the menu is dismissed, and then neither branch below applies.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == hidden)
        SetShowHidden(!showHidden_);
    else if (chosen == goTo)
        GoToFolder();
    event->accept();
}

void TDirectoryListBox::enter(int row) {
    if (row >= 0)
        enterReporting(PathAt(row));
}

// User actions come through here so that a refused folder becomes a message; code that calls
// SetDirectory directly gets the exception.
void TDirectoryListBox::enterReporting(const FilePath& path) {
    try {
        SetDirectory(path);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
    }
}
