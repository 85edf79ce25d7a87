/*
 * Runs the calendar side of the command line: it lists the calendars found from an address, or
 * delivers a table's events and reports the counts. CaldavListProblem has to run before
 * RunCaldavListCalendars, because it replaces the address typed with the one the search starts at.
 * RunCaldavCommand leaves the delivery to RunExport and supplies hooks for the password, warnings,
 * progress and failed events. Results go to stdout; warnings, progress and errors go to stderr.
 */
#include "CaldavCommand.h"

#include "CaldavClient.h"
#include "CaldavDiscovery.h"
#include "CaldavPassword.h"
#include "CaldavTarget.h"
#include "CaldavTexts.h"
#include "Table.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Returns the exit code, so that a caller can report and leave in one statement.
int failure(const std::string& message) {
    std::fprintf(stderr, "vornaxel-export: %s\n", message.c_str());
    return 1;
}

// The sentence comes without a full stop, since callers continue or close it in their own way.
std::string failureText(const TCaldavFailure& failed) {
    return CaldavFailureMessage(CaldavCommandTexts(), failed, true).toStdString();
}

// With prune the removed count is shown even when it is 0, as in "3 created, 1 updated, 0
// unchanged, 0 failed, 0 removed".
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
    // QCoreApplication keeps references to argc and argv, so they must outlive it; locals of this
    // function would be gone while the object is still in use.
    static int argc = 1;
    static char name[] = "vornaxel-export";
    static char* argv[] = {name, nullptr};
    // Null means that an application already exists and the caller owns nothing. Otherwise the
    // caller must keep the result until its network work is done.
    if (QCoreApplication::instance())
        return nullptr;
    return std::make_unique<QCoreApplication>(argc, argv);
}

void warnPlainHttp(const QUrl& url) {
    std::fprintf(stderr,
                 "vornaxel-export: warning: %s is plain http; the password and the "
                 "appointments travel unencrypted (--insecure).\n",
                 url.toDisplayString().toStdString().c_str());
}

// The password of the environment, else of the terminal.
std::optional<std::string> askPassword(const std::string& user, const std::string& host) {
    // The environment comes first, so a script that sets the variable is not held up by a prompt.
    if (auto fromEnvironment = CaldavPasswordFromEnvironment())
        return fromEnvironment;
    return CaldavPasswordPrompt("Password of " + user + " at " + host + ": ");
}

std::string noPassword(const std::string& user) {
    return "no password for " + user + ": set " + kCaldavPasswordVariable +
           " or run on a terminal.";
}

std::string caFileProblem(const TExportError& e) {
    return "the certificate file " + e.Subject + " cannot be used: " + e.Text + ".";
}

} // namespace

std::string CaldavListProblem(TCalendarSettings& settings, const std::string& address) {
    // A user given by option takes precedence over one in the address.
    if (settings.User.empty())
        settings.User = ParseCaldavAddress(address).User;
    const QUrl start = CaldavDiscoveryStart(address, &settings.User);
    if (start.isEmpty())
        return "--list-calendars needs an http:// or https:// address or an account address "
               "(anna@example.org), not " +
               address + ".";
    // Stored before the checks below, which copy settings into a request; their messages therefore
    // show this address and not the text typed.
    settings.Url = start.toString().toStdString();
    // The checks of a delivery's address and time limit.
    TExportRequest request;
    request.Target = TExportTarget::Calendar;
    request.Options.Format = TExportFormat::Ics;
    request.Calendar = settings;
    // This request has no table and no columns, so validation may raise issues about those too.
    // CalendarIssueText returns an empty text for them, and the loop passes over them to the first
    // calendar problem.
    for (const TRequestIssue& issue : ValidateExportRequest(request))
        if (std::string text = CalendarIssueText(issue, settings.Url); !text.empty())
            return text;
    return {};
}

std::string CalendarIssueText(const TRequestIssue& issue, const std::string& url) {
    switch (issue.Problem) {
    case TRequestProblem::PasswordInAddress:
        return "the calendar address holds a password; give the user with --user and the "
               "password in " +
               std::string(kCaldavPasswordVariable) + " or at the prompt.";
    case TRequestProblem::AddressRefused:
        return issue.Detail + " (" + url + ").";
    case TRequestProblem::BadTimeout:
        return "the time limit (--timeout) must be a number of seconds above 0 (at most 86400).";
    default:
        return {};
    }
}

int RunCaldavListCalendars(const TCalendarSettings& settings) {
    const auto application = ensureApplication();
    const TCaldavAddress address = ParseCaldavAddress(settings.Url);
    const QUrl& start = address.Collection;
    if (start.scheme() == "http" && !CaldavIsLoopback(start.host()))
        warnPlainHttp(start);
    const std::string user = settings.User.empty() ? address.User : settings.User;
    std::string password;
    // Without a user nothing is asked, and the client gets an empty user and password.
    if (!user.empty()) {
        const auto asked = askPassword(user, start.host().toStdString());
        if (!asked)
            return failure(noPassword(user));
        password = *asked;
    }
    QList<QSslCertificate> authorities;
    if (const auto problem = TrustedAuthorities(settings, authorities))
        return failure(caFileProblem(*problem));
    TCaldavLimits limits;
    // Seconds to milliseconds: 30 becomes 30000. The upper limit of 86400 gives 86400000, which
    // still fits a 32-bit int.
    limits.RequestMs = settings.TimeoutSeconds * 1000;
    limits.RunMs = CaldavRunLimitMs(limits.RequestMs, 0);
    TCaldavClient client(TCaldavGate(start, TCaldavGate::TScope::Origin),
                         QString::fromStdString(user), QString::fromStdString(password), limits);
    // Has to follow the client's construction, which would otherwise be given zero characters as
    // the password.
    password.assign(password.size(), '\0');
    client.AddCaCertificates(authorities);
    const TCaldavDiscovery found = FindCaldavCalendars(client, start);
    // The address is printed fully encoded, so it contains no blank or tab, and the first tab on a
    // line ends it.
    for (const TCaldavCalendar& calendar : found.Calendars)
        std::printf("%s\t%s\n", calendar.Url.toString(QUrl::FullyEncoded).toStdString().c_str(),
                    calendar.Name.toStdString().c_str());
    // Flushed before a possible error on stderr, so the list comes first when both streams share a
    // terminal.
    std::fflush(stdout);
    // Calendars found before the search stopped have been printed by now; the exit code is still
    // 1.
    if (found.Stopped)
        return failure(failureText(*found.Stopped) + ".");
    return 0;
}

int RunCaldavCommand(const TExportRequest& request, TTable& table,
                     const std::function<int(const TExportError&)>& otherFailure) {
    const auto application = ensureApplication();
    const bool terminal = isatty(STDERR_FILENO) == 1;
    bool progressShown = false;
    // The progress line ends without a line break, so this must run before anything else is
    // printed. The flag makes a second call print nothing.
    auto endProgressLine = [&]() {
        if (progressShown)
            std::fputc('\n', stderr);
        progressShown = false;
    };
    const QUrl collection = ParseCaldavAddress(request.Calendar.Url).Collection;
    const std::string host = collection.host().toStdString();
    TExportHooks hooks;
    hooks.Warned = [&](TExportWarning warning) {
        if (warning == TExportWarning::PlainHttp)
            warnPlainHttp(collection);
    };
    hooks.Password = askPassword;
    hooks.CalendarProgress = [&](long long done, long long total) {
        if (!terminal)
            return;
        // The carriage return makes each report overwrite the one before, which works on a
        // terminal but would pile up in a log file.
        std::fprintf(stderr, "\rvornaxel-export: %lld of %lld events sent to %s", done, total,
                     host.c_str());
        std::fflush(stderr);
        progressShown = true;
    };
    hooks.EventFailed = [&](const TCaldavFailure& failed) {
        endProgressLine();
        std::fprintf(stderr, "vornaxel-export: %s\n", failureText(failed).c_str());
    };
    const TExportResult result = RunExport(request, table, hooks);
    endProgressLine();
    // Failures with wording of their own end here. Stopped and EventsFailed go on instead, because
    // part of the events may have arrived and the counts should be printed before the error.
    if (result.Failure) {
        switch (result.Failure->Kind) {
        case TExportFailure::NoPassword:
            return failure(noPassword(result.Failure->Subject));
        case TExportFailure::CaFile:
            return failure(caFileProblem(*result.Failure));
        case TExportFailure::ReadFailed:
            return failure("reading the table failed: " + result.Failure->Text);
        case TExportFailure::Stopped:
        case TExportFailure::EventsFailed:
            break;
        default:
            return otherFailure(*result.Failure);
        }
    }
    const TExportCounts& counts = result.Counts;
    std::printf("%s: %s; %lld deleted records skipped, %lld records without a readable date "
                "skipped\n",
                result.Collection.toDisplayString().toStdString().c_str(),
                countsLine(result.Delivered, request.Calendar.Prune).c_str(), counts.DeletedSkipped,
                counts.UndatedSkipped);
    std::fflush(stdout);
    // Tested before the failed events: a run that had some refused and then stopped ends with the
    // stop message, while the refused ones were already reported through EventFailed.
    if (result.Stopped)
        return failure(failureText(*result.Stopped) + "; stopped, " +
                       std::to_string(result.NotSent()) + " events not sent.");
    if (result.Delivered.Failed > 0)
        return failure(std::to_string(result.Delivered.Failed) +
                       " events did not arrive (see above).");
    return 0;
}
