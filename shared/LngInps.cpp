#include "LngInps.h"

#include "BitBtn.h"
#include "ui_LngInps.h"

#include <QKeyEvent>

TLngInput::TLngInput(QWidget* owner) : TLgForm(owner), ui(std::make_unique<Ui::TLngInput>()) {
    ui->setupUi(this);
    SetBorderIcons(0);
    ui->OkBtn->SetKind(bkOK);
    ui->CancelBtn->SetKind(bkCancel);
    ui->InputEdit->installEventFilter(this);
    setFixedHeight(sizeHint().height());
    FormCreate();
}

TLngInput::~TLngInput() = default;

QLabel* TLngInput::InputLabel() const {
    return ui->InputLabel;
}

QLineEdit* TLngInput::InputEdit() const {
    return ui->InputEdit;
}

TBitBtn* TLngInput::OkBtn() const {
    return ui->OkBtn;
}

TBitBtn* TLngInput::CancelBtn() const {
    return ui->CancelBtn;
}

bool TLngInput::AcceptsKey(QChar key) {
    const char16_t c = key.unicode();
    return (c >= 1 && c <= 31) || (c >= u'0' && c <= u'9');
}

void TLngInput::FormCreate() {
    // The buttons show only their standard pictures.
    ui->OkBtn->setText(QString());
    ui->CancelBtn->setText(QString());
    ui->InputEdit->clear();
}

// InputEditKeyPress: a typed character that is neither a control character nor a digit is
// discarded. Keys that type nothing (arrows, Delete) and shortcuts pass on.
bool TLngInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->InputEdit && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        for (const QChar ch : text)
            if (!AcceptsKey(ch))
                return true;
    }
    return TLgForm::eventFilter(watched, event);
}
