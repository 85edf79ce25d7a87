#pragma once
// TLgMForm: the base of each program's main window. Building it brings up the language
// machinery: the program-wide Translator, the first translation and the three language
// dialogs. It offers the change and the editing of the language.
#include "LngDialogs.h"
#include "Lngforms.h"

class TLgMForm : public TLngForm {
    Q_OBJECT
protected:
    friend struct TFormFactory; // made by CreateForm/MakeForm only
    explicit TLgMForm(QWidget* owner = nullptr);

public:
    // The window definition is loaded by the derived constructor; this runs its creation
    // handler, creates the translator, translates, and creates the three dialogs.
    void AfterConstruction() override;
    // Commits and reloads the language, then translates this window (with the language
    // forms it owns) and every other language form of the application.
    void TranslateForm() override;
    virtual void SelectLanguage();
    virtual void EditLanguage();

protected:
    // The derived window's creation handler: runs before the translator exists.
    virtual void FormCreate() {}
};
