#include "CaldavWindow.h"

#include "CaldavClient.h"
#include "CaldavKeychain.h"
#include "CaldavTarget.h"
#include "Dialogs.h"
#include "IniFiles.h"
#include "QtText.h"

#include <QProgressDialog>

namespace {

// The settings file's section of the last address and user.
constexpr char kSection[] = "CALDAV";
// The refused events a message box lists; the rest are counted only.
constexpr int kListedRefusals = 8;

// The box of a failure that is no server's (the events could not be read, a certificate file
// that cannot be used).
std::string otherFailureText(const std::vector<std::string>& texts, const TExportError& e) {
    if (e.Kind == TExportFailure::NoPassword)
        return texts[ctNoPassword];
    if (e.Kind == TExportFailure::CaFile)
        return "the certificate file " + e.Subject + " cannot be used: " + e.Text + ".";
    return e.Text;
}

} // namespace

bool DeliverFromWindow(QWidget* parent, TTable& table, TExportRequest request,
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
    TCalendarSettings& calendar = request.Calendar;
    calendar.Url = dialog.Url().toStdString();
    calendar.User = dialog.User().toStdString();
    calendar.Password = dialog.Password().toStdString();
    calendar.Prune = dialog.Prune();
    const QUrl collection = ParseCaldavAddress(calendar.Url).Collection;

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

    QStringList refusals;
    TExportHooks hooks;
    hooks.Connected = [&](TCaldavClient& client) {
        QObject::connect(&progress, &QProgressDialog::canceled, &client, &TCaldavClient::Abort);
        progress.show();
    };
    hooks.CalendarProgress = [&](long long done, long long total) {
        if (progress.maximum() == 0)
            progress.setRange(0, static_cast<int>(std::max(total, 1LL)));
        progress.setValue(static_cast<int>(done));
    };
    hooks.EventFailed = [&](const TCaldavFailure& failed) {
        if (refusals.size() < kListedRefusals)
            refusals << CaldavFailureMessage(texts, failed);
    };
    const TExportResult result = RunExport(request, table, hooks);
    progress.close();
    if (result.Failure && result.Failure->Kind != TExportFailure::Stopped &&
        result.Failure->Kind != TExportFailure::EventsFailed) {
        MessageDlg(otherFailureText(texts, *result.Failure), mtError, mbOK, 0);
        return false;
    }

    // Remembered only once the server took it.
    const auto& stopped = result.Stopped;
    const bool accepted = !stopped || stopped->Problem == TCaldavProblem::Refused ||
                          stopped->Problem == TCaldavProblem::ServerError ||
                          stopped->Problem == TCaldavProblem::NoCollection ||
                          stopped->Problem == TCaldavProblem::NotCalendar ||
                          stopped->Problem == TCaldavProblem::Cancelled;
    if (settings && accepted) {
        try {
            settings->WriteString(kSection, "URL", collection.toString().toStdString());
            settings->WriteString(kSection, "USER", dialog.User().toStdString());
        } catch (const std::exception&) {
            // Only a convenience: the next dialog is simply empty.
        }
    }
    QString keychainProblem;
    if (dialog.Remember() && !dialog.Remembered() && !dialog.User().isEmpty() && accepted) {
        QString error;
        if (!CaldavKeychainWrite(CaldavKeychainKey(dialog.User(), collection.toString()),
                                 dialog.Password(), &error))
            keychainProblem = CaldavFill(texts[ctKeychainFailed], {error});
    }

    const TCaldavCounts& c = result.Delivered;
    QStringList lines;
    if (stopped)
        lines << CaldavFailureMessage(texts, *stopped);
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
    const bool complete = !stopped && c.Failed == 0;
    MessageDlg(AnsiStr(lines.join(u'\n')),
               complete ? mtInformation : (stopped ? mtError : mtWarning), mbOK, 0);
    return complete;
}
