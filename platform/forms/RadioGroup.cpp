/*
 * Keeps one radio button per item in a button group, with the item's index as the button's id, so
 * the choice is read from the group and not stored separately. Changing the items or the columns
 * replaces all the buttons through rebuild.
 */
#include "RadioGroup.h"

#include "QtText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), grid_(new QGridLayout(this)) {
    group_->setExclusive(true);
    // idClicked reports clicks but not setChecked, so SetItemIndex does not emit Click.
    connect(group_, &QButtonGroup::idClicked, this, [this](int) { emit Click(); });
}

std::string TRadioGroup::Caption() const {
    return TextOfQt(title());
}

void TRadioGroup::SetCaption(const std::string& caption) {
    setTitle(QStr(caption));
}

std::vector<std::string> TRadioGroup::Items() const {
    std::vector<std::string> items;
    for (QAbstractButton* button : group_->buttons())
        items.push_back(TextOfQt(button->text()));
    return items;
}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
    rebuild(items, -1);
}

int TRadioGroup::ItemIndex() const {
    return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = group_->button(index)) {
        button->setChecked(true);
        return;
    }
    // No item: no button stays checked.
    if (QAbstractButton* checked = group_->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that moment.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

void TRadioGroup::SetColumns(int columns) {
    columns_ = std::max(1, columns);
    // Items and choice are read into the arguments before rebuild deletes the buttons that hold
    // them.
    rebuild(Items(), ItemIndex());
}

void TRadioGroup::rebuild(const std::vector<std::string>& items, int chosen) {
    for (QAbstractButton* button : group_->buttons()) {
        group_->removeButton(button);
        delete button;
    }
    const int count = static_cast<int>(items.size());
    // Rounded up, and filled column by column: 5 items in 2 columns make 3 rows, and item 3 goes
    // to row 0 of column 1.
    const int rows = (count + columns_ - 1) / columns_;
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(QStr(items[static_cast<size_t>(i)]), this);
        group_->addButton(button, i);
        grid_->addWidget(button, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    SetItemIndex(chosen);
}
