#pragma once
// Finding the calendars of an account, as phones and mail programs do: from the server's
// address or an account address (anna@example.org) through /.well-known/caldav (RFC 6764), the
// user's principal (current-user-principal) and its calendar-home-set, to the calendars there
// with their display names. Every request stays on the origin the user typed (TCaldavGate in
// its Origin scope): a server that points elsewhere is named, not followed.
#include "CaldavClient.h"
#include "CaldavDelivery.h"

#include <optional>
#include <string>
#include <vector>

struct TCaldavCalendar {
    // The collection's address, as a delivery takes it.
    QUrl Url;
    // The server's display name, else the collection's last path step.
    QString Name;
};

struct TCaldavDiscovery {
    std::vector<TCaldavCalendar> Calendars;
    // Set when no calendar was found: why.
    std::optional<TCaldavFailure> Stopped;
};

// Where the search starts: an http(s) address as it is; an account address "user@host" (no
// scheme) as https://host/, with its user part in user when that is empty. Invalid for neither.
QUrl CaldavDiscoveryStart(const std::string& text, std::string* user = nullptr);

// The calendars found from start; client's gate is set to start's origin.
TCaldavDiscovery FindCaldavCalendars(TCaldavClient& client, const QUrl& start);
