#pragma once
// A WebDAV multistatus answer (PROPFIND, REPORT) read into its responses. Only properties of a
// 2xx propstat count. What the server wrote is data: the hrefs found here still have to pass
// the delivery's TCaldavGate before anything is sent to them.
#include <QByteArray>
#include <QString>

#include <vector>

struct TCaldavResource {
    QByteArray Href;
    QByteArray ETag;
    bool Collection = false;
    bool Calendar = false;
    // calendar-data of a calendar-multiget.
    QByteArray Data;
    QString DisplayName;
    // The hrefs of current-user-principal and calendar-home-set.
    QByteArray Principal;
    QByteArray Home;
};

struct TCaldavMultistatus {
    // False for an answer that is no well-formed DAV:multistatus.
    bool Readable = false;
    std::vector<TCaldavResource> Responses;
};

TCaldavMultistatus CaldavParseMultistatus(const QByteArray& xml);
