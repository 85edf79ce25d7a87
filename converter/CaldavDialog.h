#pragma once
// TCaldavDialog: where the window delivers the events to: the calendar collection's address
// (typed, or chosen by name among the calendars found from a server's or account's address),
// the user and the password (or the one remembered in the secret service), whether to remember
// it there, and whether to remove the table's vanished events. OK checks the address and that
// a password is at hand before the dialog closes.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TCaldavDialog;
}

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
// The message of a failure in the current language: every detail from texts, only the server's
// own status line ("HTTP 404 (...)") as it sent it.
QString CaldavFailureMessage(const std::vector<std::string>& texts, const TCaldavFailure& f);

class TCaldavDialog : public QDialog {
    Q_OBJECT
public:
    TCaldavDialog(const std::vector<std::string>& texts, QWidget* parent = nullptr);
    ~TCaldavDialog() override;

    QString Url() const;
    QString User() const;
    // Fills the address and the user (the last ones used).
    void Offer(const QString& url, const QString& user);
    // The password typed, or after OK the one remembered when none was typed.
    QString Password() const { return password_; }
    bool Remember() const;
    bool Prune() const;
    // Whether the password came from the secret service.
    bool Remembered() const { return remembered_; }

    void accept() override;

private:
    // Finds the calendars of the address typed (a server's, an account's, a calendar's) and
    // offers them by name; choosing one puts its address into the address field.
    void findCalendars();

    std::unique_ptr<Ui::TCaldavDialog> ui;
    const std::vector<std::string>& texts_;
    QString password_;
    bool remembered_ = false;
};
