#pragma once
// A push button with a standard picture. Its kind sets the picture and what the button does
// in its window: an OK button is the default button (Enter) and closes the window with mrOk;
// a Cancel button answers Escape and closes it with mrCancel. ModalResult may be changed after
// the kind (mrNone: the button's own handler decides).
#include <QPushButton>

enum TBitBtnKind { bkCustom, bkOK, bkCancel };

class TBitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int Kind READ kind WRITE setKind)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
public:
    explicit TBitBtn(QWidget* parent = nullptr);

    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    int kind() const { return kind_; }
    void setKind(int kind) { SetKind(static_cast<TBitBtnKind>(kind)); }

    // Set on the window when the button is clicked (mrNone: nothing).
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // Escape clicks this button.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }

private:
    TBitBtnKind kind_ = bkCustom;
    int modalResult_ = 0;
    bool cancel_ = false;
};
