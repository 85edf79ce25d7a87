#pragma once
// A bevel: a lowered (or raised) frame drawn behind other controls; it holds nothing.
#include <QFrame>

class TBevel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool Raised READ Raised WRITE SetRaised)
public:
    explicit TBevel(QWidget* parent = nullptr);
    bool Raised() const { return frameShadow() == QFrame::Raised; }
    void SetRaised(bool raised) { setFrameShadow(raised ? QFrame::Raised : QFrame::Sunken); }
};
