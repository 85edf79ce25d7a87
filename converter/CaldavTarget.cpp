/*
 * Turns a typed address into one normal form of collection URL, decides whether that URL may be
 * used, and maps event UIDs to resource names and back. CaldavCollectionUrl comes first, and an
 * empty QUrl from it is what CaldavUrlRefusal turns into a message. CaldavSameEvent compares two
 * calendar texts by content, so that a different stamp or line order does not count as a change.
 * Nothing here keeps state or talks to a server.
 */
#include "CaldavTarget.h"

#include <QHostAddress>

#include <algorithm>
#include <cctype>
#include <vector>

QUrl CaldavCollectionUrl(const std::string& text) {
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return {};
    url.setScheme(scheme);
    url.setQuery(QString());
    url.setFragment(QString());
    url.setUserInfo(QString());
    // Taken and set back in encoded form, so that an escaped slash (%2F) within a segment does not
    // become a separator. The closing slash matters when a resource name is resolved against the
    // URL: without it the name would replace the last segment.
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

bool CaldavIsLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // No name is looked up: for a host name other than localhost the address is null and the
    // answer is false.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::string CaldavUrlRefusal(const QUrl& collection, bool insecure) {
    if (!collection.isValid() || collection.isEmpty())
        return "the calendar address must be an http:// or https:// address of a collection";
    if (collection.scheme() == "https" || insecure || CaldavIsLoopback(collection.host()))
        return {};
    return "plain http:// is used only for this machine (127.0.0.1, ::1, localhost), since it "
           "would send the password and the appointments unencrypted; use https:// or give "
           "--insecure";
}

// Escaping keeps a UID with a slash within one path segment; "12@x" becomes "12%40x.ics".
QByteArray CaldavResourceName(const std::string& uid) {
    return QByteArray::fromStdString(uid).toPercentEncoding() + ".ics";
}

std::string CaldavUidOfResource(const QByteArray& encodedName) {
    const QByteArray name = QByteArray::fromPercentEncoding(encodedName);
    // Four characters or fewer leave no UID before ".ics"; an empty result means the name is not
    // one of CaldavResourceName's form.
    if (name.size() <= 4 || !name.endsWith(".ics"))
        return {};
    return name.left(name.size() - 4).toStdString();
}

namespace {

// The content lines of the first VEVENT, unfolded, with upper-case property names, sorted.
std::vector<std::string> eventLines(const std::string& calendar) {
    std::vector<std::string> lines;
    std::string line;
    bool inEvent = false, done = false;
    auto finish = [&]() {
        if (done)
            return;
        // The name ends at the first parameter or value, so "dtstart;VALUE=DATE:20030105" gives
        // DTSTART and leaves the rest, case included, untouched.
        const size_t nameEnd = line.find_first_of(";:");
        std::string name = line.substr(0, nameEnd);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        const std::string rest = nameEnd == std::string::npos ? "" : line.substr(nameEnd);
        if (name == "BEGIN" && rest == ":VEVENT") {
            inEvent = true;
        } else if (name == "END" && rest == ":VEVENT" && inEvent) {
            done = true;
        } else if (inEvent && name != "DTSTAMP" && name != "LAST-MODIFIED" && name != "CREATED" &&
                   name != "SEQUENCE" && !name.empty()) {
            lines.push_back(name + rest);
        }
        line.clear();
    };
    for (size_t i = 0; i < calendar.size(); ++i) {
        const char c = calendar[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < calendar.size() && calendar[i + 1] == '\n')
            ++i;
        // A line that begins with a blank or tab continues the one before.
        if (i + 1 < calendar.size() && (calendar[i + 1] == ' ' || calendar[i + 1] == '\t')) {
            ++i;
            continue;
        }
        finish();
    }
    if (!line.empty())
        finish();
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// A stored text without event lines is never the same, even when the fresh one has none either.
bool CaldavSameEvent(const std::string& stored, const std::string& fresh) {
    const std::vector<std::string> a = eventLines(stored);
    return !a.empty() && a == eventLines(fresh);
}
