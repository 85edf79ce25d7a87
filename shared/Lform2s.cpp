/*
 * Builds a dialog from its generated form, then lays out its frame and status strip by hand in
 * resizeEvent, so both follow the window's size.
 */
#include "Lform2s.h"

#include "ui_Lform2s.h"

#include <QResizeEvent>

namespace {
constexpr int StatusPanelHeight = 21;
}

TLForm2::TLForm2(QWidget* owner) : TLgForm(owner), ui(std::make_unique<Ui::TLForm2>()) {
    ui->setupUi(this);
    SetShowHint(true);
    ui->StatusPanel->SetAlignment(Qt::AlignLeft);
    ui->StatusPanel->SetBevelInner(bvLowered); // inside the panel's usual raised bevel
    ui->BitBtn1->SetKind(bkOK);
    ui->BitBtn2->SetKind(bkCancel);
}

TLForm2::~TLForm2() = default;

void TLForm2::TranslateForm() {
    TLgForm::TranslateForm();
}

TBevel* TLForm2::Bevel1() const {
    return ui->Bevel1;
}

TPanel* TLForm2::StatusPanel() const {
    return ui->StatusPanel;
}

TBitBtn* TLForm2::BitBtn1() const {
    return ui->BitBtn1;
}

TBitBtn* TLForm2::BitBtn2() const {
    return ui->BitBtn2;
}

void TLForm2::resizeEvent(QResizeEvent* event) {
    TLgForm::resizeEvent(event);
    const QSize size = event->size();
    // In a client area of 300 by 200 the panel starts at y 179 with height 21, and the bevel takes
    // the 179 rows above it.
    ui->StatusPanel->setGeometry(0, size.height() - StatusPanelHeight, size.width(),
                                 StatusPanelHeight);
    ui->Bevel1->setGeometry(0, 0, size.width(), size.height() - StatusPanelHeight);
}
