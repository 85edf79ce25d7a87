#pragma once
// TCaldavClient: the HTTP requests of a calendar delivery over Qt Network, one at a time, each
// waited for in a local event loop (the window's progress dialog stays live meanwhile).
//
// Every request, and every redirect, passes the delivery's TCaldavGate first; Basic and Digest
// challenges are answered once per request and only for the gate's origin (a second challenge
// means the user or password is wrong). Each answer is read as it arrives and capped at
// kCaldavMaxAnswer; each request has a whole-request deadline and the run one of its own.
// Certificates are always verified (a private authority may be added, never checks removed).
#include "CaldavGate.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <optional>

// The largest answer read: a listing of 100,000 events with their ETags is about 30 MB, an
// event a few KB; anything beyond is no calendar a table can fill, and memory stays bounded.
inline constexpr qint64 kCaldavMaxAnswer = 64LL * 1024 * 1024;

enum class TCaldavFault {
    None,        // an answer arrived (Status)
    Network,     // no answer: NetError says why
    RequestTime, // the request took longer than its limit
    RunTime,     // the run reached its limit
    TooLarge,    // the answer grew beyond kCaldavMaxAnswer
    Blocked,     // the address failed the gate: nothing was sent (Where)
    Redirect,    // the server redirected outside the gate (Where); not followed
    Cancelled,
};

struct TCaldavReply {
    // The HTTP status, 0 when no answer arrived.
    int Status = 0;
    QByteArray Body;
    QByteArray ETag;
    TCaldavFault Fault = TCaldavFault::None;
    QNetworkReply::NetworkError NetError = QNetworkReply::NoError;
    // Qt's text for a network error (English; the command line adds it).
    QString ErrorText;
    // The address a Blocked request or a refused redirect pointed to.
    QUrl Where;
    // Some of the answer had arrived when the time ran out (a slow server, not a silent one).
    bool Received = false;
    // The server asked for a user or password and did not take the one given (or none).
    bool Unauthorized = false;
    bool NoUser = false;

    bool Answered() const { return Status != 0; }
    bool Ok() const { return Status >= 200 && Status < 300; }
};

using TCaldavHeaders = QList<QPair<QByteArray, QByteArray>>;

struct TCaldavLimits {
    // The most one whole request may take, in ms.
    int RequestMs = 30000;
    // The most the run may take, in ms (0: no limit).
    qint64 RunMs = 0;
    qint64 MaxAnswer = kCaldavMaxAnswer;
};

class TCaldavClient : public QObject {
    Q_OBJECT
public:
    // An empty user answers no challenge. The run's clock starts here.
    TCaldavClient(const TCaldavGate& gate, const QString& user, const QString& password,
                  const TCaldavLimits& limits, QObject* parent = nullptr);
    ~TCaldavClient() override;

    TCaldavReply Send(const QByteArray& verb, const QUrl& url, const QByteArray& body = {},
                      const TCaldavHeaders& headers = {});

    const TCaldavGate& Gate() const { return gate_; }
    void SetGate(const TCaldavGate& gate) { gate_ = gate; }
    const TCaldavLimits& Limits() const { return limits_; }
    bool HasUser() const { return !user_.isEmpty(); }
    // Certificate authorities trusted besides the system's.
    void AddCaCertificates(const QList<QSslCertificate>& certificates);
    // Requests sent so far (the ones the gate stopped are not counted).
    long long Requests() const { return requests_; }

    // Ends the request in flight, and every later one at once, as cancelled.
    void Abort();

private:
    void answerChallenge(QNetworkReply* reply, class QAuthenticator* authenticator);

    QNetworkAccessManager manager_;
    TCaldavGate gate_;
    QString user_;
    QString password_;
    TCaldavLimits limits_;
    QDeadlineTimer run_;
    QList<QSslCertificate> authorities_;
    bool aborted_ = false;
    QPointer<QNetworkReply> current_;
    int challenges_ = 0;
    long long requests_ = 0;
};

// The certificates of a PEM file (a private certificate authority), or nothing with the reason
// in error.
std::optional<QList<QSslCertificate>> CaldavReadCaFile(const QString& path, QString* error);
