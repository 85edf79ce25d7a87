#pragma once
// A window holding one component of every kind the form translation knows, for its tests.
#include "FileDialogs.h"
#include "LngInps.h"
#include "Lngforms.h"

#include <QObject>

#include <memory>

namespace Ui {
class TTranslationWindow;
}
class QLabel;
class QMenu;

// Stands in for the RTF component: the walk finds it by its class name.
class TLText : public QObject {
    Q_OBJECT
public:
    explicit TLText(QObject* owner) : QObject(owner) {}
    Q_INVOKABLE void ChangeLanguage() { ++Calls; }
    int Calls = 0;
};

// A nested language form whose own translation only counts its calls.
class TCountingForm : public TLngForm {
    Q_OBJECT
public:
    explicit TCountingForm(QWidget* owner);
    void TranslateForm() override { ++Calls; }
    QLabel* Inner;
    int Calls = 0;
};

class TTranslationWindow : public TLngForm {
    Q_OBJECT
public:
    explicit TTranslationWindow(QWidget* owner = nullptr);
    ~TTranslationWindow() override;

    std::unique_ptr<Ui::TTranslationWindow> ui;
    QMenu* PopupMenu;
    TForm* PlainForm;
    QLabel* PlainLabel;
    TCountingForm* NestedForm;
    TLngInput* NestedInput;
    TLText* Text;
    TOpenDialog* OpenDialog1;
    TSaveDialog* SaveDialog1;
};
