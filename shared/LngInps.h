#pragma once
// TLngInput: asks for a two-digit country number. InputEdit takes digits and control
// characters only, at most two; OK and Cancel close the dialog with their results.
#include "LgForms.h"

#include <memory>

namespace Ui {
class TLngInput;
}
class QLabel;
class QLineEdit;
class TBitBtn;

class TLngInput : public TLgForm {
    Q_OBJECT
protected:
    friend struct TFormFactory; // made by CreateForm/MakeForm only
    explicit TLngInput(QWidget* owner = nullptr);

public:
    ~TLngInput() override;

    QLabel* InputLabel() const;
    QLineEdit* InputEdit() const;
    TBitBtn* OkBtn() const;
    TBitBtn* CancelBtn() const;

    // Whether a typed character passes into InputEdit: control characters and "0" to "9".
    static bool AcceptsKey(QChar key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TLngInput> ui;
};
