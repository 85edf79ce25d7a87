#pragma once
// TSetupInfoForm: the installer's info box. It shows the program icon and the version line
// that the main window's info command puts into InfoLab.
#include "LgForms.h"

#include <QPixmap>
#include <QPointer>

#include <memory>

namespace Ui {
class TSetupInfoForm;
}
class QLabel;
class QPushButton;

class TSetupInfoForm : public TLgForm {
    Q_OBJECT
protected:
    friend struct TFormFactory; // made by CreateForm/MakeForm only
    explicit TSetupInfoForm(QWidget* owner = nullptr);

public:
    ~TSetupInfoForm() override;

    QLabel* Image() const;
    QLabel* InfoLab() const;
    QPushButton* OKBtn() const;

    // Closes the box with the result OK.
    void OKBtnClick();

private:
    std::unique_ptr<Ui::TSetupInfoForm> ui;
};

// The program-wide info box: set while it exists.
extern QPointer<TSetupInfoForm> SetupInfoForm;

// The installer's icon: 32 x 32 pixels in the 16 colours of the classic palette.
QPixmap SetupIcon();
