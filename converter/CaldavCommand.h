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
};

// The address checks that come before the table is read: empty when fine, else the message.
std::string CaldavArgumentsProblem(const TCaldavArguments& arguments);

// Delivers the open table's events; the program's exit code (0 only when every event arrived).
// Messages go to stderr, the counts to stdout.
int RunCaldavExport(TTable& table, const TExportOptions& options,
                    const TCaldavArguments& arguments);
