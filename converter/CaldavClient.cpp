/*
 * Turns Qt's asynchronous HTTP into a call that returns a finished result. Send keeps its reply in
 * current_ while a local event loop runs, and in that time answerChallenge and Abort act on it.
 * Calls must not overlap, since a nested Send would replace current_. aborted_ is never reset, so
 * after Abort each further Send returns at once without touching the network.
 */
#include "CaldavClient.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkRequest>

TCaldavClient::TCaldavClient(const QString& user, const QString& password, int timeoutMs,
                             QObject* parent)
    : QObject(parent), user_(user), password_(password), timeoutMs_(timeoutMs) {
    // A redirect may not take the password or the appointments to another server or scheme.
    manager_.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    connect(&manager_, &QNetworkAccessManager::authenticationRequired, this,
            &TCaldavClient::answerChallenge);
}

TCaldavClient::~TCaldavClient() {
    password_.fill(u'\0');
}

void TCaldavClient::answerChallenge(QNetworkReply* reply, QAuthenticator* authenticator) {
    // Left unanswered, Qt ends the request with an authentication error.
    if (reply != current_ || user_.isEmpty() || challenges_++ > 0)
        return;
    authenticator->setUser(user_);
    authenticator->setPassword(password_);
}

void TCaldavClient::Abort() {
    aborted_ = true;
    if (current_)
        current_->abort();
}

TCaldavReply TCaldavClient::Send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                                 const TCaldavHeaders& headers) {
    TCaldavReply result;
    if (aborted_) {
        result.Cancelled = true;
        result.ErrorText = QStringLiteral("cancelled");
        return result;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs_);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("vornaxel"));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // answerChallenge counts from here: the first challenge finds 0 and is answered, the second
    // finds 1 and is left.
    challenges_ = 0;
    QNetworkReply* reply = manager_.sendCustomRequest(request, verb, body);
    current_ = reply;
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and the loop would never
    // end.
    if (!reply->isFinished())
        loop.exec();
    current_ = nullptr;

    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.Body = reply->readAll();
    result.ETag = reply->rawHeader("ETag");
    const QNetworkReply::NetworkError error = reply->error();
    // Setting Status here makes Answered() true, so a refused login gets no ErrorText below.
    if (error == QNetworkReply::AuthenticationRequiredError || result.Status == 401) {
        result.Unauthorized = true;
        result.Status = 401;
    }
    if (!result.Answered()) {
        result.ErrorText = reply->errorString();
        // Qt reports a transfer timeout and an abort with the same error; aborted_ tells them
        // apart.
        if (error == QNetworkReply::OperationCanceledError) {
            result.Cancelled = aborted_;
            result.TimedOut = !aborted_;
        }
    }
    reply->deleteLater();
    return result;
}
