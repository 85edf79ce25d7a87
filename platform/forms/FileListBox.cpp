#include "FileListBox.h"

#include "FileFilter.h"
#include "QtText.h"

#include <QDir>
#include <QKeyEvent>

#include <algorithm>

namespace {

// "*.*" means every file on the platform the masks come from, also one without a dot.
QStringList nameFilters(const std::string& mask) {
    QStringList patterns = MaskPatterns(mask);
    for (QString& pattern : patterns)
        if (pattern == QStringLiteral("*.*"))
            pattern = QStringLiteral("*");
    return patterns;
}

std::string cleanDirectory(const std::string& directory) {
    return AnsiStr(QDir::cleanPath(QDir(QStr(directory)).absolutePath()));
}

} // namespace

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    directory_ = cleanDirectory(".");
    connect(this, &QListWidget::itemSelectionChanged, this, &TFileListBox::selectionMoved);
    connect(this, &QListWidget::itemClicked, this, [this] { emit Click(); });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit DblClick(); });
    Update();
}

void TFileListBox::SetMask(const std::string& mask) {
    mask_ = mask;
    Update();
}

void TFileListBox::SetDirectory(const std::string& directory) {
    directory_ = cleanDirectory(directory);
    Update();
}

void TFileListBox::Update() {
    QDir dir(QStr(directory_));
    dir.setNameFilters(nameFilters(mask_));
    // Without QDir::Hidden and QDir::System: no dot files, devices, pipes or sockets.
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    QStringList names = dir.entryList();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    {
        const QSignalBlocker blocker(this);
        clear();
        addItems(names);
        setCurrentRow(-1);
    }
    selectionMoved();
}

std::string TFileListBox::FileName() const {
    const int row = ItemIndex();
    if (row < 0)
        return {};
    const std::string name = Item(row);
    return directory_ == "/" ? "/" + name : directory_ + "/" + name;
}

void TFileListBox::SetFileName(const std::string& fileName) {
    const QString name = QDir(QStr(fileName)).dirName();
    const auto found = findItems(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    SetItemIndex(found.isEmpty() ? -1 : row(found.constFirst()));
}

int TFileListBox::ItemIndex() const {
    const auto selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.constFirst());
}

void TFileListBox::SetItemIndex(int index) {
    if (index < 0 || index >= count()) {
        clearSelection();
        setCurrentRow(-1);
    } else {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
}

std::string TFileListBox::Item(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry ? AnsiStr(entry->text()) : std::string();
}

void TFileListBox::keyPressEvent(QKeyEvent* event) {
    const int before = ItemIndex();
    QListWidget::keyPressEvent(event);
    if (ItemIndex() != before && ItemIndex() >= 0)
        emit Click();
}

void TFileListBox::selectionMoved() {
    const std::string now = FileName();
    if (now == lastFileName_)
        return;
    lastFileName_ = now;
    emit Change();
}
