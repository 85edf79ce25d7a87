#pragma once
// TForm: our top-level window. Each form is a window of its own, also when it has an owner
// (the owner is its Qt parent and destroys it). Derived windows build their widgets from
// their .ui file in their constructor; create them with CreateForm/MakeForm (or
// Application().CreateForm) so that AfterConstruction runs once the whole constructor chain
// has run, as language forms need it to translate themselves.
#include "Dialogs.h"
#include "ModalResultWindow.h"

#include <QDialog>

#include <memory>
#include <string>
#include <utility>

class QAbstractButton;
class QMenuBar;

// Where a form appears: Qt's choice (over its owner, else centred), or the screen's centre.
enum TPosition { poDefault, poScreenCenter };

// Title-bar buttons of a form (a bit set).
enum TBorderIcon : unsigned { biSystemMenu = 1u, biMinimize = 2u, biMaximize = 4u };

class TForm : public QDialog, public IModalResultWindow {
    Q_OBJECT
public:
    explicit TForm(QWidget* owner = nullptr);
    ~TForm() override;

    // Runs after the constructor chain (see CreateForm); nothing here.
    virtual void AfterConstruction() {}

    // The window title (CP1252).
    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // Shows the form modally and returns its ModalResult once it closes (mrCancel when it was
    // closed without a result).
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    // A non-zero result closes the form while it is shown modally.
    void SetModalResult(int result) override;
    bool IsModalShowing() const { return modal_ && isVisible(); }
    // Closes the form: a modal form ends with mrCancel, any other form is hidden.
    void Close();

    // The menu bar along the top of the window (null if none). The form takes it into its
    // layout; a form without a layout gets one.
    QMenuBar* Menu() const { return menu_; }
    void SetMenu(QMenuBar* menu);

    // The button that Escape clicks; without one, the first Cancel button (TBitBtn) of the
    // form, else Escape does nothing. Enter clicks the default push button while it is
    // enabled.
    QAbstractButton* CancelButton() const { return cancelButton_; }
    void SetCancelButton(QAbstractButton* button) { cancelButton_ = button; }

    void SetBorderIcons(unsigned icons);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }

    // Tool tips of this form's controls are shown only while this and the application's
    // switch are on (off by default, as for the platform's forms).
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on) { showHint_ = on; }

public slots:
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QAbstractButton* escapeButton() const;

    int modalResult_ = mrNone;
    bool modal_ = false;
    bool showHint_ = false;
    TPosition position_ = poDefault;
    QMenuBar* menu_ = nullptr;
    QAbstractButton* cancelButton_ = nullptr;
};

// The one maker of forms for CreateForm and MakeForm. Forms whose AfterConstruction matters keep
// their constructors protected with this as their friend, so that none is made without it.
struct TFormFactory {
    template <class T, class... Args> static T* New(Args&&... args) {
        return new T(std::forward<Args>(args)...);
    }
};

// A form owned by owner (a Qt parent, not null), built and then finished by AfterConstruction.
template <class T, class... Args> T* CreateForm(QWidget* owner, Args&&... args) {
    Q_ASSERT(owner);
    auto* form = TFormFactory::New<T>(owner, std::forward<Args>(args)...);
    form->AfterConstruction();
    return form;
}

// A form without owner, built and then finished by AfterConstruction.
template <class T, class... Args> std::unique_ptr<T> MakeForm(Args&&... args) {
    std::unique_ptr<T> form(TFormFactory::New<T>(nullptr, std::forward<Args>(args)...));
    form->AfterConstruction();
    return form;
}
