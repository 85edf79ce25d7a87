#pragma once
// Driving modal windows from a test: the action runs from the event loop the modal window runs.
#include "Form.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// The result RunModal gives when the act did not close the form.
constexpr int NeverClosed = 99;

// Shows the form modally, lets the user act once it is shown, and returns the result; a form
// the act does not close is closed with NeverClosed, so that a failing test does not hang.
inline int RunModal(TForm& form, const std::function<void()>& act) {
    auto running = std::make_shared<bool>(true);
    QTimer::singleShot(0, &form, [&form, act, running] {
        act();
        QTimer::singleShot(0, &form, [&form, running] {
            if (*running && form.IsModalShowing())
                form.SetModalResult(NeverClosed);
        });
    });
    const int result = form.ShowModal();
    *running = false;
    return result;
}

// Answers the next modal window: once it is shown, the action runs on it.
inline void WhenModal(std::function<void(QWidget*)> action, int attempts = 200) {
    QTimer::singleShot(0, [action, attempts] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible())
            action(modal);
        else if (attempts > 0)
            WhenModal(action, attempts - 1);
    });
}
