/*
 * Runs the command line side of a calendar delivery: one path lists the calendars an account
 * offers, the other reads a table and sends its events. The checks return a message, or an empty
 * string for no problem; the two run functions gather password and certificates, build a client
 * and hand it to discovery or delivery. CaldavListProblem also rewrites the arguments, so it has
 * to run before RunCaldavListCalendars. Results go to stdout, messages and progress to stderr, and
 * a run returns 0 or 1.
 */
#include "CaldavCommand.h"

#include "CaldavClient.h"
#include "CaldavDelivery.h"
#include "CaldavDiscovery.h"
#include "CaldavPassword.h"
#include "CaldavTarget.h"
#include "IcsExport.h"
#include "Table.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// The constant 1 lets callers report a problem and leave with the exit code in one statement.
int failure(const std::string& message) {
    std::fprintf(stderr, "vornaxel-export: %s\n", message.c_str());
    return 1;
}

std::string countsLine(const TCaldavCounts& c, bool prune) {
    std::string line = std::to_string(c.Created) + " created, " + std::to_string(c.Updated) +
                       " updated, " + std::to_string(c.Unchanged) + " unchanged, " +
                       std::to_string(c.Failed) + " failed";
    if (prune)
        line += ", " + std::to_string(c.Removed) + " removed";
    return line;
}

// Qt Network needs an application object for its event loops.
std::unique_ptr<QCoreApplication> ensureApplication() {
    // QCoreApplication keeps references to argc and argv, so they must outlive it; static storage
    // sees to that.
    static int argc = 1;
    static char name[] = "vornaxel-export";
    static char* argv[] = {name, nullptr};
    // Null means that an application already exists; otherwise the caller must hold the result for
    // as long as it uses the network.
    if (QCoreApplication::instance())
        return nullptr;
    return std::make_unique<QCoreApplication>(argc, argv);
}

void warnPlainHttp(const QUrl& url) {
    // Traffic to a loopback host stays on this machine, so it draws no warning. toDisplayString
    // leaves out a password in the address.
    if (url.scheme() == "http" && !CaldavIsLoopback(url.host()))
        std::fprintf(stderr,
                     "vornaxel-export: warning: %s is plain http; the password and the "
                     "appointments travel unencrypted (--insecure).\n",
                     url.toDisplayString().toStdString().c_str());
}

// The user (--user, else the address's) and the password; the message when there is none.
std::string credentials(const TCaldavArguments& arguments, const QUrl& server, std::string& user,
                        std::string& password) {
    const QUrl given(QString::fromStdString(arguments.Url));
    user = arguments.User.empty() ? given.userName().toStdString() : arguments.User;
    // No user means no login: the password stays empty and the empty return counts as success.
    if (user.empty())
        return {};
    if (auto fromEnvironment = CaldavPasswordFromEnvironment())
        password = *fromEnvironment;
    else if (auto typed = CaldavPasswordPrompt("Password of " + user + " at " +
                                               server.host().toStdString() + ": "))
        password = *typed;
    else
        return "no password for " + user + ": set " + kCaldavPasswordVariable +
               " or run on a terminal.";
    return {};
}

// A private certificate authority (--ca-file, else SSL_CERT_FILE): trusted besides the
// system's, never instead of the checks.
std::string trustedAuthorities(const TCaldavArguments& arguments,
                               QList<QSslCertificate>& authorities) {
    // --ca-file wins over the variable, and an unset variable becomes an empty name, which means
    // no extra authority.
    const char* environment = std::getenv("SSL_CERT_FILE");
    const std::string caFile = !arguments.CaFile.empty() ? arguments.CaFile
                               : environment             ? environment
                                                         : "";
    if (caFile.empty())
        return {};
    QString error;
    const auto read = CaldavReadCaFile(QString::fromStdString(caFile), &error);
    if (!read)
        return "the certificate file " + caFile + " cannot be used: " + error.toStdString() + ".";
    authorities = *read;
    return {};
}

} // namespace

std::string CaldavListProblem(TCaldavArguments& arguments, const std::string& address) {
    // A user name inside a URL stands in for a missing --user. A bare account address has no
    // scheme, so QUrl finds no user in it and User goes on to CaldavDiscoveryStart empty.
    if (arguments.User.empty())
        arguments.User = QUrl(QString::fromStdString(address)).userName().toStdString();
    const QUrl start = CaldavDiscoveryStart(address, &arguments.User);
    if (start.isEmpty())
        return "--list-calendars needs an http:// or https:// address or an account address "
               "(anna@example.org), not " +
               address + ".";
    arguments.Url = start.toString().toStdString();
    return CaldavArgumentsProblem(arguments);
}

int RunCaldavListCalendars(const TCaldavArguments& arguments) {
    // Declared first so that it is destroyed last, after the client.
    const auto application = ensureApplication();
    const QUrl start = CaldavCollectionUrl(arguments.Url);
    warnPlainHttp(start);
    std::string user, password;
    QList<QSslCertificate> authorities;
    if (std::string problem = credentials(arguments, start, user, password); !problem.empty())
        return failure(problem);
    if (std::string problem = trustedAuthorities(arguments, authorities); !problem.empty())
        return failure(problem);
    TCaldavLimits limits;
    // A time limit of 30 seconds becomes 30000 ms. The limit for the whole run is worked out for 0
    // events, since listing sends none.
    limits.RequestMs = arguments.TimeoutSeconds * 1000;
    limits.RunMs = CaldavRunLimitMs(limits.RequestMs, 0);
    TCaldavClient client(TCaldavGate(start, TCaldavGate::TScope::Origin),
                         QString::fromStdString(user), QString::fromStdString(password), limits);
    password.assign(password.size(), '\0');
    client.AddCaCertificates(authorities);
    const TCaldavDiscovery found = FindCaldavCalendars(client, start);
    for (const TCaldavCalendar& calendar : found.Calendars)
        std::printf("%s\t%s\n", calendar.Url.toString(QUrl::FullyEncoded).toStdString().c_str(),
                    calendar.Name.toStdString().c_str());
    // Flushed before a failure message can follow on stderr, so the order holds when both go to
    // the same place. Calendars found before a stop are still printed.
    std::fflush(stdout);
    if (found.Stopped)
        return failure(CaldavFailureText(*found.Stopped) + ".");
    return 0;
}

std::string CaldavArgumentsProblem(const TCaldavArguments& arguments) {
    const QUrl given(QString::fromStdString(arguments.Url));
    // Has to be the first check: the refusal below quotes the address as given and would print the
    // password.
    if (!given.password().isEmpty())
        return "the calendar address holds a password; give the user with --user and the "
               "password in " +
               std::string(kCaldavPasswordVariable) + " or at the prompt.";
    const QUrl collection = CaldavCollectionUrl(arguments.Url);
    if (const std::string refusal = CaldavUrlRefusal(collection, arguments.Insecure);
        !refusal.empty())
        return refusal + " (" + arguments.Url + ").";
    if (arguments.TimeoutSeconds <= 0)
        return "the time limit (--timeout) must be a number of seconds above 0 (at most 86400).";
    return {};
}

int RunCaldavExport(TTable& table, const TExportOptions& options,
                    const TCaldavArguments& arguments) {
    const auto application = ensureApplication();

    const QUrl collection = CaldavCollectionUrl(arguments.Url);
    const std::string shownUrl = collection.toDisplayString().toStdString();
    warnPlainHttp(collection);
    std::string user, password;
    QList<QSslCertificate> authorities;
    // Both checks come before the table is read, so a missing password or an unusable certificate
    // file ends the run early.
    if (std::string problem = credentials(arguments, collection, user, password); !problem.empty())
        return failure(problem);
    if (std::string problem = trustedAuthorities(arguments, authorities); !problem.empty())
        return failure(problem);

    TCaldavEvents events;
    // The whole table is read before the client exists, so a read error leaves the server
    // untouched.
    try {
        events = ReadCaldavEvents(table, options);
    } catch (const std::exception& e) {
        return failure(std::string("reading the table failed: ") + e.what());
    }
    const std::vector<TIcsItem>& items = events.Items;
    const TExportCounts& exportCounts = events.Counts;

    TCaldavLimits limits;
    limits.RequestMs = arguments.TimeoutSeconds * 1000;
    limits.RunMs = CaldavRunLimitMs(limits.RequestMs, items.size());
    TCaldavClient client(TCaldavGate(collection), QString::fromStdString(user),
                         QString::fromStdString(password), limits);
    // Overwrites the local copy once the client has been given the password.
    password.assign(password.size(), '\0');
    client.AddCaCertificates(authorities);
    const bool terminal = isatty(STDERR_FILENO) == 1;
    bool progressShown = false;
    // Progress rewrites one line with \r; this ends that line so the next message starts on a
    // fresh one, and does nothing if none was shown.
    auto endProgressLine = [&]() {
        if (progressShown)
            std::fputc('\n', stderr);
        progressShown = false;
    };
    // The callbacks capture local variables by reference, so plan must not be used after this
    // function returns.
    TCaldavPlan plan;
    plan.Collection = collection;
    plan.Prune = arguments.Prune;
    plan.OwnUid = events.OwnUid;
    plan.Progress = [&](long long done, long long total) {
        if (!terminal)
            return;
        std::fprintf(stderr, "\rvornaxel-export: %lld of %lld events sent to %s", done, total,
                     collection.host().toStdString().c_str());
        std::fflush(stderr);
        progressShown = true;
    };
    plan.EventFailed = [&](const TCaldavFailure& failed) {
        endProgressLine();
        std::fprintf(stderr, "vornaxel-export: %s\n", CaldavFailureText(failed).c_str());
    };
    const TCaldavResult result = DeliverToCaldav(client, plan, items);
    endProgressLine();

    std::printf("%s: %s; %lld deleted records skipped, %lld records without a readable date "
                "skipped\n",
                shownUrl.c_str(), countsLine(result.Counts, arguments.Prune).c_str(),
                exportCounts.DeletedSkipped, exportCounts.UndatedSkipped);
    std::fflush(stdout);
    if (result.Stopped) {
        // With 100 events, 30 created, 5 updated, 40 unchanged and 2 failed leave 23 not sent.
        // Removals are left out of the sum, as they are not among the items; a negative result is
        // shown as 0.
        const long long open = static_cast<long long>(items.size()) - result.Counts.Created -
                               result.Counts.Updated - result.Counts.Unchanged -
                               result.Counts.Failed;
        return failure(CaldavFailureText(*result.Stopped) + "; stopped, " +
                       std::to_string(open > 0 ? open : 0) + " events not sent.");
    }
    // Events that failed one by one do not count as a stop, but the run still returns 1 so that a
    // script can notice.
    if (result.Counts.Failed > 0)
        return failure(std::to_string(result.Counts.Failed) +
                       " events did not arrive (see above).");
    return 0;
}
