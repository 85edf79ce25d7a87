#include "CaldavCommand.h"

#include "CaldavClient.h"
#include "CaldavDelivery.h"
#include "CaldavPassword.h"
#include "CaldavTarget.h"
#include "IcsExport.h"
#include "Table.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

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

} // namespace

std::string CaldavArgumentsProblem(const TCaldavArguments& arguments) {
    const QUrl given(QString::fromStdString(arguments.Url));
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
    // Qt Network needs an application object for its event loops.
    static int argc = 1;
    static char name[] = "vornaxel-export";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);

    const QUrl given(QString::fromStdString(arguments.Url));
    const QUrl collection = CaldavCollectionUrl(arguments.Url);
    const std::string shownUrl = collection.toDisplayString().toStdString();
    if (collection.scheme() == "http" && !CaldavIsLoopback(collection.host()))
        std::fprintf(stderr,
                     "vornaxel-export: warning: %s is plain http; the password and the "
                     "appointments travel unencrypted (--insecure).\n",
                     shownUrl.c_str());
    std::string user = arguments.User.empty() ? given.userName().toStdString() : arguments.User;
    std::string password;
    if (!user.empty()) {
        if (auto fromEnvironment = CaldavPasswordFromEnvironment()) {
            password = *fromEnvironment;
        } else if (auto typed = CaldavPasswordPrompt("Password of " + user + " at " +
                                                     collection.host().toStdString() + ": ")) {
            password = *typed;
        } else {
            return failure("no password for " + user + ": set " + kCaldavPasswordVariable +
                           " or run on a terminal.");
        }
    }

    TCaldavEvents events;
    try {
        events = ReadCaldavEvents(table, options);
    } catch (const std::exception& e) {
        return failure(std::string("reading the table failed: ") + e.what());
    }
    const std::vector<TIcsItem>& items = events.Items;
    const TExportCounts& exportCounts = events.Counts;

    TCaldavClient client(QString::fromStdString(user), QString::fromStdString(password),
                         arguments.TimeoutSeconds * 1000);
    password.assign(password.size(), '\0');
    const bool terminal = isatty(STDERR_FILENO) == 1;
    bool progressShown = false;
    auto endProgressLine = [&]() {
        if (progressShown)
            std::fputc('\n', stderr);
        progressShown = false;
    };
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
        const long long open = static_cast<long long>(items.size()) - result.Counts.Created -
                               result.Counts.Updated - result.Counts.Unchanged -
                               result.Counts.Failed;
        return failure(CaldavFailureText(*result.Stopped) + "; stopped, " +
                       std::to_string(open > 0 ? open : 0) + " events not sent.");
    }
    if (result.Counts.Failed > 0)
        return failure(std::to_string(result.Counts.Failed) +
                       " events did not arrive (see above).");
    return 0;
}
