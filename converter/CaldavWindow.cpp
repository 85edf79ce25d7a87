/*
 * Carries out one delivery from the window, from the address dialog to the closing message box.
 * The table is read into memory before the client is made, because the time limit of the run
 * depends on the number of events. During the delivery the plan's callbacks move the progress bar
 * and collect refusals, while Cancel reaches the client through a signal. The address, user and
 * password are stored after the outcome is known, and a failure to store them does not change the
 * result returned.
 */
#include "CaldavWindow.h"

#include "CaldavClient.h"
#include "CaldavDelivery.h"
#include "CaldavKeychain.h"
#include "CaldavTarget.h"
#include "Dialogs.h"
#include "IcsExport.h"
#include "IniFiles.h"
#include "QtText.h"
#include "Table.h"

#include <QProgressDialog>

#include <cstdlib>

namespace {

constexpr int kTimeoutMs = 30000;
// The settings file's section of the last address and user.
constexpr char kSection[] = "CALDAV";
// The refused events a message box lists; the rest are counted only.
constexpr int kListedRefusals = 8;

} // namespace

// texts is indexed by TCaldavText without a check, so it must hold kCaldavTextCount entries.
bool DeliverFromWindow(QWidget* parent, TTable& table, const TExportOptions& options,
                       const std::vector<std::string>& texts, TIniFile* settings) {
    TCaldavDialog dialog(texts, parent);
    dialog.setObjectName(QStringLiteral("CaldavDialog"));
    if (settings) {
        // A settings file that cannot be read offers nothing; the delivery still works.
        try {
            dialog.Offer(QString::fromStdString(settings->ReadString(kSection, "URL", "")),
                         QString::fromStdString(settings->ReadString(kSection, "USER", "")));
        } catch (const std::exception&) {
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // This normal form serves the client, the settings and the secret service key alike, so an
    // address typed with or without its closing slash leads to the same entry. It also drops a
    // user or password typed into the address, which would otherwise reach the settings file.
    const QUrl collection = CaldavCollectionUrl(dialog.Url().toStdString());

    TCaldavEvents events;
    try {
        // A damaged table or an unknown column ends the run here, before the client exists.
        events = ReadCaldavEvents(table, options);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), mtError, mbOK, 0);
        return false;
    }
    const std::vector<TIcsItem>& items = events.Items;

    TCaldavLimits limits;
    limits.RequestMs = kTimeoutMs;
    limits.RunMs = CaldavRunLimitMs(kTimeoutMs, items.size());
    TCaldavClient client(TCaldavGate(collection), dialog.User(), dialog.Password(), limits);
    // A private certificate authority of the user's (as the command line's SSL_CERT_FILE).
    if (const char* file = std::getenv("SSL_CERT_FILE"))
        if (const auto authorities = CaldavReadCaFile(QString::fromLocal8Bit(file), nullptr))
            client.AddCaCertificates(*authorities);
    QProgressDialog progress(parent);
    progress.setObjectName(QStringLiteral("CaldavProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowTitle(QStr(texts[ctTitle]));
    progress.setLabelText(CaldavFill(texts[ctProgress], {collection.host()}));
    const std::string cancel = ButtonCaption(mbCancel);
    progress.setCancelButtonText(cancel.empty() ? QStringLiteral("Cancel") : QStr(cancel));
    // By default QProgressDialog resets and hides itself on reaching its maximum; here it stays up
    // until DeliverToCaldav has returned.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Shown at once and busy until the events are counted: the check of the address may
    // already wait for a slow server, and Cancel must be at hand then.
    progress.setRange(0, 0);
    progress.setMinimumDuration(0);
    QObject::connect(&progress, &QProgressDialog::canceled, &client, &TCaldavClient::Abort);
    progress.show();

    QStringList refusals;
    TCaldavPlan plan;
    plan.Collection = collection;
    plan.Prune = dialog.Prune();
    plan.OwnUid = events.OwnUid;
    plan.Progress = [&](long long done, long long total) {
        // A maximum of 0 marks the busy state, so the range is set on the first report. At least 1
        // is used because a total of 0 would leave the bar busy.
        if (progress.maximum() == 0)
            progress.setRange(0, static_cast<int>(std::max(total, 1LL)));
        progress.setValue(static_cast<int>(done));
    };
    plan.EventFailed = [&](const TCaldavFailure& failed) {
        // Later refusals are dropped here but still counted in the result: with 12 failures the
        // box says 12 and lists 8.
        if (refusals.size() < kListedRefusals)
            refusals << CaldavFailureMessage(texts, failed);
    };
    const TCaldavResult result = DeliverToCaldav(client, plan, items);
    // Closing a QProgressDialog also emits canceled and so calls Abort; this must stay after the
    // delivery has returned its result.
    progress.close();

    // Remembered only once the server took it.
    const bool accepted = !result.Stopped || result.Stopped->Problem == TCaldavProblem::Refused ||
                          result.Stopped->Problem == TCaldavProblem::ServerError ||
                          result.Stopped->Problem == TCaldavProblem::NoCollection ||
                          result.Stopped->Problem == TCaldavProblem::NotCalendar ||
                          result.Stopped->Problem == TCaldavProblem::Cancelled;
    // A stop for a problem not listed above leaves the last address and user as they were.
    if (settings && accepted) {
        try {
            settings->WriteString(kSection, "URL", collection.toString().toStdString());
            settings->WriteString(kSection, "USER", dialog.User().toStdString());
        } catch (const std::exception&) {
            // Only a convenience: the next dialog is simply empty.
        }
    }
    QString keychainProblem;
    // A password that came from the secret service is not written back, and without a user nothing
    // is stored. A failed write adds a line to the message but affects neither its icon nor the
    // return value.
    if (dialog.Remember() && !dialog.Remembered() && !dialog.User().isEmpty() && accepted) {
        QString error;
        if (!CaldavKeychainWrite(CaldavKeychainKey(dialog.User(), collection.toString()),
                                 dialog.Password(), &error))
            keychainProblem = CaldavFill(texts[ctKeychainFailed], {error});
    }

    const TCaldavCounts& c = result.Counts;
    QStringList lines;
    // When single events failed without a stop, neither line is added and the counts come first.
    if (result.Stopped)
        lines << CaldavFailureMessage(texts, *result.Stopped);
    else if (c.Failed == 0)
        lines << QStr(texts[ctDone]);
    lines << CaldavFill(texts[ctCounts], {QString::number(c.Created), QString::number(c.Updated),
                                          QString::number(c.Unchanged), QString::number(c.Failed),
                                          QString::number(c.Removed)});
    if (c.Failed > 0) {
        lines << CaldavFill(texts[ctFailedEvents], {QString::number(c.Failed)});
        lines << refusals;
    }
    if (!keychainProblem.isEmpty())
        lines << keychainProblem;
    // The box shows information when everything arrived, an error when the run stopped, and a
    // warning when it went through with failed events.
    const bool complete = !result.Stopped && c.Failed == 0;
    MessageDlg(AnsiStr(lines.join(u'\n')),
               complete ? mtInformation : (result.Stopped ? mtError : mtWarning), mbOK, 0);
    return complete;
}
