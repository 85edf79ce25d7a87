#include "DirectoryListBox.h"

#include "Dialogs.h"
#include "FileListBox.h"
#include "QtText.h"
#include "SysUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

#include <unistd.h>

namespace {

constexpr int PathRole = Qt::UserRole;

bool canEnter(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && ::access(QFile::encodeName(path).constData(), R_OK | X_OK) == 0;
}

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    directory_ = AnsiStr(QDir::cleanPath(QDir::currentPath()));
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { enter(row(item)); });
    Update();
}

void TDirectoryListBox::SetDirectory(const std::string& directory) {
    const QString path = QDir::cleanPath(QDir(QStr(directory)).absolutePath());
    if (!canEnter(path))
        throw EInOutError("Cannot enter the directory " + directory);
    const std::string clean = AnsiStr(path);
    const bool changed = clean != directory_;
    directory_ = clean;
    Update();
    if (fileList_)
        fileList_->SetDirectory(directory_);
    if (changed)
        emit Change();
}

void TDirectoryListBox::Update() {
    const QString current = QStr(directory_);
    const QStyle* style = QApplication::style();
    const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style->standardIcon(QStyle::SP_DirClosedIcon);

    // The path from the root down to the current directory.
    QStringList chain;
    for (QDir dir(current);;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    const QSignalBlocker blocker(this);
    clear();
    int depth = 0;
    for (const QString& path : chain) {
        const QString name = QDir(path).isRoot() ? path : QFileInfo(path).fileName();
        auto* entry = new QListWidgetItem(open, QString(depth * 2, u' ') + name, this);
        entry->setData(PathRole, path);
        ++depth;
    }
    setCurrentRow(count() - 1);
    QDir dir(current);
    dir.setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : dir.entryInfoList()) {
        auto* entry = new QListWidgetItem(closed, QString(depth * 2, u' ') + info.fileName(), this);
        entry->setData(PathRole, info.absoluteFilePath());
    }
}

void TDirectoryListBox::SetFileList(TFileListBox* fileList) {
    fileList_ = fileList;
    if (fileList_)
        fileList_->SetDirectory(directory_);
}

std::string TDirectoryListBox::PathAt(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? AnsiStr(entry->data(PathRole).toString()) : std::string();
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (currentRow() >= 0) {
            enter(currentRow());
            event->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::enter(int row) {
    if (row < 0)
        return;
    try {
        SetDirectory(PathAt(row));
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
    }
}
