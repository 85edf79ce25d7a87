#pragma once
// The window's delivery to a calendar server: the dialog, the events of the open table sent
// with a progress bar and Cancel, and one message box with the counts or the reason it stopped.
#include "CaldavDialog.h"
#include "Export.h"

#include <string>
#include <vector>

class QWidget;
class TIniFile;

// texts: the current language's texts of CaldavTextKeys. Returns whether every event arrived
// (false also when the dialog was cancelled). settings, when given, offers the last address and
// user in the dialog and keeps them once a server took them (section [CALDAV]); the password
// never goes there.
bool DeliverFromWindow(QWidget* parent, TTable& table, const TExportOptions& options,
                       const std::vector<std::string>& texts, TIniFile* settings = nullptr);
