/*
 * Passes the button's modal result to its window on a click; the kind presets that result along
 * with icon and flags.
 */
#include "BitBtn.h"

#include "Dialogs.h"
#include "ModalResultWindow.h"

#include <QStyle>

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (modalResult_ == mrNone)
            return;
        // In a window without this interface the click sets no result.
        if (auto* target = dynamic_cast<IModalResultWindow*>(window()))
            target->SetModalResult(modalResult_);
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
    // Keeps whatever an earlier kind had set.
    case bkCustom:
        break;
    }
}
