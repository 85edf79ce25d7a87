#pragma once
// TCaldavGate: the one place that decides where a calendar delivery may send a request. Every
// address goes through it: the collection the user gave, the hrefs of the server's listings and
// answers, and the targets of redirects. What a server names is data, never an order: an
// address outside the gate never becomes a request, and the password is given only to the
// collection's origin.
#include <QByteArray>
#include <QUrl>

#include <optional>

class TCaldavGate {
public:
    enum class TScope {
        // The collection itself and its direct members (a delivery).
        Collection,
        // Any path of the collection's origin (finding the calendars of an account).
        Origin,
    };
    // collection: as CaldavCollectionUrl made it (path ending in "/").
    explicit TCaldavGate(const QUrl& collection, TScope scope = TScope::Collection);

    const QUrl& Collection() const { return collection_; }
    TScope Scope() const { return scope_; }

    // Same scheme, host and port as the collection (http after https is another origin).
    bool SameOrigin(const QUrl& url) const;
    // Whether a request may go to url: same origin, no user in it, no query, no "." or ".."
    // path step, and (in Collection scope) the collection or one resource directly in it.
    bool Allows(const QUrl& url) const;
    // The address an href of the server's answer stands for (resolved against the collection),
    // or nothing when the gate refuses it. An href with a "." or ".." step is refused before it
    // is resolved, whatever it would resolve to.
    std::optional<QUrl> Resolve(const QByteArray& href) const;

private:
    QUrl collection_;
    TScope scope_;
};
