/*
 * Decides whether an address may be requested by comparing origin and decoded path segments with
 * the collection's. Resolve turns an href into an absolute address and passes it through Allows,
 * which builds on SameOrigin. Comparing segments instead of text makes different encodings of one
 * path equal and keeps "/calendar/" from matching "/cal/".
 */
#include "CaldavGate.h"

#include <QList>

namespace {

int portOf(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// The path's segments, each percent-decoded: "/a/b%2Fc/" gives "", "a", "b/c", "". An encoded
// "/" stays inside its segment, so it can neither add a step nor hide one.
QList<QByteArray> segments(const QUrl& url) {
    QList<QByteArray> out;
    for (const QByteArray& raw : url.path(QUrl::FullyEncoded).toLatin1().split('/'))
        out.push_back(QByteArray::fromPercentEncoding(raw));
    return out;
}

// Works on decoded segments, so "%2e%2e" is recognised as ".." as well.
bool dotStep(const QList<QByteArray>& path) {
    for (const QByteArray& segment : path)
        if (segment == "." || segment == "..")
            return true;
    return false;
}

} // namespace

TCaldavGate::TCaldavGate(const QUrl& collection, TScope scope)
    : collection_(collection), scope_(scope) {}

bool TCaldavGate::SameOrigin(const QUrl& url) const {
    return url.isValid() && !collection_.isEmpty() &&
           url.scheme().compare(collection_.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(collection_.host(), Qt::CaseInsensitive) == 0 &&
           portOf(url) == portOf(collection_);
}

bool TCaldavGate::Allows(const QUrl& url) const {
    if (!SameOrigin(url) || !url.userInfo().isEmpty() || url.hasQuery())
        return false;
    const QList<QByteArray> path = segments(url);
    if (path.isEmpty() || !path.front().isEmpty() || dotStep(path))
        return false;
    if (scope_ == TScope::Origin)
        return true;
    const QList<QByteArray> home = segments(collection_);
    if (path == home)
        return true;
    // A member: the collection's segments (its last, empty one aside) and one more, a name.
    if (path.size() != home.size() || path.back().isEmpty())
        return false;
    for (qsizetype i = 0; i + 1 < home.size(); ++i)
        if (path[i] != home[i])
            return false;
    return true;
}

std::optional<QUrl> TCaldavGate::Resolve(const QByteArray& href) const {
    const QUrl given = QUrl::fromEncoded(href.trimmed(), QUrl::TolerantMode);
    // Must precede resolved(), which removes dot steps and would leave nothing for Allows to see.
    if (!given.isValid() || given.isEmpty() || dotStep(segments(given)))
        return std::nullopt;
    QUrl url = collection_.resolved(given);
    url.setFragment(QString());
    if (!Allows(url))
        return std::nullopt;
    return url;
}
