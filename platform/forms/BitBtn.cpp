#include "BitBtn.h"

#include "Form.h"

#include <QStyle>

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (modalResult_ == mrNone)
            return;
        if (auto* form = qobject_cast<TForm*>(window()))
            form->SetModalResult(modalResult_);
    });
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    switch (kind) {
    case bkOK:
        setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
        setDefault(true);
        modalResult_ = mrOk;
        cancel_ = false;
        break;
    case bkCancel:
        setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
        setDefault(false);
        modalResult_ = mrCancel;
        cancel_ = true;
        break;
    case bkCustom:
        break;
    }
}
