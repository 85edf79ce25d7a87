/*
 * Remembers the requested cursor and shows it through Qt's stack of override cursors. SetCursor
 * keeps at most one entry of its own there, and overridden_ tells whether it exists.
 */
#include "Screen.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

Qt::CursorShape shapeOf(TCursor cursor) {
    switch (cursor) {
    case crHourGlass:
        return Qt::WaitCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

void TScreen::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    // Without a GUI application the value is only remembered.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (cursor == crDefault) {
        if (overridden_)
            QGuiApplication::restoreOverrideCursor();
        overridden_ = false;
    } else if (overridden_) {
        // Replaces the entry instead of adding another, so one restore is enough for crDefault.
        QGuiApplication::changeOverrideCursor(QCursor(shapeOf(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shapeOf(cursor)));
        overridden_ = true;
    }
}
