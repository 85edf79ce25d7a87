/*
 * Keeps the panels as child labels named Panel0, Panel1 and so on and finds them by those names,
 * so no separate list has to be kept in step. The simple text is shown as a Qt status message in
 * their place.
 */
#include "StatusBar.h"

#include "QtText.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
}

int TStatusBar::AddPanel(const std::string& text, int width) {
    auto* label = new QLabel(QStr(text), this);
    // Counted before the label has its name, so this is the new index: with two panels present it
    // becomes Panel2, and 2 is returned below.
    label->setObjectName(QStringLiteral("Panel%1").arg(PanelCount()));
    label->setProperty("statusPanel", true);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (width > 0)
        label->setFixedWidth(width);
    addWidget(label, width > 0 ? 0 : 1);
    label->setVisible(!simplePanel_);
    return PanelCount() - 1;
}

int TStatusBar::PanelCount() const {
    int count = 0;
    // Stops at the first missing number, so the names must stay without gaps.
    while (Panel(count))
        ++count;
    return count;
}

QLabel* TStatusBar::Panel(int index) const {
    if (index < 0)
        return nullptr;
    return findChild<QLabel*>(QStringLiteral("Panel%1").arg(index), Qt::FindDirectChildrenOnly);
}

std::string TStatusBar::PanelText(int index) const {
    QLabel* label = Panel(index);
    return label ? TextOfQt(label->text()) : std::string();
}

void TStatusBar::SetPanelText(int index, const std::string& text) {
    if (QLabel* label = Panel(index))
        label->setText(QStr(text));
}

void TStatusBar::SetSimpleText(const std::string& text) {
    simpleText_ = text;
    showSimple();
}

void TStatusBar::SetSimplePanel(bool on) {
    simplePanel_ = on;
    for (int i = 0; i < PanelCount(); ++i)
        Panel(i)->setVisible(!on);
    showSimple();
}

void TStatusBar::showSimple() {
    if (simplePanel_)
        showMessage(QStr(simpleText_));
    else
        clearMessage();
}
