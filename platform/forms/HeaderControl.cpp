/*
 * Stores the section captions as header items of a model without rows, which the QHeaderView base
 * displays. The index returned by AddSection is the model column and addresses the caption from
 * then on.
 */
#include "HeaderControl.h"

#include "QtText.h"

#include <QStandardItemModel>

THeaderControl::THeaderControl(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), sections_(new QStandardItemModel(this)) {
    setModel(sections_);
    setSectionsClickable(true);
}

int THeaderControl::AddSection(const std::string& text, int width) {
    const int index = sections_->columnCount();
    // The column has to exist before its caption and width can be set; the view gains the section
    // from the model's change.
    sections_->setColumnCount(index + 1);
    sections_->setHorizontalHeaderItem(index, new QStandardItem(QStr(text)));
    resizeSection(index, width);
    return index;
}

int THeaderControl::SectionCount() const {
    return sections_->columnCount();
}

std::string THeaderControl::SectionText(int index) const {
    const QStandardItem* item = sections_->horizontalHeaderItem(index);
    // An index without an item reads as an empty caption.
    return item ? TextOfQt(item->text()) : std::string();
}

void THeaderControl::SetSectionText(int index, const std::string& text) {
    if (QStandardItem* item = sections_->horizontalHeaderItem(index))
        item->setText(QStr(text));
}
