#pragma once
// TCaldavClient: the HTTP requests of a calendar delivery over Qt Network, one at a time, each
// waited for in a local event loop (the window's progress dialog stays live meanwhile). Basic
// and Digest authentication are answered once per request; a second challenge means the user
// or password is wrong. Certificates are verified as Qt does by default.
#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

struct TCaldavReply {
    // The HTTP status, 0 when no answer arrived.
    int Status = 0;
    QByteArray Body;
    QByteArray ETag;
    // No answer: why (Qt's text), and whether it was the time limit or Abort.
    QString ErrorText;
    bool TimedOut = false;
    bool Cancelled = false;
    // The server asked for a user or password and did not take the one given.
    bool Unauthorized = false;

    bool Answered() const { return Status != 0; }
    bool Ok() const { return Status >= 200 && Status < 300; }
};

using TCaldavHeaders = QList<QPair<QByteArray, QByteArray>>;

class TCaldavClient : public QObject {
    Q_OBJECT
public:
    // An empty user answers no challenge. timeoutMs: the most a request may stall.
    TCaldavClient(const QString& user, const QString& password, int timeoutMs,
                  QObject* parent = nullptr);
    ~TCaldavClient() override;

    TCaldavReply Send(const QByteArray& verb, const QUrl& url, const QByteArray& body = {},
                      const TCaldavHeaders& headers = {});

    // Ends the request in flight, and every later one at once, as cancelled.
    void Abort();
    bool Aborted() const { return aborted_; }

private:
    void answerChallenge(QNetworkReply* reply, class QAuthenticator* authenticator);

    QNetworkAccessManager manager_;
    QString user_;
    QString password_;
    int timeoutMs_;
    bool aborted_ = false;
    QPointer<QNetworkReply> current_;
    int challenges_ = 0;
};
