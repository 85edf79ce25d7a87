/*
 * Walks from the address typed to an account's calendar collections in at most four propfind
 * calls: the address itself, the well-known path, the principal, then the home set with its
 * children. A step is skipped when an earlier answer already gave what it would find. The steps
 * share result_: propfind either returns a listing to go on with, or records in result_.Stopped
 * why the search ends and returns nothing, upon which Run hands result_ back as it is. Hrefs taken
 * from answers pass the client's gate before they are requested or listed.
 */
#include "CaldavDiscovery.h"

#include "CaldavMultistatus.h"
#include "CaldavTarget.h"

#include <set>

namespace {

// One body serves all the steps, since a server may reveal the calendar type, the principal or the
// home set at whichever address is asked.
const QByteArray kFindBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<d:propfind xmlns:d=\"DAV:\" "
                             "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
                             "<d:resourcetype/><d:displayname/><d:current-user-principal/>"
                             "<c:calendar-home-set/></d:prop></d:propfind>\n";
const QByteArray kXmlType = "application/xml; charset=utf-8";

// Good for a single Run: result_ and seen_ gather over the search and are not reset.
class TSearch {
public:
    TSearch(TCaldavClient& client, const QUrl& start) : client_(client), start_(start) {}

    TCaldavDiscovery Run();

private:
    // The multistatus of a PROPFIND, or nothing (result_.Stopped set when it must end).
    std::optional<TCaldavMultistatus> propfind(const QUrl& url, const char* depth);
    void addCalendars(const TCaldavMultistatus& listing);
    // Replaces an earlier failure whole, so callers fill in Where, Number or Collection after this
    // call, not before it.
    void fail(TCaldavProblem problem, const std::string& status = {}) {
        TCaldavFailure f;
        f.Problem = problem;
        f.Server = CaldavServerOf(start_);
        f.Status = status;
        result_.Stopped = f;
    }

    TCaldavClient& client_;
    QUrl start_;
    TCaldavDiscovery result_;
    // Addresses already listed, compared after the trailing slash is added.
    std::set<QUrl> seen_;
};

// Three outcomes must be kept apart: nothing means the search has ended, an unreadable multistatus
// means this address did not help, and a readable one can be used.
std::optional<TCaldavMultistatus> TSearch::propfind(const QUrl& url, const char* depth) {
    const TCaldavReply reply =
        client_.Send("PROPFIND", url, kFindBody, {{"Depth", depth}, {"Content-Type", kXmlType}});
    // Tested ahead of Fault, so that a 401 is reported as a matter of credentials whatever Fault
    // holds.
    if (reply.Unauthorized) {
        fail(reply.NoUser ? TCaldavProblem::NeedsUser : TCaldavProblem::Unauthorized);
        return std::nullopt;
    }
    switch (reply.Fault) {
    case TCaldavFault::None:
        break;
    case TCaldavFault::Network: {
        TCaldavFailure f;
        f.Problem = TCaldavProblem::Unreachable;
        f.Server = CaldavServerOf(start_);
        f.NetText = reply.ErrorText.toStdString();
        f.NetCode = static_cast<int>(reply.NetError);
        f.Net = reply.NetError == QNetworkReply::ConnectionRefusedError ? TCaldavNetReason::Refused
                : reply.NetError == QNetworkReply::HostNotFoundError
                    ? TCaldavNetReason::HostNotFound
                : reply.NetError == QNetworkReply::SslHandshakeFailedError
                    ? TCaldavNetReason::Certificate
                    : TCaldavNetReason::Other;
        result_.Stopped = f;
        return std::nullopt;
    }
    case TCaldavFault::Blocked:
    case TCaldavFault::Redirect: {
        fail(TCaldavProblem::Outside);
        result_.Stopped->Where = CaldavShownText(reply.Where.toEncoded());
        return std::nullopt;
    }
    case TCaldavFault::RequestTime:
        fail(reply.Received ? TCaldavProblem::TooSlow : TCaldavProblem::TimedOut);
        // Rounded up to whole seconds: a limit of 1500 ms gives (1500 + 999) / 1000 = 2, and a
        // limit under a second does not show as 0.
        result_.Stopped->Number = (client_.Limits().RequestMs + 999) / 1000;
        return std::nullopt;
    case TCaldavFault::RunTime:
    case TCaldavFault::TooLarge:
    case TCaldavFault::Cancelled:
        fail(reply.Fault == TCaldavFault::Cancelled  ? TCaldavProblem::Cancelled
             : reply.Fault == TCaldavFault::TooLarge ? TCaldavProblem::TooLarge
                                                     : TCaldavProblem::RunTime);
        // The size is cut down to whole MiB, while the run limit is rounded up to minutes: 90000
        // ms gives (90000 + 59999) / 60000 = 2.
        result_.Stopped->Number = reply.Fault == TCaldavFault::TooLarge
                                      ? client_.Limits().MaxAnswer / (1024 * 1024)
                                      : (client_.Limits().RunMs + 59999) / 60000;
        return std::nullopt;
    }
    // Another status, such as 404 at the typed address, does not end the search. The default
    // multistatus has Readable false, so Run tries its next step.
    if (reply.Status != 207)
        return TCaldavMultistatus{};
    return CaldavParseMultistatus(reply.Body);
}

void TSearch::addCalendars(const TCaldavMultistatus& listing) {
    for (const TCaldavResource& resource : listing.Responses) {
        if (!resource.Calendar)
            continue;
        std::optional<QUrl> url = client_.Gate().Resolve(resource.Href);
        if (!url)
            continue;
        // The encoded path is used so that "%2F" within a step stays as it is. "/cal/work" becomes
        // "/cal/work/", the form in which TCaldavGate expects a collection.
        QString path = url->path(QUrl::FullyEncoded);
        if (!path.endsWith(u'/'))
            url->setPath(path + u'/', QUrl::TolerantMode);
        // Comes after the slash is added, so "/cal/work" and "/cal/work/" count as one calendar.
        if (!seen_.insert(*url).second)
            continue;
        QString name = resource.DisplayName;
        // The path ends in "/", so its last section is empty and the name is the one before:
        // "/cal/work/" gives "work". Decoding follows the split, so an encoded slash cannot shift
        // the sections.
        if (name.isEmpty())
            name = QUrl::fromPercentEncoding(
                url->path(QUrl::FullyEncoded).section(u'/', -2, -2).toLatin1());
        result_.Calendars.push_back({*url, name});
    }
}

TCaldavDiscovery TSearch::Run() {
    // Must precede the first request: the principal and the home set usually lie outside the start
    // path, where the narrower Collection scope would refuse them.
    client_.SetGate(TCaldavGate(start_, TCaldavGate::TScope::Origin));
    // The address itself, then the well-known entry of the server.
    std::optional<TCaldavMultistatus> first = propfind(start_, "0");
    if (!first)
        return result_;
    TCaldavResource found;
    // Depth 0 asks about the address alone, so the first response is taken as its description.
    if (first->Readable && !first->Responses.empty())
        found = first->Responses.front();
    if (found.Calendar) {
        addCalendars(*first);
        return result_;
    }
    if (found.Principal.isEmpty() && found.Home.isEmpty()) {
        QUrl known = start_;
        known.setPath(QStringLiteral("/.well-known/caldav"));
        std::optional<TCaldavMultistatus> wellKnown = propfind(known, "0");
        if (!wellKnown)
            return result_;
        // An unhelpful answer leaves found without principal and home, and the search falls back
        // to listing start_ below.
        if (wellKnown->Readable && !wellKnown->Responses.empty())
            found = wellKnown->Responses.front();
    }
    QByteArray home = found.Home;
    // A home set already known saves the request to the principal.
    if (home.isEmpty() && !found.Principal.isEmpty()) {
        const std::optional<QUrl> principal = client_.Gate().Resolve(found.Principal);
        if (!principal) {
            fail(TCaldavProblem::Outside);
            result_.Stopped->Where = CaldavShownText(found.Principal);
            return result_;
        }
        std::optional<TCaldavMultistatus> answer = propfind(*principal, "0");
        if (!answer)
            return result_;
        if (answer->Readable && !answer->Responses.empty())
            home = answer->Responses.front().Home;
    }
    // Without a home set, the address typed may itself hold the calendars.
    const std::optional<QUrl> homeUrl =
        home.isEmpty() ? std::optional<QUrl>(start_) : client_.Gate().Resolve(home);
    if (!homeUrl) {
        fail(TCaldavProblem::Outside);
        result_.Stopped->Where = CaldavShownText(home);
        return result_;
    }
    // Depth 1 covers the home itself and its direct children, so a home that is itself a calendar
    // is found too.
    std::optional<TCaldavMultistatus> listing = propfind(*homeUrl, "1");
    if (!listing)
        return result_;
    // There is no further step to try here, so an unreadable answer now ends the search, unlike in
    // the steps above.
    if (!listing->Readable) {
        fail(TCaldavProblem::Unreadable);
        return result_;
    }
    addCalendars(*listing);
    if (result_.Calendars.empty()) {
        fail(TCaldavProblem::NotCalendar);
        result_.Stopped->Collection = true;
    }
    return result_;
}

} // namespace

QUrl CaldavDiscoveryStart(const std::string& text, std::string* user) {
    const std::string trimmed = QString::fromStdString(text).trimmed().toStdString();
    const size_t at = trimmed.rfind('@');
    if (trimmed.find("://") == std::string::npos && at != std::string::npos && at > 0) {
        if (user && user->empty())
            *user = trimmed.substr(0, at);
        return CaldavCollectionUrl("https://" + trimmed.substr(at + 1) + "/");
    }
    return CaldavCollectionUrl(trimmed);
}

TCaldavDiscovery FindCaldavCalendars(TCaldavClient& client, const QUrl& start) {
    return TSearch(client, start).Run();
}
