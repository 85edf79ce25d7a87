/*
 * Asks for the calendar address, user and password of a CalDAV upload and can search a server for
 * its calendars. findCalendars starts from the typed address and fills a list, and the chosen
 * entry is written back into the address field, so Url reads a single place whichever way it was
 * filled. accept checks the address again and settles the password, typed or from the keychain,
 * before the dialog closes. A failed check shows a message, puts the focus on the field concerned
 * and leaves the dialog open.
 */
#include "CaldavDialog.h"

#include "CaldavDelivery.h"
#include "CaldavDiscovery.h"
#include "CaldavKeychain.h"
#include "CaldavTarget.h"
#include "Dialogs.h"
#include "ExportJob.h"
#include "QtText.h"
#include "ui_CaldavDialog.h"

#include <QApplication>
#include <QPushButton>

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
    // The calendar list has nothing to offer until a search has found something; findCalendars
    // shows both widgets then.
    ui->CalendarLabel->hide();
    ui->CalendarCombo->hide();
    connect(ui->FindButton, &QPushButton::clicked, this, &TCaldavDialog::findCalendars);
    // activated comes only from a choice by the user, not from setCurrentIndex, so findCalendars
    // has to fill in the address of the first entry itself.
    connect(ui->CalendarCombo, &QComboBox::activated, this, [this](int index) {
        ui->UrlEdit->setText(ui->CalendarCombo->itemData(index).toString());
    });
    // An empty caption leaves the button with the text Qt gave it.
    const std::string ok = ButtonCaption(mbOK), cancel = ButtonCaption(mbCancel);
    if (!ok.empty())
        ui->ButtonBox->button(QDialogButtonBox::Ok)->setText(QStr(ok));
    if (!cancel.empty())
        ui->ButtonBox->button(QDialogButtonBox::Cancel)->setText(QStr(cancel));
    connect(ui->ButtonBox, &QDialogButtonBox::accepted, this, &TCaldavDialog::accept);
    connect(ui->ButtonBox, &QDialogButtonBox::rejected, this, &TCaldavDialog::reject);
}

// Defined here, where ui_CaldavDialog.h makes the Ui class complete; the unique_ptr needs that to
// delete it.
TCaldavDialog::~TCaldavDialog() = default;

QString TCaldavDialog::Url() const {
    return ui->UrlEdit->text().trimmed();
}

QString TCaldavDialog::User() const {
    return ui->UserEdit->text().trimmed();
}

void TCaldavDialog::findCalendars() {
    std::string user = User().toStdString();
    // user goes in by pointer and is read back below: when the user field is empty, it is filled
    // from this string.
    const QUrl start = CaldavDiscoveryStart(Url().toStdString(), &user);
    // The window has no --insecure: plain HTTP only on this machine.
    if (!CaldavUrlRefusal(start, false).empty() ||
        ParseCaldavAddress(Url().toStdString()).HasPassword) {
        MessageDlg(texts_[ctBadUrl], mtError, mbOK, 0);
        ui->UrlEdit->setFocus();
        return;
    }
    if (User().isEmpty())
        ui->UserEdit->setText(QString::fromStdString(user));
    const QString password = ui->PasswordEdit->text();
    // A user without a password is refused before any request is made. With no user at all the
    // search goes ahead without one. Unlike accept, this does not look in the keychain.
    if (!User().isEmpty() && password.isEmpty()) {
        MessageDlg(texts_[ctNoPassword], mtError, mbOK, 0);
        ui->PasswordEdit->setFocus();
        return;
    }
    TCaldavLimits limits;
    limits.RequestMs = kCaldavTimeoutSeconds * 1000;
    limits.RunMs = CaldavRunLimitMs(limits.RequestMs, 0);
    TCaldavClient client(TCaldavGate(start, TCaldavGate::TScope::Origin), User(), password, limits);
    // A private certificate authority of the user's (SSL_CERT_FILE), as a delivery trusts it;
    // one that cannot be read is named when the delivery starts.
    QList<QSslCertificate> authorities;
    if (!TrustedAuthorities(TCalendarSettings{}, authorities))
        client.AddCaCertificates(authorities);
    // The search blocks the window. Override cursors form a stack, so this call must be matched by
    // exactly one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TCaldavDiscovery found = FindCaldavCalendars(client, start);
    QApplication::restoreOverrideCursor();
    if (found.Calendars.empty()) {
        // Used when the search ended without a failure of its own: the message then says that the
        // server named by the address has no calendar to offer.
        TCaldavFailure none;
        none.Problem = TCaldavProblem::NotCalendar;
        none.Collection = true;
        none.Server = start.host().toStdString();
        MessageDlg(AnsiStr(CaldavFailureMessage(texts_, found.Stopped.value_or(none))), mtError,
                   mbOK, 0);
        return;
    }
    // Drops the results of an earlier search, which would otherwise stay in the list beside the
    // new ones.
    ui->CalendarCombo->clear();
    for (const TCaldavCalendar& calendar : found.Calendars)
        ui->CalendarCombo->addItem(calendar.Name, calendar.Url.toString());
    ui->CalendarLabel->show();
    ui->CalendarCombo->show();
    ui->CalendarCombo->setCurrentIndex(0);
    // Replaces the address that was typed, so a second search starts from the first calendar
    // found.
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

void TCaldavDialog::accept() {
    // The window has no --insecure: plain HTTP only on this machine.
    const TCaldavAddress address = ParseCaldavAddress(Url().toStdString());
    const QUrl& collection = address.Collection;
    if (!CaldavUrlRefusal(collection, false).empty() || address.HasPassword) {
        MessageDlg(texts_[ctBadUrl], mtError, mbOK, 0);
        ui->UrlEdit->setFocus();
        return;
    }
    // Taken as typed, without the trimming that Url and User do, since blanks may belong to a
    // password.
    password_ = ui->PasswordEdit->text();
    // accept can run several times while the dialog stays open, so the result of an earlier try is
    // cleared first.
    remembered_ = false;
    if (password_.isEmpty() && !User().isEmpty()) {
        QString error;
        // The entry is looked up by user and collection address together, so a password stored for
        // another calendar address is not picked up. One that was typed takes precedence, as the
        // keychain is read only when the field is empty.
        if (auto stored =
                CaldavKeychainRead(CaldavKeychainKey(User(), collection.toString()), &error)) {
            password_ = *stored;
            remembered_ = true;
        } else {
            MessageDlg(texts_[ctNoPassword], mtError, mbOK, 0);
            ui->PasswordEdit->setFocus();
            return;
        }
    }
    // Closes the dialog with the result Accepted; the returns above skip it, which keeps the
    // dialog open for a correction.
    QDialog::accept();
}
