/*
 * Gives a QDialog a result that remains readable after it closes. While modal_ is set, accept,
 * reject and Close all go through SetModalResult, which stores the result and ends exec; otherwise
 * they use QDialog's own handling.
 */
#include "Form.h"

#include "ApplicationObject.h"
#include "BitBtn.h"
#include "QtText.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

TForm::TForm(QWidget* owner) : QDialog(owner) {
    // The application object watches every window for hints and tool tips.
    Application();
}

TForm::~TForm() = default;

std::string TForm::Caption() const {
    return TextOfQt(windowTitle());
}

void TForm::SetCaption(const std::string& caption) {
    setWindowTitle(QStr(caption));
}

int TForm::ShowModal() {
    // Clears the result of an earlier showing, which would otherwise be returned if this one
    // closes without a result.
    modalResult_ = mrNone;
    modal_ = true;
    exec();
    modal_ = false;
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

void TForm::SetModalResult(int result) {
    modalResult_ = result;
    // Calls done directly because the accept and reject overrides lead back here. While the form
    // is not visible, the result is only stored.
    if (result != mrNone && modal_ && isVisible())
        QDialog::done(result);
}

void TForm::Close() {
    if (modal_)
        SetModalResult(mrCancel);
    else
        QDialog::reject();
}

void TForm::SetMenu(QMenuBar* menu) {
    menu_ = menu;
    if (!layout()) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
    }
    layout()->setMenuBar(menu);
}

void TForm::SetBorderIcons(unsigned icons) {
    // Keeps just the window type, so that buttons from earlier flags vanish unless icons asks for
    // them again.
    Qt::WindowFlags flags = windowFlags() & Qt::WindowType_Mask;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons & biMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons & biMaximize)
        flags |= Qt::WindowMaximizeButtonHint;
    // Qt hides a visible window when its flags are set, so it must be shown again afterwards.
    setWindowFlags(flags);
}

void TForm::accept() {
    if (modal_)
        SetModalResult(mrOk);
    else
        QDialog::accept();
}

void TForm::reject() {
    // Also reached through the close box.
    if (modal_)
        SetModalResult(mrCancel);
    else
        QDialog::reject();
}

QAbstractButton* TForm::escapeButton() const {
    if (cancelButton_)
        return cancelButton_;
    // Forms owned by this one are its Qt children too, so the window test keeps their Cancel
    // buttons out.
    for (TBitBtn* button : findChildren<TBitBtn*>())
        if (button->Cancel() && button->window() == this)
            return button;
    return nullptr;
}

void TForm::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel) && event->modifiers() == Qt::NoModifier) {
        QAbstractButton* button = escapeButton();
        if (button && button->isVisible() && button->isEnabled())
            button->click();
        // Accepted even without a usable button; otherwise QDialog would close the form on Escape.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm::showEvent(QShowEvent* event) {
    // The base class may place the dialog itself, so centring has to come after it.
    QDialog::showEvent(event);
    if (position_ != poScreenCenter)
        return;
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
