/*
 * Lists the regular files of one or two directories that match the mask. The mask and directory
 * setters end in Update, which gathers entries, merges equal names through an index, sorts them
 * and rebuilds the rows, each holding its name and full path as bytes. User selections and
 * rebuilds both reach selectionMoved, which emits Change only when the selected path differs from
 * lastFileName_.
 */
#include "FileListBox.h"

#include "FileFilter.h"
#include "QtText.h"

#include "SafeFile.h"
#include "SysUtils.h"

#include <QKeyEvent>

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr int NameRole = Qt::UserRole;
constexpr int PathRole = Qt::UserRole + 1;

// The mask's patterns as the system's bytes; "*.*" means every file on the platform the masks
// come from, also one without a dot.
std::vector<std::string> namePatterns(const std::string& mask) {
    std::vector<std::string> patterns;
    for (const QString& pattern : MaskPatterns(mask))
        patterns.push_back(pattern == QStringLiteral("*.*") ? std::string("*")
                                                            : PathOfQt(pattern).Bytes());
    return patterns;
}

bool matchesAny(const std::vector<std::string>& patterns, const std::string& name) {
    // One matching pattern is enough. Without patterns, as from an empty mask, nothing matches and
    // the list stays empty.
    for (const auto& pattern : patterns)
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0)
            return true;
    return false;
}

struct Entry {
    FilePath Name;
    QString Shown;
    FilePath Path;
};

// Regular files only (links followed): no folders, dot files, devices, pipes or sockets.
void addEntries(std::vector<Entry>& entries, std::unordered_map<std::string, size_t>& index,
                const FilePath& directory, const std::vector<std::string>& patterns) {
    // A folder that cannot be opened adds nothing; entries from the other folder remain.
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return;
    while (const dirent* found = ::readdir(dir)) {
        const std::string name = found->d_name;
        // The name is tested first, so the file's state is asked only for names that match.
        if (name.empty() || name[0] == '.' || !matchesAny(patterns, name))
            continue;
        const FilePath path = JoinPath(directory, FilePath(name));
        if (FileStateOf(path) != TFileState::Regular)
            continue;
        // A name the first folder has already: the second folder's file wins.
        const auto [at, added] = index.emplace(name, entries.size());
        // The index stores the position the new entry is about to take, so both containers must
        // grow together. If "a.txt" is at position 0 and the second folder has one too, emplace
        // adds nothing and only the path at position 0 is replaced: one row, pointing to the
        // second file.
        if (added)
            entries.push_back({FilePath(name), QPath(FilePath(name)), path});
        else
            entries[at->second].Path = path;
    }
    ::closedir(dir);
}

} // namespace

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    directory_ = AbsolutePath(FilePath("."));
    connect(this, &QListWidget::itemSelectionChanged, this, &TFileListBox::selectionMoved);
    connect(this, &QListWidget::itemClicked, this, [this] { emit Click(); });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit DblClick(); });
    Update();
}

void TFileListBox::SetMask(const std::string& mask) {
    mask_ = mask;
    Update();
}

void TFileListBox::SetDirectory(const FilePath& directory) {
    directory_ = AbsolutePath(directory);
    Update();
}

void TFileListBox::SetExtraDirectory(const FilePath& directory) {
    extra_ = directory.empty() ? FilePath() : AbsolutePath(directory);
    Update();
}

void TFileListBox::Update() {
    const std::vector<std::string> patterns = namePatterns(mask_);
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> index;
    addEntries(entries, index, directory_, patterns);
    // An extra folder equal to the directory would only repeat the same files.
    if (!extra_.empty() && extra_ != directory_)
        addEntries(entries, index, extra_, patterns);
    // Sorting has to wait until both folders are read, because it makes the positions in the index
    // stale.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int folded = a.Shown.compare(b.Shown, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.Name < b.Name;
    });
    {
        // The blocker must end with this scope: selectionMoved emits Change from this same object,
        // and a blocker still alive would swallow it.
        const QSignalBlocker blocker(this);
        clear();
        for (const Entry& entry : entries) {
            auto* item = new QListWidgetItem(entry.Shown, this);
            item->setData(NameRole, QByteArray::fromStdString(entry.Name.Bytes()));
            item->setData(PathRole, QByteArray::fromStdString(entry.Path.Bytes()));
        }
        setCurrentRow(-1);
    }
    // Called by hand because the blocked signals did not report the lost selection. If a file was
    // selected, Change is emitted once, even when that file is still listed.
    selectionMoved();
}

// The path comes from the row, not from directory_, as the file may lie in the extra directory.
FilePath TFileListBox::FileName() const {
    const int row = ItemIndex();
    if (row < 0)
        return {};
    return FilePath(item(row)->data(PathRole).toByteArray().toStdString());
}

void TFileListBox::SetFileName(const FilePath& fileName) {
    // Only the last component is compared, so a full path and a bare name find the same row.
    // Without a match, found stays -1 and the selection is cleared.
    const FilePath name = ExtractFileName(fileName);
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i)
        if (Item(i) == name)
            found = i;
    SetItemIndex(found);
}

// Asks for the selection, not the current row, as Qt keeps the two apart and a current row need
// not be selected.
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

FilePath TFileListBox::Item(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry ? FilePath(entry->data(NameRole).toByteArray().toStdString()) : FilePath();
}

void TFileListBox::keyPressEvent(QKeyEvent* event) {
    // The base class moves the selection, so comparing before and after tells whether the key
    // picked another entry. An arrow key at the end of the list gives no Click.
    const int before = ItemIndex();
    QListWidget::keyPressEvent(event);
    if (ItemIndex() != before && ItemIndex() >= 0)
        emit Click();
}

void TFileListBox::selectionMoved() {
    const FilePath now = FileName();
    if (now == lastFileName_)
        return;
    // Stored before the signal, so a slot that calls back into this list is compared with the new
    // file.
    lastFileName_ = now;
    emit Change();
}
