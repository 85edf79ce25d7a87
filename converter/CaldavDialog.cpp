#include "CaldavDialog.h"

#include "CaldavKeychain.h"
#include "CaldavTarget.h"
#include "Dialogs.h"
#include "QtText.h"
#include "ui_CaldavDialog.h"

#include <QPushButton>

QString CaldavFill(const std::string& pattern, const QStringList& args) {
    const QString text = QStr(pattern);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            const qsizetype n = text[i + 1].unicode() - u'1';
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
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
    const std::string ok = ButtonCaption(mbOK), cancel = ButtonCaption(mbCancel);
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

bool TCaldavDialog::Remember() const {
    return ui->RememberCheck->isChecked();
}

bool TCaldavDialog::Prune() const {
    return ui->PruneCheck->isChecked();
}

void TCaldavDialog::accept() {
    // The window has no --insecure: plain HTTP only on this machine.
    const QUrl collection = CaldavCollectionUrl(Url().toStdString());
    if (!CaldavUrlRefusal(collection, false).empty() || !QUrl(Url()).password().isEmpty()) {
        MessageDlg(texts_[ctBadUrl], mtError, mbOK, 0);
        ui->UrlEdit->setFocus();
        return;
    }
    password_ = ui->PasswordEdit->text();
    remembered_ = false;
    if (password_.isEmpty() && !User().isEmpty()) {
        QString error;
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
    QDialog::accept();
}
