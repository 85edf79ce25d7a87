#pragma once
// A header control: a row of captioned sections above columns of one's own drawing.
#include <QHeaderView>

#include <string>

class QStandardItemModel;

class THeaderControl : public QHeaderView {
    Q_OBJECT
public:
    explicit THeaderControl(QWidget* parent = nullptr);

    // Appends a section; returns its index.
    int AddSection(const std::string& text, int width = 80);
    int SectionCount() const;
    std::string SectionText(int index) const;
    void SetSectionText(int index, const std::string& text);

private:
    QStandardItemModel* sections_;
};
