/*
 * Runs one HTTP request to its end inside a nested event loop and folds whatever ended it into a
 * single TCaldavReply. Send first checks the abort flag, the gate and the run's remaining time;
 * after that, reply signals and a timer either collect body pieces or record a fault and abort.
 * Abort and the login handler reach the running request through current_, which is set only while
 * Send works on it. A fault recorded by Send itself outranks any HTTP status that had already
 * arrived.
 */
#include "CaldavClient.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QFile>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>

namespace {

constexpr qint64 kReadBuffer = 1024 * 1024;

} // namespace

// RunMs 0 becomes a Forever timer, whose remainingTime() is -1, not 0; Send relies on that
// difference.
TCaldavClient::TCaldavClient(const TCaldavGate& gate, const QString& user, const QString& password,
                             const TCaldavLimits& limits, QObject* parent)
    : QObject(parent), gate_(gate), user_(user), password_(password), limits_(limits),
      run_(limits.RunMs > 0 ? QDeadlineTimer(limits.RunMs)
                            : QDeadlineTimer(QDeadlineTimer::Forever)) {
    // Each redirect is put to the gate before it is followed (Send).
    manager_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    // The slot must run directly, not queued: Qt reads the authenticator as soon as the signal
    // returns.
    connect(&manager_, &QNetworkAccessManager::authenticationRequired, this,
            &TCaldavClient::answerChallenge);
}

TCaldavClient::~TCaldavClient() {
    password_.fill(u'\0');
}

void TCaldavClient::AddCaCertificates(const QList<QSslCertificate>& certificates) {
    authorities_ += certificates;
}

// The counter rises only for the current reply and a client with a user: the first challenge sees
// 0 and is answered, the second sees 1 and is left alone.
void TCaldavClient::answerChallenge(QNetworkReply* reply, QAuthenticator* authenticator) {
    // Left unanswered, Qt ends the request with an authentication error. The password goes
    // only to the collection's own origin, whatever address the request ended up at.
    if (reply != current_ || user_.isEmpty() || challenges_++ > 0 ||
        !gate_.SameOrigin(reply->url()))
        return;
    authenticator->setUser(user_);
    authenticator->setPassword(password_);
}

// The flag is never cleared, so a client that was aborted once cannot be used again.
void TCaldavClient::Abort() {
    aborted_ = true;
    if (current_)
        current_->abort();
}

// Not re-entrant: the local loop runs other events meanwhile, and a second Send started from one
// of them would overwrite current_ and challenges_.
TCaldavReply TCaldavClient::Send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                                 const TCaldavHeaders& headers) {
    TCaldavReply result;
    if (aborted_) {
        result.Fault = TCaldavFault::Cancelled;
        return result;
    }
    if (!gate_.Allows(url)) {
        result.Fault = TCaldavFault::Blocked;
        result.Where = url;
        return result;
    }
    const qint64 runLeft = run_.remainingTime();
    if (runLeft == 0) {
        result.Fault = TCaldavFault::RunTime;
        return result;
    }
    // The shorter limit wins and decides which fault a timeout reports: with 12000 ms of the run
    // left and RequestMs 30000, the timer gets 12000 and reports RunTime. A negative runLeft means
    // no run limit.
    const bool runBound = runLeft > 0 && runLeft < limits_.RequestMs;
    const int limitMs = runBound ? static_cast<int>(runLeft) : limits_.RequestMs;

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("vornaxel"));
    if (!authorities_.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(authorities_);
        request.setSslConfiguration(ssl);
    }
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    challenges_ = 0;
    ++requests_;
    QNetworkReply* reply = manager_.sendCustomRequest(request, verb, body);
    current_ = reply;
    // Qt's own buffer would otherwise take in whatever the server sends faster than it is read.
    reply->setReadBufferSize(kReadBuffer);

    TCaldavFault fault = TCaldavFault::None;
    // Keeps the first reason and sets it before abort(), which finishes the reply with
    // OperationCanceledError and would hide the real cause.
    const auto end = [&](TCaldavFault why) {
        if (fault == TCaldavFault::None)
            fault = why;
        reply->abort();
    };
    // The answer is taken as it arrives, so a huge one is stopped at the cap; kept in pieces
    // (joined once at the end) so that no growing buffer is copied over and over.
    QList<QByteArray> pieces;
    qint64 received = 0;
    const auto take = [&]() {
        const QByteArray chunk = reply->readAll();
        result.Received = result.Received || !chunk.isEmpty();
        received += chunk.size();
        // An answer of exactly MaxAnswer bytes still passes; one byte more drops all pieces.
        if (received > limits_.MaxAnswer) {
            pieces.clear();
            end(TCaldavFault::TooLarge);
            return;
        }
        pieces.push_back(chunk);
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply,
            [&]() { end(runBound ? TCaldavFault::RunTime : TCaldavFault::RequestTime); });
    connect(reply, &QNetworkReply::readyRead, reply, take);
    // A declared length over the cap ends the request before its body is read; without the header,
    // take does the counting.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [&]() {
        bool known = false;
        const qint64 length =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > limits_.MaxAnswer)
            end(TCaldavFault::TooLarge);
    });
    // Under the user-verified policy Qt waits here until redirectAllowed is emitted. Body bytes of
    // the redirecting answer are dropped, as they are no part of the final one.
    connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        if (gate_.Allows(target)) {
            pieces.clear();
            received = 0;
            emit reply->redirectAllowed();
        } else {
            result.Where = target;
            end(TCaldavFault::Redirect);
        }
    });
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(limitMs);
    // A reply that is already finished emits no further signal, so entering the loop would wait
    // forever.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    current_ = nullptr;
    // Bytes that came with the end of the reply may not have been announced by readyRead.
    if (fault == TCaldavFault::None && reply->bytesAvailable() > 0)
        take();
    if (fault == TCaldavFault::None) {
        result.Body.reserve(received);
        for (const QByteArray& piece : pieces)
            result.Body += piece;
    }
    pieces.clear();

    const QNetworkReply::NetworkError error = reply->error();
    // A missing status attribute converts to 0, the value Answered() treats as no answer.
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.ETag = reply->rawHeader("ETag");
    if (fault != TCaldavFault::None) {
        result.Fault = fault;
        result.Status = 0;
        result.Body.clear();
    } else if (error == QNetworkReply::AuthenticationRequiredError || result.Status == 401) {
        result.Unauthorized = true;
        result.NoUser = user_.isEmpty();
        result.Status = 401;
    } else if (!result.Answered()) {
        result.Fault = aborted_ || error == QNetworkReply::OperationCanceledError
                           ? TCaldavFault::Cancelled
                           : TCaldavFault::Network;
        result.NetError = error;
        result.ErrorText = reply->errorString();
    }
    // The lambdas hold references to locals of this call, while deleteLater keeps the reply alive
    // after the return.
    reply->disconnect();
    reply->deleteLater();
    return result;
}

// PEM is tried first, then DER. A returned list is never empty, and error may be null.
std::optional<QList<QSslCertificate>> CaldavReadCaFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // A bundle of authorities is a few hundred KB; more is no certificate file.
    const QByteArray pem = file.read(16 * 1024 * 1024);
    QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty())
        certificates = QSslCertificate::fromData(pem, QSsl::Der);
    if (certificates.isEmpty()) {
        if (error)
            *error = QStringLiteral("no certificate in the file");
        return std::nullopt;
    }
    return certificates;
}
