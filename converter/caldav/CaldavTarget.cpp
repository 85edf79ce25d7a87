/*
 * Turns typed addresses, UIDs and server texts into the forms the delivery works with, and decides
 * whether two events mean the same. Collection addresses are reduced to scheme, host, port and a
 * path ending in "/", on which the gate's comparison rests. Resource names and UIDs convert both
 * ways through percent-encoding. For the comparison, eventLines unfolds a calendar, has
 * canonicalLine bring the lines of its first event into one spelling and sorts them, so that
 * order, folding and letter case of names do not count as changes.
 */
#include "CaldavTarget.h"

#include <QHostAddress>

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

QUrl CaldavCollectionUrl(const std::string& text) {
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An empty QUrl is the sign of a refused address; CaldavUrlRefusal turns it into a message.
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return {};
    url.setScheme(scheme);
    url.setQuery(QString());
    url.setFragment(QString());
    url.setUserInfo(QString());
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

TCaldavAddress ParseCaldavAddress(const std::string& text) {
    const QUrl given(QString::fromStdString(text));
    // The text is parsed a second time because the collection address has lost its user part. Of a
    // password in the address, only its presence is passed on.
    return {CaldavCollectionUrl(text), given.userName().toStdString(), !given.password().isEmpty()};
}

bool CaldavIsLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Parses literal addresses without a name lookup, so a host name that merely resolves to this
    // machine does not count.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// An empty string means the address may be used; otherwise the text is the reason it may not.
std::string CaldavUrlRefusal(const QUrl& collection, bool insecure) {
    if (!collection.isValid() || collection.isEmpty())
        return "the calendar address must be an http:// or https:// address of a collection";
    if (collection.scheme() == "https" || insecure || CaldavIsLoopback(collection.host()))
        return {};
    return "plain http:// is used only for this machine (127.0.0.1, ::1, localhost), since it "
           "would send the password and the appointments unencrypted; use https:// or give "
           "--insecure";
}

// Encoding "/" keeps a UID within one path step: "a/b" becomes "a%2Fb.ics", which the gate accepts
// as a direct member.
QByteArray CaldavResourceName(const std::string& uid) {
    return QByteArray::fromStdString(uid).toPercentEncoding() + ".ics";
}

std::string CaldavUidOfResource(const QByteArray& encodedName) {
    const QByteArray name = QByteArray::fromPercentEncoding(encodedName);
    // Empty stands for a name that is no UID plus ".ics"; a bare ".ics" counts as such too, hence
    // the test for more than four characters.
    if (name.size() <= 4 || !name.endsWith(".ics"))
        return {};
    return name.left(name.size() - 4).toStdString();
}

std::string CaldavShownText(const QByteArray& text, int maxChars) {
    QString shown = QString::fromUtf8(text).left(maxChars);
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xFFFD || c.isSurrogate())
            c = u'?';
    }
    return shown.toStdString();
}

namespace {

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// text split at sep, but never inside double quotes.
std::vector<std::string> splitOutsideQuotes(const std::string& text, char sep) {
    // Starts with one part, so even an empty text gives a first element; canonicalLine relies on
    // that for fields.front().
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == sep && !quoted)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? std::string(1, sep) : std::string()) + parts[i];
    return out;
}

// A recurrence rule's meaning: its parts in any order, names in any case, the values of a
// list (BYDAY=MO,TU) in any order.
std::string canonicalRule(const std::string& value) {
    // Empty parts, as from a trailing ";", are dropped. "freq=weekly;BYDAY=TU,MO;" becomes
    // "BYDAY=MO,TU;FREQ=WEEKLY".
    std::vector<std::string> parts;
    for (const std::string& part : splitOutsideQuotes(value, ';')) {
        if (part.empty())
            continue;
        const size_t eq = part.find('=');
        std::vector<std::string> values =
            splitOutsideQuotes(upper(eq == std::string::npos ? "" : part.substr(eq + 1)), ',');
        std::sort(values.begin(), values.end());
        parts.push_back(upper(part.substr(0, eq)) + "=" + joined(values, ','));
    }
    std::sort(parts.begin(), parts.end());
    return joined(parts, ';');
}

// A text value's meaning: "\N" is "\n", and an escaped "," or ";" is the character.
std::string canonicalText(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // Both characters of an escape are consumed together, so an escaped backslash followed by
        // "n" stays a backslash and an "n" and does not turn into a line break. A lone backslash
        // at the end is kept.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out += next == 'n' || next == 'N' ? '\n' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

bool isText(const std::string& name) {
    static const std::set<std::string> names = {"SUMMARY",    "DESCRIPTION", "LOCATION", "COMMENT",
                                                "CATEGORIES", "CONTACT",     "RESOURCES"};
    return names.count(name) > 0;
}

// One content line by its meaning: the name in capitals, the parameters sorted (names in
// capitals, quotes removed, VALUE's value in capitals), the value as its type reads it.
std::string canonicalLine(const std::string& line) {
    // The name and parameters end at the first ":" outside quotes.
    size_t colon = std::string::npos;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    // Without a colon, npos makes the whole line the head and leaves the value empty.
    const std::string head = line.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    std::vector<std::string> fields = splitOutsideQuotes(head, ';');
    const std::string name = upper(fields.front());
    std::vector<std::string> params;
    for (size_t i = 1; i < fields.size(); ++i) {
        const size_t eq = fields[i].find('=');
        const std::string key = upper(fields[i].substr(0, eq));
        std::string v = eq == std::string::npos ? "" : fields[i].substr(eq + 1);
        // Quotes go after the split, when they no longer protect a separator: TZID="Europe/Berlin"
        // and TZID=Europe/Berlin become equal.
        v.erase(std::remove(v.begin(), v.end(), '"'), v.end());
        if (key == "VALUE")
            v = upper(v);
        params.push_back(key + "=" + v);
    }
    std::sort(params.begin(), params.end());
    std::string out = name;
    for (const std::string& p : params)
        out += ";" + p;
    if (name == "RRULE" || name == "EXRULE")
        return out + ":" + canonicalRule(value);
    // Values of other properties are compared exactly as written, because their letter case or
    // backslashes may carry meaning.
    return out + ":" + (isText(name) ? canonicalText(value) : value);
}

// The content lines of the first VEVENT by their meaning, unfolded, sorted.
std::vector<std::string> eventLines(const std::string& calendar) {
    std::vector<std::string> lines;
    std::string line;
    bool inEvent = false, done = false;
    // Takes one complete, unfolded line and empties the buffer for the next. After the first
    // event's end it discards what follows; lines of components nested in the event, such as
    // alarms, are kept.
    auto finish = [&]() {
        if (done || line.empty()) {
            line.clear();
            return;
        }
        const std::string canonical = canonicalLine(line);
        const std::string name = canonical.substr(0, canonical.find_first_of(";:"));
        if (canonical == "BEGIN:VEVENT") {
            inEvent = true;
        } else if (canonical == "END:VEVENT" && inEvent) {
            // The excluded properties record when and how often an event was written, not what it
            // says. A fresh export carries a new DTSTAMP, so comparing it would make unchanged
            // events look changed.
            done = true;
        } else if (inEvent && name != "DTSTAMP" && name != "LAST-MODIFIED" && name != "CREATED" &&
                   name != "SEQUENCE" && !name.empty()) {
            lines.push_back(canonical);
        }
        line.clear();
    };
    for (size_t i = 0; i < calendar.size(); ++i) {
        const char c = calendar[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        // CRLF counts as one line break, as do a bare CR and a bare LF.
        if (c == '\r' && i + 1 < calendar.size() && calendar[i + 1] == '\n')
            ++i;
        // A line that begins with a blank or tab continues the one before.
        if (i + 1 < calendar.size() && (calendar[i + 1] == ' ' || calendar[i + 1] == '\t')) {
            // Skips the blank and returns without finish(), so the next characters join the same
            // line: "SUMMARY:Mee", then " ting", gives "SUMMARY:Meeting".
            ++i;
            continue;
        }
        finish();
    }
    // The last line may lack a line break.
    finish();
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

bool CaldavSameEvent(const std::string& stored, const std::string& fresh) {
    const std::vector<std::string> a = eventLines(stored);
    // A stored text without event lines equals nothing, not even another such text, so an
    // unreadable stored form is not mistaken for an unchanged event.
    return !a.empty() && a == eventLines(fresh);
}

std::string CaldavServerOf(const QUrl& url) {
    std::string server = url.host(QUrl::FullyEncoded).toStdString();
    // The port appears only where the address names one: "host:8443", but plain "host" for the
    // scheme's default.
    if (url.port() != -1)
        server += ":" + std::to_string(url.port());
    return server;
}
