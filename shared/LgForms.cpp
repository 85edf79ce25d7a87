/*
 * Calls the virtual TranslateForm once the base's AfterConstruction has finished.
 */
#include "LgForms.h"

TLgForm::TLgForm(QWidget* owner) : TLngForm(owner) {}

void TLgForm::AfterConstruction() {
    TLngForm::AfterConstruction();
    TranslateForm();
}
