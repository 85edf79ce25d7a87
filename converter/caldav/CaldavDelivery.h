#pragma once
// Delivery of the export's events to a calendar collection (CalDAV): each event is a resource
// of its own named after its UID, so a second delivery replaces instead of doubling.
//
// Before anything is put, the address must be a calendar collection. Then each event is
// created (If-None-Match: *), replaced when its stored form differs in meaning (If-Match: its
// ETag), or left as it is; the stored forms are read in batches (calendar-multiget), one GET
// each only where the server has no such REPORT. A refusal of one event (403, 507, ...) and an
// href of the server's answers that points outside the collection are counted as failed and
// the delivery goes on; no answer, a wrong password, a time limit or Cancel stop it at once,
// since every later request would fail the same way.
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
    Unreachable,  // no answer: connection refused, name unknown, TLS failed (Network)
    TimedOut,     // a request got no answer within its limit
    TooSlow,      // a request's answer was still arriving at its limit
    RunTime,      // the run reached its limit
    Unauthorized, // 401: user or password wrong
    NeedsUser,    // 401 and no user given
    NoCollection, // 404 at the address
    NotCalendar,  // a resource, but no calendar collection
    Unreadable,   // an answer that is no readable WebDAV listing
    TooLarge,     // an answer above kCaldavMaxAnswer
    Outside,      // the server named (or redirected to) an address outside the collection
    Refused,      // the server refused one event (or its removal)
    ServerError,  // another status where the delivery cannot go on
    Cancelled,
};

// Why a network request got no answer, in words of our own.
enum class TCaldavNetReason { None, Refused, HostNotFound, Certificate, Closed, Other };

struct TCaldavFailure {
    TCaldavProblem Problem = TCaldavProblem::ServerError;
    // host[:port] of the server, and the event's UID (empty for the collection).
    std::string Server;
    std::string Event;
    // The server's status line, "HTTP 404 (its short text)", where it answered.
    std::string Status;
    // Unreachable: why, and Qt's text (English) and error number.
    TCaldavNetReason Net = TCaldavNetReason::None;
    std::string NetText;
    int NetCode = 0;
    // Outside: the address named.
    std::string Where;
    // NotCalendar without a status: whether the address is a collection at all.
    bool Collection = false;
    // TimedOut, TooSlow: seconds; RunTime: minutes; TooLarge: MiB.
    long long Number = 0;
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
    // Called for each event refused (or href refused by the gate) while the delivery goes on.
    std::function<void(const TCaldavFailure&)> EventFailed;
};

// The stored forms of how many events one calendar-multiget asks for.
inline constexpr int kCaldavMultigetBatch = 200;

// The run's limit for a delivery of so many events: ten whole-request limits, plus a second
// per event (a server that takes longer per event is too slow to be waited for).
qint64 CaldavRunLimitMs(int requestMs, size_t events);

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
// A failure's message: CaldavFailureMessage (CaldavTexts.h).
