#include "CaldavWindow.h"

#include "CaldavClient.h"
#include "CaldavDelivery.h"
#include "CaldavKeychain.h"
#include "CaldavTarget.h"
#include "Dialogs.h"
#include "IcsExport.h"
#include "QtText.h"
#include "Table.h"

#include <QProgressDialog>

namespace {

constexpr int kTimeoutMs = 30000;
// The refused events a message box lists; the rest are counted only.
constexpr int kListedRefusals = 8;

QString failureText(const std::vector<std::string>& texts, const TCaldavFailure& f) {
    const QString server = QString::fromStdString(f.Server);
    const QString detail = QString::fromStdString(f.Detail);
    const QString event = QString::fromStdString(f.Event);
    QString text;
    switch (f.Problem) {
    case TCaldavProblem::Unreachable:
        text = CaldavFill(texts[ctUnreachable], {server, detail});
        break;
    case TCaldavProblem::TimedOut:
        text = CaldavFill(texts[ctTimedOut], {server});
        break;
    case TCaldavProblem::Unauthorized:
        text = CaldavFill(texts[ctUnauthorized], {server});
        break;
    case TCaldavProblem::NoCollection:
        text = CaldavFill(texts[ctNoCollection], {server, detail});
        break;
    case TCaldavProblem::NotCalendar:
        text = CaldavFill(texts[ctNotCalendar], {server, detail});
        break;
    case TCaldavProblem::Refused:
        return CaldavFill(texts[ctRefused], {server, event, detail});
    case TCaldavProblem::ServerError:
        text = CaldavFill(texts[ctServerError], {server, detail});
        break;
    case TCaldavProblem::Cancelled:
        text = CaldavFill(texts[ctCancelled]);
        break;
    }
    if (!event.isEmpty())
        text += CaldavFill(texts[ctAtEvent], {event});
    return text;
}

} // namespace

bool DeliverFromWindow(QWidget* parent, TTable& table, const TExportOptions& options,
                       const std::vector<std::string>& texts) {
    TCaldavDialog dialog(texts, parent);
    dialog.setObjectName(QStringLiteral("CaldavDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QUrl collection = CaldavCollectionUrl(dialog.Url().toStdString());

    TCaldavEvents events;
    try {
        events = ReadCaldavEvents(table, options);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), mtError, mbOK, 0);
        return false;
    }
    const std::vector<TIcsItem>& items = events.Items;

    TCaldavClient client(dialog.User(), dialog.Password(), kTimeoutMs);
    QProgressDialog progress(parent);
    progress.setObjectName(QStringLiteral("CaldavProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowTitle(QStr(texts[ctTitle]));
    progress.setLabelText(CaldavFill(texts[ctProgress], {collection.host()}));
    const std::string cancel = ButtonCaption(mbCancel);
    progress.setCancelButtonText(cancel.empty() ? QStringLiteral("Cancel") : QStr(cancel));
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
        if (progress.maximum() == 0)
            progress.setRange(0, static_cast<int>(std::max(total, 1LL)));
        progress.setValue(static_cast<int>(done));
    };
    plan.EventFailed = [&](const TCaldavFailure& failed) {
        if (refusals.size() < kListedRefusals)
            refusals << failureText(texts, failed);
    };
    const TCaldavResult result = DeliverToCaldav(client, plan, items);
    progress.close();

    // Remembered only once the server took it.
    const bool accepted =
        !result.Stopped || (result.Stopped->Problem != TCaldavProblem::Unauthorized &&
                            result.Stopped->Problem != TCaldavProblem::Unreachable &&
                            result.Stopped->Problem != TCaldavProblem::TimedOut);
    QString keychainProblem;
    if (dialog.Remember() && !dialog.Remembered() && !dialog.User().isEmpty() && accepted) {
        QString error;
        if (!CaldavKeychainWrite(CaldavKeychainKey(dialog.User(), collection.toString()),
                                 dialog.Password(), &error))
            keychainProblem = CaldavFill(texts[ctKeychainFailed], {error});
    }

    const TCaldavCounts& c = result.Counts;
    QStringList lines;
    if (result.Stopped)
        lines << failureText(texts, *result.Stopped);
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
    const bool complete = !result.Stopped && c.Failed == 0;
    MessageDlg(AnsiStr(lines.join(u'\n')),
               complete ? mtInformation : (result.Stopped ? mtError : mtWarning), mbOK, 0);
    return complete;
}
