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
// discarded. Keys that type nothing (arrows, Delete) pass on.
bool TLngInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->InputEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // With Ctrl a key types a control character (Ctrl+V is character 22), whatever text
        // the platform reports for it.
        if (key->modifiers() & Qt::ControlModifier)
            return TLgForm::eventFilter(watched, event);
        for (const QChar ch : key->text())
            if (!AcceptsKey(ch))
                return true;
    }
    return TLgForm::eventFilter(watched, event);
}
