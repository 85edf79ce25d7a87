/*
 * Brings a calendar collection on a CalDAV server in line with a list of events. TDelivery::Run
 * checks the collection, lists its members into listed_ by UID and reads the stored text of those
 * that match an item; then it creates or updates events and, when pruning, deletes the table's own
 * events that are no longer in the list. A step returns false once result_.Stopped is set, and Run
 * then returns the counts reached so far. Refusals that concern a single event are counted and
 * reported, and the run goes on. ReadCaldavEvents prepares the items and the ownership test from a
 * table.
 */
#include "CaldavDelivery.h"

#include "CaldavMultistatus.h"
#include "CaldavTarget.h"
#include "Table.h"

#include <ctime>
#include <map>
#include <set>

namespace {

// Serves both the check and the listing: resourcetype tells calendars and collections from events,
// getetag supplies the value for later If-Match headers.
const QByteArray kPropfindBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<d:propfind xmlns:d=\"DAV:\"><d:prop>"
                                 "<d:resourcetype/><d:getetag/>"
                                 "</d:prop></d:propfind>\n";
const QByteArray kXmlType = "application/xml; charset=utf-8";

// Adds the start of a plain text body to the status; a body beginning with an angle bracket is
// markup and left out, so a 403 with an HTML page gives just "HTTP 403".
std::string statusText(const TCaldavReply& reply) {
    std::string text = "HTTP " + std::to_string(reply.Status);
    const QByteArray body = reply.Body.left(200).simplified();
    if (!body.isEmpty() && !body.startsWith('<'))
        text += " (" + CaldavShownText(body) + ")";
    return text;
}

// Codes without a case of their own become Other; fault also passes on the raw code and Qt's text,
// so the detail is kept.
TCaldavNetReason netReason(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return TCaldavNetReason::Refused;
    case QNetworkReply::HostNotFoundError:
        return TCaldavNetReason::HostNotFound;
    case QNetworkReply::SslHandshakeFailedError:
        return TCaldavNetReason::Certificate;
    case QNetworkReply::RemoteHostClosedError:
        return TCaldavNetReason::Closed;
    default:
        return TCaldavNetReason::Other;
    }
}

// A path may legally contain an ampersand, as in a&b.ics, which would break the XML of the
// multiget body if left bare.
QByteArray xmlEscaped(const QByteArray& text) {
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

// An event the server holds, by the UID its name stands for.
struct TStored {
    QUrl Url;
    QByteArray Href;
    // Empty when the server gave none; PUT and DELETE then carry no If-Match.
    QByteArray ETag;
    // Its calendar, once read (multiget); empty when not read yet.
    QByteArray Data;
    // Kept apart from Data because a successful GET may bring an empty body and still counts as
    // read.
    bool Read = false;
};

// Serves a single Run, since result_ and listed_ only accumulate. Client and plan are held by
// reference and must outlive it.
class TDelivery {
public:
    TDelivery(TCaldavClient& client, const TCaldavPlan& plan)
        : client_(client), plan_(plan), server_(CaldavServerOf(plan.Collection)) {}

    TCaldavResult Run(const std::vector<TIcsItem>& items);

private:
    // False (and result_.Stopped set) when the delivery must stop.
    bool checkCollection();
    bool listCollection();
    bool readStored(const std::vector<TIcsItem>& items);
    bool deliver(const TIcsItem& item);
    bool remove(const std::string& uid, const TStored& stored);
    // The failure of a reply that got no usable answer, or nothing for a plain status.
    std::optional<TCaldavFailure> fault(const TCaldavReply& reply, const std::string& uid) const;
    // Counts a failed reply of one event; false when it stops the delivery.
    bool eventFailed(const std::string& uid, const TCaldavReply& reply);
    void outside(const std::string& uid, const std::string& where);
    // Returns false so that a step can record the failure and leave in one statement.
    bool stopWith(TCaldavFailure failure) {
        result_.Stopped = std::move(failure);
        return false;
    }
    TCaldavFailure failure(TCaldavProblem problem, const std::string& uid = {}) const {
        TCaldavFailure f;
        f.Problem = problem;
        f.Server = server_;
        f.Event = uid;
        return f;
    }

    TCaldavClient& client_;
    const TCaldavPlan& plan_;
    std::string server_;
    TCaldavResult result_;
    // Keyed by UID: if two members yield the same UID, the one listed later replaces the earlier.
    std::map<std::string, TStored> listed_;
};

// Nothing is returned when the server answered with a status other than a refused login; the
// caller then judges that status itself.
std::optional<TCaldavFailure> TDelivery::fault(const TCaldavReply& reply,
                                               const std::string& uid) const {
    TCaldavFailure f = failure(TCaldavProblem::ServerError, uid);
    // Rounded up to whole seconds: 1500 ms gives 2499 / 1000 = 2.
    const long long seconds = (client_.Limits().RequestMs + 999) / 1000;
    switch (reply.Fault) {
    case TCaldavFault::None:
        if (!reply.Unauthorized)
            return std::nullopt;
        f.Problem = reply.NoUser ? TCaldavProblem::NeedsUser : TCaldavProblem::Unauthorized;
        return f;
    case TCaldavFault::Network:
        f.Problem = TCaldavProblem::Unreachable;
        f.Net = netReason(reply.NetError);
        f.NetText = reply.ErrorText.toStdString();
        f.NetCode = static_cast<int>(reply.NetError);
        return f;
    case TCaldavFault::RequestTime:
        f.Problem = reply.Received ? TCaldavProblem::TooSlow : TCaldavProblem::TimedOut;
        f.Number = seconds;
        return f;
    case TCaldavFault::RunTime:
        f.Problem = TCaldavProblem::RunTime;
        // Whole minutes, rounded up: 90000 ms gives 149999 / 60000 = 2.
        f.Number = (client_.Limits().RunMs + 59999) / 60000;
        return f;
    case TCaldavFault::TooLarge:
        f.Problem = TCaldavProblem::TooLarge;
        f.Number = client_.Limits().MaxAnswer / (1024 * 1024);
        return f;
    case TCaldavFault::Blocked:
    case TCaldavFault::Redirect:
        f.Problem = TCaldavProblem::Outside;
        f.Where = CaldavShownText(reply.Where.toEncoded());
        return f;
    case TCaldavFault::Cancelled:
        f.Problem = TCaldavProblem::Cancelled;
        return f;
    }
    return f;
}

// Depth 0 asks about the collection itself, without its members. The failure is prepared as
// ServerError with the status text, and the branches below only narrow its problem.
bool TDelivery::checkCollection() {
    const TCaldavReply reply = client_.Send("PROPFIND", plan_.Collection, kPropfindBody,
                                            {{"Depth", "0"}, {"Content-Type", kXmlType}});
    if (auto f = fault(reply, {}))
        return stopWith(*f);
    TCaldavFailure f = failure(TCaldavProblem::ServerError);
    f.Status = statusText(reply);
    if (reply.Status == 404) {
        f.Problem = TCaldavProblem::NoCollection;
        return stopWith(f);
    }
    if (reply.Status != 207) {
        // A 405, or a success other than 207, comes from a server that does not treat this address
        // as a WebDAV collection; a 403 or 500 stays ServerError.
        if (reply.Status == 405 || reply.Ok())
            f.Problem = TCaldavProblem::NotCalendar;
        return stopWith(f);
    }
    const TCaldavMultistatus found = CaldavParseMultistatus(reply.Body);
    if (!found.Readable || found.Responses.empty()) {
        f.Problem = TCaldavProblem::Unreadable;
        return stopWith(f);
    }
    for (const TCaldavResource& resource : found.Responses)
        if (resource.Calendar)
            return true;
    // Built anew to drop the "HTTP 207" text. front() is valid because an empty list was turned
    // away above.
    f = failure(TCaldavProblem::NotCalendar);
    f.Collection = found.Responses.front().Collection;
    return stopWith(f);
}

// Counts the event as failed without ending the run.
void TDelivery::outside(const std::string& uid, const std::string& where) {
    ++result_.Counts.Failed;
    if (plan_.EventFailed) {
        TCaldavFailure f = failure(TCaldavProblem::Outside, uid);
        f.Where = where;
        plan_.EventFailed(f);
    }
}

// Depth 1 returns the collection and its direct members. Only members whose address passes the
// gate and whose name yields a UID enter listed_; the update and prune steps therefore never touch
// others.
bool TDelivery::listCollection() {
    const TCaldavReply reply = client_.Send("PROPFIND", plan_.Collection, kPropfindBody,
                                            {{"Depth", "1"}, {"Content-Type", kXmlType}});
    if (auto f = fault(reply, {}))
        return stopWith(*f);
    if (reply.Status != 207) {
        TCaldavFailure f = failure(TCaldavProblem::ServerError);
        f.Status = statusText(reply);
        return stopWith(f);
    }
    const TCaldavMultistatus listing = CaldavParseMultistatus(reply.Body);
    if (!listing.Readable) {
        TCaldavFailure f = failure(TCaldavProblem::Unreadable);
        f.Status = statusText(reply);
        return stopWith(f);
    }
    for (const TCaldavResource& resource : listing.Responses) {
        if (resource.Collection)
            continue;
        const std::optional<QUrl> url = client_.Gate().Resolve(resource.Href);
        // The UID for the message comes from the raw href, as there is no resolved URL to take it
        // from when the gate refuses.
        QByteArray name = resource.Href;
        name = name.mid(name.lastIndexOf('/') + 1);
        const std::string uid = CaldavUidOfResource(name);
        if (!url) {
            // Never a request; named, so the user sees what the server tried.
            outside(CaldavShownText(QByteArray::fromStdString(uid)),
                    CaldavShownText(resource.Href));
            continue;
        }
        // The collection lists itself too, and may do so without a collection type.
        if (*url == plan_.Collection)
            continue;
        // Uses the last segment of the encoded path, so /cal/abc.ics gives abc.ics; encoded text
        // is plain ASCII, which toLatin1 keeps intact.
        const std::string memberUid =
            CaldavUidOfResource(url->path(QUrl::FullyEncoded).section(u'/', -1).toLatin1());
        if (!memberUid.empty())
            listed_[memberUid] = TStored{*url, resource.Href, resource.ETag, {}, false};
    }
    return true;
}

// Only events that will be compared are fetched. The pointers into listed_ stay valid because
// std::map nodes do not move and no entry is added or erased after the listing.
bool TDelivery::readStored(const std::vector<TIcsItem>& items) {
    std::vector<TStored*> wanted;
    for (const TIcsItem& item : items)
        if (const auto found = listed_.find(item.Uid); found != listed_.end())
            wanted.push_back(&found->second);
    // The last batch may be shorter: with a batch size of 100, 250 events would go out as 100, 100
    // and 50.
    for (size_t start = 0; start < wanted.size(); start += kCaldavMultigetBatch) {
        const size_t end = std::min(wanted.size(), start + kCaldavMultigetBatch);
        QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<c:calendar-multiget xmlns:d=\"DAV:\" "
                          "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                          "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
        // Answers may come in any order and may spell the href differently, so they are matched by
        // resolved URL; ones not asked for are ignored.
        std::map<QUrl, TStored*> byUrl;
        for (size_t i = start; i < end; ++i) {
            body += "<d:href>" + xmlEscaped(wanted[i]->Url.path(QUrl::FullyEncoded).toUtf8()) +
                    "</d:href>";
            byUrl[wanted[i]->Url] = wanted[i];
        }
        body += "</c:calendar-multiget>\n";
        const TCaldavReply reply = client_.Send("REPORT", plan_.Collection, body,
                                                {{"Depth", "1"}, {"Content-Type", kXmlType}});
        // An oversized batch does not stop the delivery: its reply has status 0, so the check
        // below returns true and deliver reads the remaining events singly.
        if (reply.Fault != TCaldavFault::TooLarge)
            if (auto f = fault(reply, {}))
                return stopWith(*f);
        const TCaldavMultistatus answer = CaldavParseMultistatus(reply.Body);
        // A server without the REPORT: the events are read one by one (deliver).
        if (reply.Status != 207 || !answer.Readable)
            return true;
        for (const TCaldavResource& resource : answer.Responses) {
            const std::optional<QUrl> url = client_.Gate().Resolve(resource.Href);
            const auto found = url ? byUrl.find(*url) : byUrl.end();
            if (found == byUrl.end() || resource.Data.isEmpty())
                continue;
            // An entry skipped above keeps Read false, and deliver fetches it with GET. The ETag
            // sent with the data replaces the listed one, because it belongs to the version being
            // compared.
            found->second->Data = resource.Data;
            found->second->Read = true;
            if (!resource.ETag.isEmpty())
                found->second->ETag = resource.ETag;
        }
    }
    return true;
}

// A plain status such as 403 becomes Refused and the run continues; a timeout, network error or
// refused login stops it, and is then not added to Failed.
bool TDelivery::eventFailed(const std::string& uid, const TCaldavReply& reply) {
    std::optional<TCaldavFailure> f = fault(reply, uid);
    // An address outside the collection and an oversized answer concern this event only.
    if (f && f->Problem != TCaldavProblem::Outside && f->Problem != TCaldavProblem::TooLarge)
        return stopWith(*f);
    if (!f) {
        f = failure(TCaldavProblem::Refused, uid);
        f->Status = statusText(reply);
    }
    ++result_.Counts.Failed;
    if (plan_.EventFailed)
        plan_.EventFailed(*f);
    return true;
}

// Takes one of three ways: create when the UID was not listed, leave alone when the stored event
// is the same, otherwise replace it. A false return ends the whole run.
bool TDelivery::deliver(const TIcsItem& item) {
    const QByteArray body = QByteArray::fromStdString(item.Calendar);
    const TCaldavHeaders type = {{"Content-Type", "text/calendar; charset=utf-8"}};
    const auto found = listed_.find(item.Uid);
    if (found == listed_.end()) {
        TCaldavHeaders headers = type;
        // Makes the server refuse the PUT if the resource exists by now, so an event added since
        // the listing is not overwritten.
        headers.emplaceBack("If-None-Match", "*");
        // The name is appended as it is, so the collection's address must end in a slash;
        // otherwise the name would merge with its last segment.
        const QUrl url =
            QUrl::fromEncoded(plan_.Collection.toEncoded() + CaldavResourceName(item.Uid));
        const TCaldavReply reply = client_.Send("PUT", url, body, headers);
        if (!reply.Ok())
            return eventFailed(item.Uid, reply);
        ++result_.Counts.Created;
        return true;
    }
    TStored& stored = found->second;
    // Reached with Read false when the multiget was unsupported, too large or lacked this event.
    if (!stored.Read) {
        const TCaldavReply reply = client_.Send("GET", stored.Url);
        if (!reply.Ok())
            return eventFailed(item.Uid, reply);
        stored.Data = reply.Body;
        if (!reply.ETag.isEmpty())
            stored.ETag = reply.ETag;
        stored.Read = true;
    }
    if (CaldavSameEvent(stored.Data.toStdString(), item.Calendar)) {
        ++result_.Counts.Unchanged;
        return true;
    }
    // Only the version just read is replaced; one changed meanwhile is reported (412).
    TCaldavHeaders headers = type;
    if (!stored.ETag.isEmpty())
        headers.emplaceBack("If-Match", stored.ETag);
    const TCaldavReply reply = client_.Send("PUT", stored.Url, body, headers);
    if (!reply.Ok())
        return eventFailed(item.Uid, reply);
    ++result_.Counts.Updated;
    return true;
}

// The ETag is the listing's, as events to be removed are never read. One changed since then is
// refused by the server and counted as failed.
bool TDelivery::remove(const std::string& uid, const TStored& stored) {
    TCaldavHeaders headers;
    if (!stored.ETag.isEmpty())
        headers.emplaceBack("If-Match", stored.ETag);
    const TCaldavReply reply = client_.Send("DELETE", stored.Url, {}, headers);
    if (!reply.Ok())
        return eventFailed(uid, reply);
    ++result_.Counts.Removed;
    return true;
}

TCaldavResult TDelivery::Run(const std::vector<TIcsItem>& items) {
    // The order matters: readStored looks items up in listed_, which listCollection fills.
    if (!checkCollection() || !listCollection() || !readStored(items))
        return result_;
    std::vector<std::pair<std::string, TStored>> gone;
    if (plan_.Prune) {
        std::set<std::string> fresh;
        for (const TIcsItem& item : items)
            fresh.insert(item.Uid);
        // An event is deleted only if it is absent from the items and OwnUid claims it; without an
        // OwnUid function nothing is pruned.
        for (const auto& [uid, stored] : listed_)
            if (!fresh.count(uid) && plan_.OwnUid && plan_.OwnUid(uid))
                gone.emplace_back(uid, stored);
    }
    // Deletions count as steps too: 5 items and 2 removals report 0 of 7 up to 7 of 7.
    const long long total = static_cast<long long>(items.size() + gone.size());
    long long done = 0;
    if (plan_.Progress)
        plan_.Progress(done, total);
    // Deliveries come before deletions, so a run stopped while delivering has removed nothing.
    for (const TIcsItem& item : items) {
        if (!deliver(item))
            return result_;
        if (plan_.Progress)
            plan_.Progress(++done, total);
    }
    for (const auto& [uid, stored] : gone) {
        if (!remove(uid, stored))
            return result_;
        if (plan_.Progress)
            plan_.Progress(++done, total);
    }
    return result_;
}

} // namespace

// Ten request limits plus one second per event: 30000 ms and 500 events give 300000 + 500000 =
// 800000 ms. The long constants keep the products out of int range limits.
qint64 CaldavRunLimitMs(int requestMs, size_t events) {
    return 10LL * requestMs + 1000LL * static_cast<qint64>(events);
}

TCaldavResult DeliverToCaldav(TCaldavClient& client, const TCaldavPlan& plan,
                              const std::vector<TIcsItem>& items) {
    return TDelivery(client, plan).Run(items);
}

// The clock is read once, so all events share one stamp. OwnUid captures its own copy of source,
// as it is called after this function has returned.
TCaldavEvents ReadCaldavEvents(TTable& table, const TExportOptions& options) {
    TCaldavEvents events;
    const TIcsSource source = IcsSourceOf(table, options);
    events.Items = IcsItems(table, options, IcsStamp(std::time(nullptr)), events.Counts);
    events.OwnUid = [source](const std::string& uid) { return source.Owns(uid); };
    return events;
}
