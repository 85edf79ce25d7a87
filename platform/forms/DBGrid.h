#pragma once
// A grid of table rows whose columns carry titles.
#include <QTableWidget>

#include <string>

class TDBGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    // Appends a column with that title; returns its index.
    int AddColumn(const std::string& title);
    // The caption of a column's title (empty for a column without one).
    std::string TitleCaption(int column) const;
    void SetTitleCaption(int column, const std::string& caption);
};
