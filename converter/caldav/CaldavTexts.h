#pragma once
// The calendar delivery's texts: their keys in the language files, and the one function that
// words a failure for the window and the command line alike.
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The dialog's and the delivery's texts in the current language (CP1252), in this order; their
// keys are CaldavTextKeys.
enum TCaldavText : int {
    ctTitle,
    ctUrl,
    ctUser,
    ctPassword,
    ctRemember,
    ctPrune,
    ctProgress, // %1 server
    ctCounts,   // %1 created, %2 updated, %3 unchanged, %4 failed, %5 removed
    ctDone,
    ctFailedEvents, // %1 number
    ctUnreachable,  // %1 server, %2 reason
    ctTimedOut,     // %1 server
    ctUnauthorized, // %1 server
    ctNoCollection, // %1 server, %2 status
    ctNotCalendar,  // %1 server, %2 status
    ctRefused,      // %1 server, %2 event, %3 status
    ctServerError,  // %1 server, %2 status
    ctCancelled,
    ctAtEvent, // %1 event
    ctBadUrl,
    ctNoPassword,
    ctKeychainFailed, // %1 reason
    ctTooSlow,        // %1 server, %2 seconds
    ctRunLimit,       // %1 server, %2 minutes
    ctNeedsUser,      // %1 server
    ctUnreadable,     // %1 server
    ctTooLarge,       // %1 server, %2 MiB
    ctOutside,        // %1 server, %2 address
    ctNetRefused,
    ctNetHost,
    ctNetCertificate,
    ctNetClosed,
    ctNetOther, // %1 number
    ctNoCalendarHere,
    ctSingleResource,
    ctFind,
    ctCalendar,
    kCaldavTextCount
};
inline constexpr const char* CaldavTextKeys[kCaldavTextCount] = {
    "~CALDAV_TITLE",
    "~CALDAV_URL",
    "~CALDAV_USER",
    "~CALDAV_PASSWORD",
    "~CALDAV_REMEMBER",
    "~CALDAV_PRUNE",
    "~CALDAV_PROGRESS",
    "~CALDAV_COUNTS",
    "~CALDAV_DONE",
    "~CALDAV_FAILED_EVENTS",
    "~CALDAV_UNREACHABLE",
    "~CALDAV_TIMEOUT",
    "~CALDAV_UNAUTHORIZED",
    "~CALDAV_NO_COLLECTION",
    "~CALDAV_NOT_CALENDAR",
    "~CALDAV_REFUSED",
    "~CALDAV_SERVER_ERROR",
    "~CALDAV_CANCELLED",
    "~CALDAV_AT_EVENT",
    "~CALDAV_BAD_URL",
    "~CALDAV_NO_PASSWORD",
    "~CALDAV_KEYCHAIN_FAILED",
    "~CALDAV_TOO_SLOW",
    "~CALDAV_RUN_LIMIT",
    "~CALDAV_NEEDS_USER",
    "~CALDAV_UNREADABLE",
    "~CALDAV_TOO_LARGE",
    "~CALDAV_OUTSIDE",
    "~CALDAV_NET_REFUSED",
    "~CALDAV_NET_HOST",
    "~CALDAV_NET_CERTIFICATE",
    "~CALDAV_NET_CLOSED",
    "~CALDAV_NET_OTHER",
    "~CALDAV_NO_CALENDAR_HERE",
    "~CALDAV_SINGLE_RESOURCE",
    "~CALDAV_FIND",
    "~CALDAV_CALENDAR",
};
static_assert(CaldavTextKeys[kCaldavTextCount - 1] != nullptr, "a key for every TCaldavText");

// pattern (CP1252) with "%1" ... "%9" replaced by args, in one pass (a replaced text is not
// searched again).
QString CaldavFill(const std::string& pattern, const QStringList& args = {});

struct TCaldavFailure;
// The message of a failure, the one place that words it: every detail from texts (the window's:
// the current language's, indexed by TCaldavText; the command line's: CaldavCommandTexts()), only
// the server's own status line ("HTTP 404 (...)") as it sent it. The place of the event: where
// eventInside, the pattern's "%9" (the command line's sentences name it mid-way); else
// ctAtEvent's text after the message (the language files' way).
QString CaldavFailureMessage(const std::vector<std::string>& texts, const TCaldavFailure& f,
                             bool eventInside = false);

// The command line's texts for CaldavFailureMessage (English, ASCII, with "%9" for the event).
const std::vector<std::string>& CaldavCommandTexts();
