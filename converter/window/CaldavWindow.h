#pragma once
// The window's delivery to a calendar server: the dialog, the events of the open table sent
// with a progress bar and Cancel, and one message box with the counts or the reason it stopped.
#include "CaldavDialog.h"
#include "ExportJob.h"

#include <string>
#include <vector>

class QWidget;
class TIniFile;

// request: the export job's request of the window (its target the calendar server), which the
// dialog completes with the address, user, password and prune. texts: the current language's
// texts of CaldavTextKeys. Returns whether every event arrived (false also when the dialog was
// cancelled). settings, when given, offers the last address and user in the dialog and keeps
// them once a server took them (section [CALDAV]); the password never goes there.
bool DeliverFromWindow(QWidget* parent, TTable& table, TExportRequest request,
                       const std::vector<std::string>& texts, TIniFile* settings = nullptr);
