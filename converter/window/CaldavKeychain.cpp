/*
 * Makes QtKeychain's asynchronous jobs blocking: reading and writing each run a stack job through
 * one helper, then turn its error code into the return value.
 */
#include "CaldavKeychain.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("vornaxel-caldav");

// Runs a keychain job (owned by the caller) to its end.
void runJob(QKeychain::Job& job) {
    // The jobs live on the callers' stack and are read after finishing, so they must not delete
    // themselves.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Window events are still handled while this waits, so other slots may run before it returns.
    loop.exec();
}

} // namespace

QString CaldavKeychainKey(const QString& user, const QString& collection) {
    return user + QLatin1Char('@') + collection;
}

std::optional<QString> CaldavKeychainRead(const QString& key, QString* error) {
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    runJob(job);
    // On success error is left untouched, so callers should test the result first.
    if (job.error() == QKeychain::NoError)
        return job.textData();
    if (error)
        *error = job.error() == QKeychain::EntryNotFound ? QString() : job.errorString();
    return std::nullopt;
}

bool CaldavKeychainWrite(const QString& key, const QString& password, QString* error) {
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(password);
    runJob(job);
    if (job.error() == QKeychain::NoError)
        return true;
    if (error)
        *error = job.errorString();
    return false;
}
