#pragma once
// TLngForm: the language-aware window. TranslateForm translates the window's caption and
// every component the window owns (its descendant objects, in creation order) through the
// program-wide Translator; nested language forms translate themselves.
#include "Form.h"

class TLngForm : public TForm {
    Q_OBJECT
public:
    explicit TLngForm(QWidget* owner = nullptr);

    // Does nothing while no Translator exists.
    virtual void TranslateForm();
};
