/*
 * Brings a calendar collection into line with a list of events over HTTP. A run asks the
 * collection about itself, lists its members, sends the events one after another and does the
 * removals last. The listing, keyed by UID, decides for each event between a fresh PUT and a
 * compare-then-replace. The steps share one result holding the counts and the reason for stopping;
 * a step that returns false ends the run with the counts reached so far. Separate functions word a
 * failure in English and gather the events from a table.
 */
#include "CaldavDelivery.h"

#include "CaldavTarget.h"
#include "Table.h"

#include <QXmlStreamReader>

#include <ctime>
#include <map>
#include <set>

namespace {

constexpr char kDav[] = "DAV:";
constexpr char kCaldav[] = "urn:ietf:params:xml:ns:caldav";

// Serves both PROPFIND requests; the Depth header alone decides whether the answer covers the
// collection itself (0) or its members too (1).
const QByteArray kPropfindBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<d:propfind xmlns:d=\"DAV:\"><d:prop>"
                                 "<d:resourcetype/><d:getetag/>"
                                 "</d:prop></d:propfind>\n";

struct TListedResource {
    // Kept percent-encoded as the server wrote it; urlOf() turns it into a full address.
    QByteArray Href;
    // Keeps its quotes, because it goes back unchanged in If-Match. Empty when the server named
    // none.
    QByteArray ETag;
    bool Calendar = false;
    bool Collection = false;
};

// The responses of a PROPFIND multistatus, by href. Only properties with a 2xx propstat count.
std::vector<TListedResource> parseMultistatus(const QByteArray& xml) {
    std::vector<TListedResource> resources;
    QXmlStreamReader reader(xml);
    TListedResource current;
    // Two flags replace a tree: elements outside a response are skipped, and "collection" or
    // "calendar" count only inside resourcetype.
    bool inResponse = false, inResourceType = false;
    // atEnd() also turns true on an XML error, so broken input ends the loop and only the
    // responses closed before it are returned.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto ns = reader.namespaceUri();
            const auto name = reader.name();
            if (ns == QLatin1String(kDav) && name == QLatin1String("response")) {
                // Starts from a blank record, or the flags and ETag of the previous response would
                // carry over.
                current = {};
                inResponse = true;
            } else if (!inResponse) {
                continue;
            } else if (ns == QLatin1String(kDav) && name == QLatin1String("href")) {
                current.Href = reader.readElementText().trimmed().toUtf8();
            } else if (ns == QLatin1String(kDav) && name == QLatin1String("getetag")) {
                current.ETag = reader.readElementText().trimmed().toUtf8();
            } else if (ns == QLatin1String(kDav) && name == QLatin1String("resourcetype")) {
                inResourceType = true;
            } else if (inResourceType && ns == QLatin1String(kDav) &&
                       name == QLatin1String("collection")) {
                current.Collection = true;
            } else if (inResourceType && ns == QLatin1String(kCaldav) &&
                       name == QLatin1String("calendar")) {
                current.Calendar = true;
            }
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("resourcetype"))
                inResourceType = false;
            else if (reader.namespaceUri() == QLatin1String(kDav) &&
                     reader.name() == QLatin1String("response") && inResponse) {
                inResponse = false;
                // Without an href there is nothing to address later, so such a response is
                // dropped.
                if (!current.Href.isEmpty())
                    resources.push_back(current);
            }
        }
    }
    return resources;
}

// The port appears only when the address names one, since port() is -1 otherwise: host "cal" with
// port 8443 gives "cal:8443", without a port just "cal".
std::string serverOf(const QUrl& url) {
    std::string server = url.host(QUrl::FullyEncoded).toStdString();
    if (url.port() != -1)
        server += ":" + std::to_string(url.port());
    return server;
}

// A body is quoted only when it looks like plain text: status 403 with the body "quota  reached"
// gives "HTTP 403 (quota reached)", while an XML or HTML page, starting with '<', leaves "HTTP
// 403".
std::string statusText(const TCaldavReply& reply) {
    if (!reply.Answered())
        return reply.ErrorText.toStdString();
    std::string text = "HTTP " + std::to_string(reply.Status);
    const QByteArray body = reply.Body.left(200).simplified();
    if (!body.isEmpty() && !body.startsWith('<'))
        text += " (" + body.toStdString() + ")";
    return text;
}

// The problem that stops a delivery for a reply, or nothing when one event's failure only.
std::optional<TCaldavProblem> stopping(const TCaldavReply& reply) {
    // Cancel and time-out are tested before the missing answer, so a reply with either flag is
    // named after it even if it has no answer as well.
    if (reply.Cancelled)
        return TCaldavProblem::Cancelled;
    if (reply.TimedOut)
        return TCaldavProblem::TimedOut;
    if (!reply.Answered())
        return TCaldavProblem::Unreachable;
    if (reply.Unauthorized)
        return TCaldavProblem::Unauthorized;
    // Other statuses, 404 and 500 among them, come out as no stopping problem; the caller has to
    // judge those itself.
    return std::nullopt;
}

// Good for one Run(): the counts and the listing build up in members that nothing resets. Client
// and plan are held by reference and must outlive the object.
class TDelivery {
public:
    TDelivery(TCaldavClient& client, const TCaldavPlan& plan) : client_(client), plan_(plan) {
        server_ = serverOf(plan.Collection);
    }

    TCaldavResult Run(const std::vector<TIcsItem>& items);

private:
    // False (and result_.Stopped set) when the delivery must stop.
    bool checkCollection();
    bool listCollection();
    bool deliver(const TIcsItem& item);
    bool remove(const std::string& uid, const TListedResource& resource);
    // Counts a failed reply of one event; false when it stops the delivery.
    bool eventFailed(const std::string& uid, const TCaldavReply& reply);
    // Only records the reason; the caller must still return false to end the run. The uid is empty
    // when the request concerned the collection.
    void stop(TCaldavProblem problem, const std::string& uid, const TCaldavReply& reply) {
        result_.Stopped = TCaldavFailure{problem, server_, uid, statusText(reply)};
    }
    // Resolving accepts a full address as well as a bare path. fromEncoded() keeps the server's
    // escapes, so "%20" does not become "%2520".
    QUrl urlOf(const QByteArray& href) const {
        return plan_.Collection.resolved(QUrl::fromEncoded(href));
    }

    TCaldavClient& client_;
    const TCaldavPlan& plan_;
    std::string server_;
    TCaldavResult result_;
    // The collection's event resources by the UID their name stands for.
    std::map<std::string, TListedResource> listed_;
};

bool TDelivery::checkCollection() {
    const TCaldavReply reply =
        client_.Send("PROPFIND", plan_.Collection, kPropfindBody,
                     {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}});
    if (const auto problem = stopping(reply)) {
        stop(*problem, {}, reply);
        return false;
    }
    if (reply.Status == 404) {
        stop(TCaldavProblem::NoCollection, {}, reply);
        return false;
    }
    // Only 207 (Multi-Status) carries the listing parsed below. 405 or another success means the
    // address answers but does not speak WebDAV there, hence NotCalendar; a 500, say, becomes
    // ServerError.
    if (reply.Status != 207) {
        stop(reply.Status == 405 || reply.Ok() ? TCaldavProblem::NotCalendar
                                               : TCaldavProblem::ServerError,
             {}, reply);
        return false;
    }
    const std::vector<TListedResource> found = parseMultistatus(reply.Body);
    for (const TListedResource& resource : found)
        if (resource.Calendar)
            return true;
    const bool collection = !found.empty() && found.front().Collection;
    // Filled in directly instead of through stop(): the reply was a proper 207, so its status text
    // would not explain the problem.
    result_.Stopped = TCaldavFailure{TCaldavProblem::NotCalendar,
                                     server_,
                                     {},
                                     collection ? "a collection, but no calendar"
                                                : "a single resource, no collection"};
    return false;
}

// Fills listed_, which deliver() and the prune step rely on, so it has to run before both.
bool TDelivery::listCollection() {
    const TCaldavReply reply =
        client_.Send("PROPFIND", plan_.Collection, kPropfindBody,
                     {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}});
    if (const auto problem = stopping(reply)) {
        stop(*problem, {}, reply);
        return false;
    }
    if (reply.Status != 207) {
        stop(TCaldavProblem::ServerError, {}, reply);
        return false;
    }
    for (const TListedResource& resource : parseMultistatus(reply.Body)) {
        // A Depth 1 answer includes the collection itself, which is no event.
        if (resource.Collection)
            continue;
        QByteArray name = resource.Href;
        if (name.endsWith('/'))
            continue;
        // "/cal/work/a.ics" gives "a.ics"; without a slash lastIndexOf() is -1 and the whole name
        // is kept.
        name = name.mid(name.lastIndexOf('/') + 1);
        const std::string uid = CaldavUidOfResource(name);
        // Resources whose name yields no UID stay out of the map, so they are neither compared nor
        // pruned.
        if (!uid.empty())
            listed_[uid] = resource;
    }
    return true;
}

// Returning true means "go on", not success. A reply that stops the run is not added to Failed; it
// is reported through Stopped alone.
bool TDelivery::eventFailed(const std::string& uid, const TCaldavReply& reply) {
    if (const auto problem = stopping(reply)) {
        stop(*problem, uid, reply);
        return false;
    }
    ++result_.Counts.Failed;
    if (plan_.EventFailed)
        plan_.EventFailed(TCaldavFailure{TCaldavProblem::Refused, server_, uid, statusText(reply)});
    return true;
}

bool TDelivery::deliver(const TIcsItem& item) {
    const QByteArray body = QByteArray::fromStdString(item.Calendar);
    const TCaldavHeaders type = {{"Content-Type", "text/calendar; charset=utf-8"}};
    const auto found = listed_.find(item.Uid);
    if (found == listed_.end()) {
        TCaldavHeaders headers = type;
        // Makes the server refuse the PUT if something has appeared under this name since the
        // listing; that counts as a failed event instead of overwriting it.
        headers.emplaceBack("If-None-Match", "*");
        // Plain joining of encoded text, so the collection address must end in a slash:
        // "/cal/work/" and "a.ics" give "/cal/work/a.ics".
        const QUrl url =
            QUrl::fromEncoded(plan_.Collection.toEncoded() + CaldavResourceName(item.Uid));
        const TCaldavReply reply = client_.Send("PUT", url, body, headers);
        if (!reply.Ok())
            return eventFailed(item.Uid, reply);
        ++result_.Counts.Created;
        return true;
    }
    const QUrl url = urlOf(found->second.Href);
    // The listing holds no event content, so the stored form is fetched first. An unchanged event
    // costs one GET and no PUT.
    const TCaldavReply stored = client_.Send("GET", url);
    if (!stored.Ok())
        return eventFailed(item.Uid, stored);
    if (CaldavSameEvent(stored.Body.toStdString(), item.Calendar)) {
        ++result_.Counts.Unchanged;
        return true;
    }
    // Only the version just read is replaced; one changed meanwhile is reported (412).
    TCaldavHeaders headers = type;
    // The ETag of the GET belongs to the body just compared, so it wins over the older one from
    // the listing. With neither, no If-Match is sent.
    const QByteArray etag = stored.ETag.isEmpty() ? found->second.ETag : stored.ETag;
    if (!etag.isEmpty())
        headers.emplaceBack("If-Match", etag);
    const TCaldavReply reply = client_.Send("PUT", url, body, headers);
    if (!reply.Ok())
        return eventFailed(item.Uid, reply);
    ++result_.Counts.Updated;
    return true;
}

// Uses the ETag from the listing: an event changed on the server since then is not deleted but
// counted as failed.
bool TDelivery::remove(const std::string& uid, const TListedResource& resource) {
    TCaldavHeaders headers;
    if (!resource.ETag.isEmpty())
        headers.emplaceBack("If-Match", resource.ETag);
    const TCaldavReply reply = client_.Send("DELETE", urlOf(resource.Href), {}, headers);
    if (!reply.Ok())
        return eventFailed(uid, reply);
    ++result_.Counts.Removed;
    return true;
}

// The order is fixed: the check guards the listing, and the listing feeds both the deliveries and
// the choice of removals.
TCaldavResult TDelivery::Run(const std::vector<TIcsItem>& items) {
    if (!checkCollection() || !listCollection())
        return result_;
    std::vector<std::pair<std::string, TListedResource>> gone;
    if (plan_.Prune) {
        std::set<std::string> fresh;
        for (const TIcsItem& item : items)
            fresh.insert(item.Uid);
        // Three conditions protect foreign events: the UID is not among the items, OwnUid is set,
        // and it claims the UID. With a, b and c listed, only a in the items and only b owned,
        // just b is removed.
        for (const auto& [uid, resource] : listed_)
            if (!fresh.count(uid) && plan_.OwnUid && plan_.OwnUid(uid))
                gone.emplace_back(uid, resource);
    }
    // Fixed before the first request, so progress runs evenly over both loops: 10 events and 2
    // removals count from 0 to 12, with unchanged and failed events included.
    const long long total = static_cast<long long>(items.size() + gone.size());
    long long done = 0;
    if (plan_.Progress)
        plan_.Progress(done, total);
    for (const TIcsItem& item : items) {
        if (!deliver(item))
            return result_;
        if (plan_.Progress)
            plan_.Progress(++done, total);
    }
    // Removals come last, so a delivery that stops among the events has deleted nothing.
    for (const auto& [uid, resource] : gone) {
        if (!remove(uid, resource))
            return result_;
        if (plan_.Progress)
            plan_.Progress(++done, total);
    }
    return result_;
}

} // namespace

TCaldavResult DeliverToCaldav(TCaldavClient& client, const TCaldavPlan& plan,
                              const std::vector<TIcsItem>& items) {
    return TDelivery(client, plan).Run(items);
}

std::string CaldavFailureText(const TCaldavFailure& failure) {
    const std::string at = "the calendar server " + failure.Server;
    const std::string event = failure.Event.empty() ? "" : " at the event " + failure.Event;
    switch (failure.Problem) {
    case TCaldavProblem::Unreachable:
        return at + " cannot be reached" + event + ": " + failure.Detail;
    case TCaldavProblem::TimedOut:
        return at + " stopped answering" + event + " (time limit reached)";
    case TCaldavProblem::Unauthorized:
        return at + " did not accept the user and password" + event + " (HTTP 401)";
    case TCaldavProblem::NoCollection:
        return at + " has no collection at this address (" + failure.Detail + ")";
    case TCaldavProblem::NotCalendar:
        return at + " has no calendar at this address (" + failure.Detail +
               "); give the address of a calendar collection";
    case TCaldavProblem::Refused:
        return at + " refused the event " + failure.Event + ": " + failure.Detail;
    case TCaldavProblem::ServerError:
        return at + " answered " + failure.Detail + event;
    case TCaldavProblem::Cancelled:
        return "the delivery to " + failure.Server + " was cancelled" + event;
    }
    // Reached only for a value outside the enumerators; with no default label, compilers can warn
    // when a new problem lacks its case.
    return at + ": " + failure.Detail;
}

TCaldavEvents ReadCaldavEvents(TTable& table, const TExportOptions& options) {
    TCaldavEvents events;
    const TIcsSource source = IcsSourceOf(table, options);
    // One time stamp is taken for the whole batch.
    events.Items = IcsItems(table, options, IcsStamp(std::time(nullptr)), events.Counts);
    // Captures source by value, because the local is gone by the time the delivery calls OwnUid.
    events.OwnUid = [source](const std::string& uid) { return source.Owns(uid); };
    return events;
}
