#pragma once
// Hints of controls and menu items. A control's hint is its tool tip; it is also written as its
// status tip, which the application's hint handler reports. A menu item's hint is its status
// tip (QAction::toolTip falls back to the item's text, so it cannot hold an empty hint); the
// hint of an item that opens a sub-menu may also be given as that menu's status tip.
#include <string>

class QAction;
class QWidget;

std::string GetHint(const QWidget* control);
void SetHint(QWidget* control, const std::string& hint);
std::string GetHint(const QAction* item);
void SetHint(QAction* item, const std::string& hint);
// The hint of the control, or of the nearest parent that has one (empty if none has).
std::string EffectiveHint(const QWidget* control);
