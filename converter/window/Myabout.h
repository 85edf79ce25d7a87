#pragma once
// TAboutBox: the converter's about box, on the dialog template TLForm2.
#include "Lform2s.h"

#include <QPointer>

#include <memory>

namespace Ui {
class TAboutBox;
}
class QLabel;

class TAboutBox : public TLForm2 {
    Q_OBJECT
protected:
    friend struct TFormFactory; // made by CreateForm/MakeForm only
    explicit TAboutBox(QWidget* owner = nullptr);

public:
    ~TAboutBox() override;

    QLabel* ProductName() const;
    QLabel* Version() const;
    TBitBtn* OKButton() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Runs once the definition is loaded, before the box is translated.
    void FormCreate();

    std::unique_ptr<Ui::TAboutBox> ui;
};

// The program's about box (created hidden at start), opened from the main window's menu;
// program-wide like the main window, cleared when it is destroyed.
extern QPointer<TAboutBox> AboutBox;
