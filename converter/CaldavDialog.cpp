/*
 * Runs the window that asks for a calendar's address, user and password. The user either types the
 * address or lets a search fill it in from the calendars found; OK then checks it and settles the
 * password, typed or from the keychain, before the window closes. A failed check shows a message,
 * puts the focus on the field concerned and leaves the window open. Messages come from a list of
 * texts indexed by the ct constants, with placeholders filled in by one helper that the failure
 * messages share.
 */
#include "CaldavDialog.h"

#include "CaldavDelivery.h"
#include "CaldavDiscovery.h"
#include "CaldavKeychain.h"
#include "CaldavTarget.h"
#include "Dialogs.h"
#include "QtText.h"
#include "ui_CaldavDialog.h"

#include <QApplication>
#include <QPushButton>

#include <cstdlib>

// Replaces %1 to %9 in a single pass, so inserted text is not scanned again: "%1: %2" with "a%2"
// and "b" gives "a%2: b". A placeholder without an argument stays as written, and "%12" is %1
// followed by a 2.
QString CaldavFill(const std::string& pattern, const QStringList& args) {
    const QString text = QStr(pattern);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            const qsizetype n = text[i + 1].unicode() - u'1';
            if (n < args.size()) {
                out += args[n];
                // Steps onto the digit; the loop's own increment then moves past it.
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// texts is indexed without a bounds check, so it must hold an entry for each ct constant used
// here.
QString CaldavFailureMessage(const std::vector<std::string>& texts, const TCaldavFailure& f) {
    const QString server = QString::fromStdString(f.Server);
    // The server's status line ("HTTP 404 (...)") is the server's own; every other detail
    // comes from the language file.
    const QString status = QString::fromStdString(f.Status);
    const QString event = QString::fromStdString(f.Event);
    const QString number = QString::number(f.Number);
    QString text;
    switch (f.Problem) {
    case TCaldavProblem::Unreachable: {
        const TCaldavText reason = f.Net == TCaldavNetReason::Refused        ? ctNetRefused
                                   : f.Net == TCaldavNetReason::HostNotFound ? ctNetHost
                                   : f.Net == TCaldavNetReason::Certificate  ? ctNetCertificate
                                   : f.Net == TCaldavNetReason::Closed       ? ctNetClosed
                                                                             : ctNetOther;
        // Filled in two steps: the network code goes into the reason first, and the finished
        // reason becomes %2 of the outer text.
        text = CaldavFill(texts[ctUnreachable],
                          {server, CaldavFill(texts[reason], {QString::number(f.NetCode)})});
        break;
    }
    case TCaldavProblem::TimedOut:
        text = CaldavFill(texts[ctTimedOut], {server});
        break;
    case TCaldavProblem::TooSlow:
        text = CaldavFill(texts[ctTooSlow], {server, number});
        break;
    case TCaldavProblem::RunTime:
        text = CaldavFill(texts[ctRunLimit], {server, number});
        break;
    case TCaldavProblem::Unauthorized:
        text = CaldavFill(texts[ctUnauthorized], {server});
        break;
    case TCaldavProblem::NeedsUser:
        text = CaldavFill(texts[ctNeedsUser], {server});
        break;
    case TCaldavProblem::NoCollection:
        text = CaldavFill(texts[ctNoCollection], {server, status});
        break;
    case TCaldavProblem::NotCalendar:
        // A status from the server takes precedence; only without one does the Collection flag
        // choose between the two fixed explanations.
        text = CaldavFill(texts[ctNotCalendar],
                          {server, !status.isEmpty() ? status
                                   : f.Collection    ? CaldavFill(texts[ctNoCalendarHere])
                                                     : CaldavFill(texts[ctSingleResource])});
        break;
    case TCaldavProblem::Unreadable:
        text = CaldavFill(texts[ctUnreadable], {server});
        break;
    case TCaldavProblem::TooLarge:
        text = CaldavFill(texts[ctTooLarge], {server, number});
        break;
    case TCaldavProblem::Outside:
        text = CaldavFill(texts[ctOutside], {server, QString::fromStdString(f.Where)});
        break;
    case TCaldavProblem::Refused:
        // Returns at once because this pattern already receives the event; breaking out would let
        // the code below append it a second time.
        return CaldavFill(texts[ctRefused], {server, event, status});
    case TCaldavProblem::ServerError:
        text = CaldavFill(texts[ctServerError], {server, status});
        break;
    case TCaldavProblem::Cancelled:
        text = CaldavFill(texts[ctCancelled]);
        break;
    }
    if (!event.isEmpty())
        text += CaldavFill(texts[ctAtEvent], {event});
    return text;
}

TCaldavDialog::TCaldavDialog(const std::vector<std::string>& texts, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TCaldavDialog>()), texts_(texts) {
    ui->setupUi(this);
    setWindowTitle(QStr(texts[ctTitle]));
    ui->UrlLabel->setText(QStr(texts[ctUrl]));
    ui->UserLabel->setText(QStr(texts[ctUser]));
    ui->PasswordLabel->setText(QStr(texts[ctPassword]));
    ui->RememberCheck->setText(QStr(texts[ctRemember]));
    ui->PruneCheck->setText(QStr(texts[ctPrune]));
    ui->FindButton->setText(QStr(texts[ctFind]));
    ui->CalendarLabel->setText(QStr(texts[ctCalendar]));
    // Label and list stay hidden until findCalendars() has calendars to offer.
    ui->CalendarLabel->hide();
    ui->CalendarCombo->hide();
    connect(ui->FindButton, &QPushButton::clicked, this, &TCaldavDialog::findCalendars);
    // activated fires only for a choice made by the user, not for setCurrentIndex(), which is why
    // findCalendars() writes the first address itself.
    connect(ui->CalendarCombo, &QComboBox::activated, this, [this](int index) {
        ui->UrlEdit->setText(ui->CalendarCombo->itemData(index).toString());
    });
    const std::string ok = ButtonCaption(mbOK), cancel = ButtonCaption(mbCancel);
    // An empty caption leaves Qt's own button text in place.
    if (!ok.empty())
        ui->ButtonBox->button(QDialogButtonBox::Ok)->setText(QStr(ok));
    if (!cancel.empty())
        ui->ButtonBox->button(QDialogButtonBox::Cancel)->setText(QStr(cancel));
    connect(ui->ButtonBox, &QDialogButtonBox::accepted, this, &TCaldavDialog::accept);
    connect(ui->ButtonBox, &QDialogButtonBox::rejected, this, &TCaldavDialog::reject);
}

TCaldavDialog::~TCaldavDialog() = default;

QString TCaldavDialog::Url() const {
    return ui->UrlEdit->text().trimmed();
}

QString TCaldavDialog::User() const {
    return ui->UserEdit->text().trimmed();
}

void TCaldavDialog::findCalendars() {
    std::string user = User().toStdString();
    // Passed as a pointer so that the address can supply the user; the result is used further down
    // only if the field is empty.
    const QUrl start = CaldavDiscoveryStart(Url().toStdString(), &user);
    // The window has no --insecure: plain HTTP only on this machine.
    if (!CaldavUrlRefusal(start, false).empty() || !QUrl(Url()).password().isEmpty()) {
        MessageDlg(texts_[ctBadUrl], mtError, mbOK, 0);
        ui->UrlEdit->setFocus();
        return;
    }
    if (User().isEmpty())
        ui->UserEdit->setText(QString::fromStdString(user));
    const QString password = ui->PasswordEdit->text();
    // Unlike accept(), the search does not look in the keychain: a user name needs a typed
    // password here. With both fields empty it goes on without credentials.
    if (!User().isEmpty() && password.isEmpty()) {
        MessageDlg(texts_[ctNoPassword], mtError, mbOK, 0);
        ui->PasswordEdit->setFocus();
        return;
    }
    constexpr int kRequestMs = 30000;
    TCaldavLimits limits;
    limits.RequestMs = kRequestMs;
    // Derived from the same constant as the request limit, so changing kRequestMs moves both.
    limits.RunMs = CaldavRunLimitMs(kRequestMs, 0);
    TCaldavClient client(TCaldavGate(start, TCaldavGate::TScope::Origin), User(), password, limits);
    // If the variable is unset or the file yields nothing, the search simply runs without extra
    // authorities.
    if (const char* file = std::getenv("SSL_CERT_FILE"))
        if (const auto authorities = CaldavReadCaFile(QString::fromLocal8Bit(file), nullptr))
            client.AddCaCertificates(*authorities);
    // Override cursors stack, so this needs exactly one restore; a return added between the two
    // would leave the wait cursor on. It is restored before a message box can open.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TCaldavDiscovery found = FindCaldavCalendars(client, start);
    QApplication::restoreOverrideCursor();
    if (found.Calendars.empty()) {
        // Stands in when the search ended without a reason of its own. Collection is true and the
        // status stays empty, which selects the "no calendar here" wording in
        // CaldavFailureMessage().
        TCaldavFailure none;
        none.Problem = TCaldavProblem::NotCalendar;
        none.Collection = true;
        none.Server = start.host().toStdString();
        MessageDlg(AnsiStr(CaldavFailureMessage(texts_, found.Stopped.value_or(none))), mtError,
                   mbOK, 0);
        return;
    }
    // Without this a second search would add its results to the first one's.
    ui->CalendarCombo->clear();
    // The list shows the name and keeps the address as item data, which the activated handler
    // copies into the address field.
    for (const TCaldavCalendar& calendar : found.Calendars)
        ui->CalendarCombo->addItem(calendar.Name, calendar.Url.toString());
    ui->CalendarLabel->show();
    ui->CalendarCombo->show();
    ui->CalendarCombo->setCurrentIndex(0);
    ui->UrlEdit->setText(ui->CalendarCombo->itemData(0).toString());
    ui->CalendarCombo->setFocus();
}

void TCaldavDialog::Offer(const QString& url, const QString& user) {
    ui->UrlEdit->setText(url);
    ui->UserEdit->setText(user);
    // The password is what is left to type.
    if (!url.isEmpty())
        ui->PasswordEdit->setFocus();
}

bool TCaldavDialog::Remember() const {
    return ui->RememberCheck->isChecked();
}

bool TCaldavDialog::Prune() const {
    return ui->PruneCheck->isChecked();
}

// The window closes only through QDialog::accept() at the end; each earlier return keeps it open
// for correction.
void TCaldavDialog::accept() {
    // The window has no --insecure: plain HTTP only on this machine.
    const QUrl collection = CaldavCollectionUrl(Url().toStdString());
    if (!CaldavUrlRefusal(collection, false).empty() || !QUrl(Url()).password().isEmpty()) {
        MessageDlg(texts_[ctBadUrl], mtError, mbOK, 0);
        ui->UrlEdit->setFocus();
        return;
    }
    password_ = ui->PasswordEdit->text();
    // Reset on each attempt, since an earlier one may have left values for another user or
    // address.
    remembered_ = false;
    // A typed password wins over a stored one. Without a user there is no lookup, and the empty
    // password is accepted.
    if (password_.isEmpty() && !User().isEmpty()) {
        QString error;
        // The key is built from the user and the converted collection address, not the raw text of
        // the field, so storing must build it the same way to be found here.
        if (auto stored =
                CaldavKeychainRead(CaldavKeychainKey(User(), collection.toString()), &error)) {
            password_ = *stored;
            // Marks the password as taken from the keychain rather than typed.
            remembered_ = true;
        } else {
            MessageDlg(texts_[ctNoPassword], mtError, mbOK, 0);
            ui->PasswordEdit->setFocus();
            return;
        }
    }
    QDialog::accept();
}
