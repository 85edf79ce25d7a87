#pragma once
// TLForm2: the dialog template with a frame bevel over the client area, a status panel along
// the bottom and an OK and a Cancel button at the right. Derived dialogs place their own
// controls over the bevel.
#include "LgForms.h"

#include <memory>

namespace Ui {
class TLForm2;
}
class TBevel;
class TBitBtn;
class TPanel;

class TLForm2 : public TLgForm {
    Q_OBJECT
protected:
    friend struct TFormFactory; // made by CreateForm/MakeForm only
    explicit TLForm2(QWidget* owner = nullptr);

public:
    ~TLForm2() override;

    void TranslateForm() override;

    TBevel* Bevel1() const;
    TPanel* StatusPanel() const;
    TBitBtn* BitBtn1() const;
    TBitBtn* BitBtn2() const;

protected:
    // The bevel fills the client area above the status panel, which keeps to the bottom.
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<Ui::TLForm2> ui;
};
