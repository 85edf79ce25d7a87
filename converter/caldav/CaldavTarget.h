#pragma once
// Where a calendar server's events go: the collection's address, whether it may be reached over
// plain HTTP, the name of each event's resource, and when a stored event equals a new one.
#include <QUrl>

#include <string>

// The most one request to a calendar server may take, in seconds, unless the command line's
// --timeout says otherwise: the window, its search for calendars and the command line alike.
inline constexpr int kCaldavTimeoutSeconds = 30;

// A calendar address as given, read once: the collection (CaldavCollectionUrl), the user it
// names, and whether it holds a password (refused: a password belongs in no address).
struct TCaldavAddress {
    QUrl Collection;
    std::string User;
    bool HasPassword = false;
};
TCaldavAddress ParseCaldavAddress(const std::string& text);

// The collection's address as the requests use it: its path ends in "/", without query,
// fragment or user. Empty (invalid) for a text that is no http or https address.
QUrl CaldavCollectionUrl(const std::string& text);

// Whether host is a loopback address (127.0.0.0/8, ::1) or the name "localhost".
bool CaldavIsLoopback(const QString& host);
// The server as messages name it: host, and port where one is given.
std::string CaldavServerOf(const QUrl& url);

// Empty when the collection may be reached: HTTPS always, plain HTTP only on this machine
// unless insecure allows it; otherwise the reason, in English.
std::string CaldavUrlRefusal(const QUrl& collection, bool insecure);

// The resource name of an event: its UID percent-encoded (everything but letters, digits and
// "-._~"), then ".ics". A UID cannot step out of the collection or reach another resource.
QByteArray CaldavResourceName(const std::string& uid);

// The UID a resource name of CaldavResourceName stands for, or empty when the name is none.
std::string CaldavUidOfResource(const QByteArray& encodedName);

// A text of the server's (a status line's words, an href) as the messages show it: UTF-8, with
// every control character (C0, DEL, C1: a terminal's escape sequences among them) and every
// invalid byte as "?", at most maxChars characters.
std::string CaldavShownText(const QByteArray& text, int maxChars = 200);

// Whether two calendars hold the same first event by meaning, whatever a server's normalising
// changed: property order, folding, the case of names, the order and quoting of parameters, the
// order of a recurrence rule's parts, and how a text's characters are escaped. DTSTAMP (the
// time of the export) and the properties a server adds on its own are left out.
bool CaldavSameEvent(const std::string& stored, const std::string& fresh);
