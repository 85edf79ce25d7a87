#pragma once
// vornaxel-export --caldav: the table's events delivered to a calendar collection, with a
// progress line on a terminal and the counts at the end.
#include "Export.h"

#include <string>

struct TCaldavArguments {
    std::string Url;
    std::string User;
    bool Prune = false;
    bool Insecure = false;
    int TimeoutSeconds = 30;
    // A PEM file of certificate authorities trusted besides the system's (else SSL_CERT_FILE).
    std::string CaFile;
};

// The address checks that come before the table is read: empty when fine, else the message.
std::string CaldavArgumentsProblem(const TCaldavArguments& arguments);

// The checks of --list-calendars ADDRESS: empty when fine (arguments.Url set to the address
// the search starts at, and the user of an account address taken), else the message.
std::string CaldavListProblem(TCaldavArguments& arguments, const std::string& address);

// Prints "ADDRESS<TAB>NAME" for each calendar found; the exit code (0 when one was found).
int RunCaldavListCalendars(const TCaldavArguments& arguments);

// Delivers the open table's events; the program's exit code (0 only when every event arrived).
// Messages go to stderr, the counts to stdout.
int RunCaldavExport(TTable& table, const TExportOptions& options,
                    const TCaldavArguments& arguments);
