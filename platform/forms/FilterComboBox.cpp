/*
 * Shows a filter's descriptions as entries with their masks as item data. Both a new choice and
 * SetFilter end in chosen, which passes the mask to the bound file list before it emits Change.
 */
#include "FilterComboBox.h"

#include "FileFilter.h"
#include "FileListBox.h"
#include "QtText.h"

TFilterComboBox::TFilterComboBox(QWidget* parent) : QComboBox(parent) {
    SetFilter("All files (*.*)|*.*");
    connect(this, &QComboBox::currentIndexChanged, this, &TFilterComboBox::chosen);
}

void TFilterComboBox::SetFilter(const std::string& filter) {
    filter_ = filter;
    {
        // Refilling moves the index several times; with signals blocked, the single call of chosen
        // below reports the result, even when the index is 0 again.
        const QSignalBlocker blocker(this);
        clear();
        for (const auto& entry : ParseFilter(filter))
            addItem(QStr(entry.Description), QStr(entry.Mask));
        setCurrentIndex(count() > 0 ? 0 : -1);
    }
    chosen();
}

void TFilterComboBox::SetDescriptions(const std::string& filter) {
    const auto entries = ParseFilter(filter);
    // Only the same masks in the same order allow the texts to be replaced in place. The index
    // then does not move, so the file list is not read again and keeps its selection.
    bool sameMasks = static_cast<int>(entries.size()) == count();
    for (size_t i = 0; sameMasks && i < entries.size(); ++i)
        sameMasks = itemData(static_cast<int>(i)).toString() == QStr(entries[i].Mask);
    if (!sameMasks) {
        SetFilter(filter);
        return;
    }
    filter_ = filter;
    for (size_t i = 0; i < entries.size(); ++i)
        setItemText(static_cast<int>(i), QStr(entries[i].Description));
}

std::string TFilterComboBox::Mask() const {
    const int index = currentIndex();
    return index < 0 ? std::string("*.*") : AnsiStr(itemData(index).toString());
}

void TFilterComboBox::SetFileList(TFileListBox* fileList) {
    fileList_ = fileList;
    if (fileList_)
        fileList_->SetMask(Mask());
}

void TFilterComboBox::chosen() {
    if (fileList_)
        fileList_->SetMask(Mask());
    emit Change();
}
