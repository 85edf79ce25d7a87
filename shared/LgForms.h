#pragma once
// TLgForm: a language-aware dialog that translates itself once it is built (create it with
// CreateForm/MakeForm, which run AfterConstruction after the whole constructor chain).
#include "Lngforms.h"

class TLgForm : public TLngForm {
    Q_OBJECT
protected:
    friend struct TFormFactory; // made by CreateForm/MakeForm only
    explicit TLgForm(QWidget* owner = nullptr);

public:
    void AfterConstruction() override;
};
