#pragma once
// Delivery of the export's events to a calendar collection (CalDAV): each event is a resource
// of its own named after its UID, so a second delivery replaces instead of doubling.
//
// Before anything is put, the address must be a calendar collection. Then each event is
// created (If-None-Match: *), replaced when its stored form differs (If-Match: its ETag), or
// left as it is. A refusal of one event (403, 507, ...) is counted as failed and the delivery
// goes on; no answer, a wrong password, a time-out or Cancel stop it at once, since every later
// request would fail the same way.
#include "CaldavClient.h"
#include "IcsExport.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TCaldavCounts {
    long long Created = 0;
    long long Updated = 0;
    long long Unchanged = 0;
    long long Failed = 0;
    // Events of the same table no longer in it, removed with prune.
    long long Removed = 0;
};

enum class TCaldavProblem {
    Unreachable,  // no answer: connection refused, name unknown, TLS failed
    TimedOut,     // the server stopped answering
    Unauthorized, // 401: user or password wrong, or none given
    NoCollection, // 404 at the address
    NotCalendar,  // a resource, but no calendar collection
    Refused,      // the server refused one event (or its removal)
    ServerError,  // another status where the delivery cannot go on
    Cancelled,
};

struct TCaldavFailure {
    TCaldavProblem Problem = TCaldavProblem::ServerError;
    // host[:port] of the server, the event's UID (empty for the collection), and the server's
    // status line or Qt's reason.
    std::string Server;
    std::string Event;
    std::string Detail;
};

struct TCaldavResult {
    TCaldavCounts Counts;
    // Set when the delivery stopped before its end.
    std::optional<TCaldavFailure> Stopped;
};

struct TCaldavPlan {
    QUrl Collection;
    bool Prune = false;
    // Which UIDs belong to the table delivered (the only ones prune may remove).
    std::function<bool(const std::string& uid)> OwnUid;
    // Called after every event and removal; done of total.
    std::function<void(long long done, long long total)> Progress;
    // Called for each event refused while the delivery goes on.
    std::function<void(const TCaldavFailure&)> EventFailed;
};

TCaldavResult DeliverToCaldav(TCaldavClient& client, const TCaldavPlan& plan,
                              const std::vector<TIcsItem>& items);

// The events of the open table for a calendar server (those of the iCalendar export, stamped
// now), what the export counted, and which UIDs are this table's and date column's own.
struct TCaldavEvents {
    std::vector<TIcsItem> Items;
    TExportCounts Counts;
    std::function<bool(const std::string& uid)> OwnUid;
};
// Throws as the export does (a column that is no field, a damaged table).
TCaldavEvents ReadCaldavEvents(TTable& table, const TExportOptions& options);

// One English line for a failure (the command-line program's message).
std::string CaldavFailureText(const TCaldavFailure& failure);
