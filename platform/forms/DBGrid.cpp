/*
 * Keeps column titles in the table's horizontal header items and converts them between std::string
 * and Qt text on the way in and out.
 */
#include "DBGrid.h"

#include "QtText.h"

TDBGrid::TDBGrid(QWidget* parent) : QTableWidget(parent) {}

int TDBGrid::AddColumn(const std::string& title) {
    const int column = columnCount();
    // The column must exist first: Qt ignores a header item set for a column outside the current
    // count.
    setColumnCount(column + 1);
    setHorizontalHeaderItem(column, new QTableWidgetItem(QStr(title)));
    return column;
}

std::string TDBGrid::TitleCaption(int column) const {
    const QTableWidgetItem* item = horizontalHeaderItem(column);
    return item ? TextOfQt(item->text()) : std::string();
}

void TDBGrid::SetTitleCaption(int column, const std::string& caption) {
    if (column < 0 || column >= columnCount())
        return;
    if (QTableWidgetItem* item = horizontalHeaderItem(column))
        item->setText(QStr(caption));
    else
        setHorizontalHeaderItem(column, new QTableWidgetItem(QStr(caption)));
}
