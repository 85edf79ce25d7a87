#pragma once
// vornaxel-export's calendar side: the settings of --caldav and --list-calendars, the password
// from the environment or the terminal, a progress line on a terminal, and the run's result in
// the command line's words.
#include "ExportJob.h"

#include <functional>
#include <optional>
#include <string>

// The message of a calendar setting's problem (a password in the address, an address refused, a
// bad time limit); url: the address as checked.
std::string CalendarIssueText(const TRequestIssue& issue, const std::string& url);

// The checks of --list-calendars ADDRESS: empty when fine (settings.Url set to the address the
// search starts at, and the user of an account address taken), else the message.
std::string CaldavListProblem(TCalendarSettings& settings, const std::string& address);

// Prints "ADDRESS<TAB>NAME" for each calendar found; the exit code (0 when one was found).
int RunCaldavListCalendars(const TCalendarSettings& settings);

// Runs the request (its target the calendar server) on the open table and reports: progress and
// refused events on stderr, the counts on stdout. The exit code (0 only when every event
// arrived). otherFailure reports a failure that is no calendar's (a column the table lacks).
int RunCaldavCommand(const TExportRequest& request, TTable& table,
                     const std::function<int(const TExportError&)>& otherFailure);
