#pragma once
// A check box bound to a field of a table. It is a control of its own kind, not a plain check
// box: windows treat the two apart.
#include <QCheckBox>

#include <string>

class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr) : QCheckBox(parent) {}

    // The name of the field it shows (CP1252).
    std::string DataField() const { return dataField_; }
    void SetDataField(const std::string& field) { dataField_ = field; }

private:
    std::string dataField_;
};
