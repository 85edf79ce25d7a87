/*
 * Reads the XML in one forward pass, with flags that tell which element the reader is inside. The
 * properties of a propstat gather in found and move to response at its end tag, once its status is
 * known; a response moves to the output at its own end tag. The result is all or nothing: Readable
 * is set only after the whole document has been read without an error.
 */
#include "CaldavMultistatus.h"

#include <QXmlStreamReader>

namespace {

constexpr char kDav[] = "DAV:";
constexpr char kCaldav[] = "urn:ietf:params:xml:ns:caldav";

// Compares the namespace, not the prefix, so "d:href" and "D:href" are the same element.
bool is(const QXmlStreamReader& reader, const char* ns, const char* name) {
    return reader.namespaceUri() == QLatin1String(ns) && reader.name() == QLatin1String(name);
}

} // namespace

TCaldavMultistatus CaldavParseMultistatus(const QByteArray& xml) {
    TCaldavMultistatus out;
    QXmlStreamReader reader(xml);
    bool rootSeen = false;
    TCaldavResource response, found;
    bool inResponse = false, inPropstat = false, inResourceType = false;
    bool inPrincipal = false, inHome = false;
    // Applies to a propstat without a status line, whose properties therefore count.
    int status = 200;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (!rootSeen) {
                rootSeen = true;
                if (!is(reader, kDav, "multistatus"))
                    return out;
                // Elements outside a response are passed over, but the reader still descends into
                // them.
                continue;
            }
            if (is(reader, kDav, "response")) {
                response = {};
                inResponse = true;
            } else if (!inResponse) {
                continue;
            } else if (is(reader, kDav, "propstat")) {
                found = {};
                status = 200;
                inPropstat = true;
            } else if (is(reader, kDav, "href")) {
                // readElementText also consumes the end tag, so these elements need no branch
                // below. By default it raises an error on a child element, which makes the whole
                // answer unreadable.
                const QByteArray href = reader.readElementText().trimmed().toUtf8();
                // The same element name has three meanings by place: the principal, the home set,
                // or, outside a propstat, the response's own address. Elsewhere in a propstat it
                // is ignored.
                if (inPrincipal)
                    found.Principal = href;
                else if (inHome)
                    found.Home = href;
                else if (!inPropstat)
                    response.Href = href;
            } else if (!inPropstat) {
                // The status of the response itself is not evaluated: such a response is still
                // listed, with its href and no properties.
                if (is(reader, kDav, "status"))
                    reader.skipCurrentElement();
            } else if (is(reader, kDav, "status")) {
                const QString line = reader.readElementText().simplified();
                // The second word is the code: "HTTP/1.1 404 Not Found" gives 404. A line without
                // a number there gives 0, and the propstat is dropped.
                status = line.section(u' ', 1, 1).toInt();
            } else if (is(reader, kDav, "getetag")) {
                found.ETag = reader.readElementText().trimmed().toUtf8();
            } else if (is(reader, kDav, "displayname")) {
                found.DisplayName = reader.readElementText().trimmed();
            } else if (is(reader, kCaldav, "calendar-data")) {
                found.Data = reader.readElementText().toUtf8();
            } else if (is(reader, kDav, "resourcetype")) {
                inResourceType = true;
            } else if (inResourceType && is(reader, kDav, "collection")) {
                found.Collection = true;
            } else if (inResourceType && is(reader, kCaldav, "calendar")) {
                found.Calendar = true;
            } else if (is(reader, kDav, "current-user-principal")) {
                inPrincipal = true;
            } else if (is(reader, kCaldav, "calendar-home-set")) {
                inHome = true;
            }
        } else if (reader.isEndElement()) {
            if (is(reader, kDav, "resourcetype")) {
                inResourceType = false;
            } else if (is(reader, kDav, "current-user-principal")) {
                inPrincipal = false;
            } else if (is(reader, kCaldav, "calendar-home-set")) {
                inHome = false;
            } else if (is(reader, kDav, "propstat") && inPropstat) {
                inPropstat = false;
                // A response may hold several propstats, typically one for 200 and one for 404.
                // Empty values do not overwrite what an earlier one supplied.
                if (status >= 200 && status < 300) {
                    if (!found.ETag.isEmpty())
                        response.ETag = found.ETag;
                    response.Collection = response.Collection || found.Collection;
                    response.Calendar = response.Calendar || found.Calendar;
                    if (!found.Data.isEmpty())
                        response.Data = found.Data;
                    if (!found.DisplayName.isEmpty())
                        response.DisplayName = found.DisplayName;
                    if (!found.Principal.isEmpty())
                        response.Principal = found.Principal;
                    if (!found.Home.isEmpty())
                        response.Home = found.Home;
                }
            } else if (is(reader, kDav, "response") && inResponse) {
                inResponse = false;
                // Without an href there is no address to relate the properties to.
                if (!response.Href.isEmpty())
                    out.Responses.push_back(response);
            }
        }
    }
    // An answer cut off midway ends in a reader error. The responses read so far are dropped, so
    // that part of a listing is not taken for the whole.
    if (reader.hasError() || !rootSeen) {
        out.Responses.clear();
        return out;
    }
    out.Readable = true;
    return out;
}
