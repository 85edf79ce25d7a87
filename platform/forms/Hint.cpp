/*
 * Reads and writes hints through Qt's tool tips and status tips. Setting writes to both places,
 * while reading takes one and falls back to another, so hints given directly in Qt properties are
 * found too.
 */
#include "Hint.h"

#include "QtText.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

std::string GetHint(const QWidget* control) {
    const QString tip = control->toolTip();
    return TextOfQt(tip.isEmpty() ? control->statusTip() : tip);
}

void SetHint(QWidget* control, const std::string& hint) {
    const QString text = QStr(hint);
    control->setToolTip(text);
    control->setStatusTip(text);
}

std::string GetHint(const QAction* item) {
    QString tip = item->statusTip();
    // A window definition gives a sub-menu's hint to the menu itself.
    if (const QMenu* menu = item->menu<QMenu*>(); tip.isEmpty() && menu)
        tip = menu->statusTip().isEmpty() ? menu->toolTip() : menu->statusTip();
    return TextOfQt(tip);
}

void SetHint(QAction* item, const std::string& hint) {
    const QString text = QStr(hint);
    item->setStatusTip(text);
    item->setToolTip(text);
    if (QMenu* menu = item->menu<QMenu*>())
        menu->setStatusTip(text);
}

std::string EffectiveHint(const QWidget* control) {
    // Climbs from the control to its window and stops there, so a dialog without a hint does not
    // take one from the window that owns it. A null control gives an empty hint.
    for (; control; control = control->parentWidget()) {
        std::string hint = GetHint(control);
        if (!hint.empty())
            return hint;
        if (control->isWindow())
            break;
    }
    return {};
}
