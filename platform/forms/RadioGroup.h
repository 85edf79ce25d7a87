#pragma once
// A radio group: a captioned box of radio buttons, one per item, of which one is chosen.
// The buttons are the group's own parts.
#include <QGroupBox>

#include <string>
#include <vector>

class QButtonGroup;
class QGridLayout;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    std::vector<std::string> Items() const;
    void SetItems(const std::vector<std::string>& items);
    // Index of the chosen item, or -1.
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int columns);

signals:
    // The user chose an item.
    void Click();

private:
    void rebuild(const std::vector<std::string>& items, int chosen);

    QButtonGroup* group_;
    QGridLayout* grid_;
    int columns_ = 1;
};
