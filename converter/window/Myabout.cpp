/*
 * Builds the about box once, in the constructor, and afterwards only refreshes its focus. The
 * generated form comes first, since the later steps style and fill the widgets it creates. Then
 * follow window frame, fonts, picture and buttons, and FormCreate writes product name and version
 * last. The accessors hand out pointers to widgets the form keeps owning.
 */
#include "Myabout.h"

#include "BitBtn.h"
#include "KonvGl.h"
#include "ProgramIcon.h"
#include "ui_Myabout.h"

#include <QFont>
#include <QLabel>

QPointer<TAboutBox> AboutBox;

namespace {

// The template's own OK and Cancel buttons lie outside the box's client area.
constexpr int kTemplateButtonsX = 415;

// The size is in pixels, not points, so the text keeps its proportion to the fixed window size at
// any font resolution.
QFont pixelFont(const char* family, int pixels) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return font;
}

void makeRed(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner) : TLForm2(owner), ui(std::make_unique<Ui::TAboutBox>()) {
    // The window's name is the one of its global pointer; the .ui's root has another, so
    // that the generated code does not shadow that pointer.
    setObjectName(QStringLiteral("AboutBox"));
    ui->setupUi(this);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    setFixedSize(352, 283);

    QFont font = pixelFont("Arial", 13);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    QFont product = pixelFont("Arial", 16);
    product.setBold(true);
    product.setUnderline(true);
    ui->ProductName->setFont(product);
    makeRed(ui->ProductName);
    QFont distributor = pixelFont("Arial", 16);
    distributor.setBold(true);
    distributor.setItalic(true);
    ui->Label3->setFont(distributor);
    makeRed(ui->Label3);

    ui->ProgramIcon->setPixmap(ProgramIcon(49, 41));
    ui->ProgramIcon->setScaledContents(true);

    QFont buttonFont = pixelFont("MS Sans Serif", 11);
    buttonFont.setBold(true);
    ui->OKButton->setFont(buttonFont);
    ui->OKButton->SetKind(bkOK);
    BitBtn1()->move(kTemplateButtonsX, BitBtn1()->y());
    // The box is 352 pixels wide, so a left edge at 415 puts both buttons beyond its right border;
    // their height stays as the template set it.
    BitBtn2()->move(kTemplateButtonsX, BitBtn2()->y());
    // Out of sight, so out of the keyboard's way too.
    for (TBitBtn* hidden : {BitBtn1(), BitBtn2()}) {
        hidden->setDefault(false);
        hidden->setFocusPolicy(Qt::NoFocus);
    }
    ui->OKButton->setDefault(true);
    FormCreate();
}

// Defined here because unique_ptr needs the complete Ui::TAboutBox to delete it, and the header
// only declares that class.
TAboutBox::~TAboutBox() = default;

void TAboutBox::FormCreate() {
    ui->ProductName->setText(QStringLiteral("Vornaxel"));
    ui->Version->setText(QStringLiteral("Version ") + QString::fromLatin1(VersionText) +
                         QStringLiteral(", ") + QString::fromLatin1(VersionDate));
}

// The box is created hidden and may be shown repeatedly, so the focus goes back to OK at each
// showing, after the base has done its own work.
void TAboutBox::showEvent(QShowEvent* event) {
    TLForm2::showEvent(event);
    ui->OKButton->setFocus();
}

QLabel* TAboutBox::ProductName() const {
    return ui->ProductName;
}

QLabel* TAboutBox::Version() const {
    return ui->Version;
}

TBitBtn* TAboutBox::OKButton() const {
    return ui->OKButton;
}
