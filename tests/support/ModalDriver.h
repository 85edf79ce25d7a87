#pragma once
// Answers the next modal window: once it is shown, the action runs on it (from the event
// loop the modal window runs).
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

inline void WhenModal(std::function<void(QWidget*)> action, int attempts = 200) {
    QTimer::singleShot(0, [action, attempts] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible())
            action(modal);
        else if (attempts > 0)
            WhenModal(action, attempts - 1);
    });
}
