#include "Info.h"

#include "ui_Info.h"

#include <QFont>
#include <QImage>
#include <QPainter>

QPointer<TSetupInfoForm> SetupInfoForm;

TSetupInfoForm::TSetupInfoForm(QWidget* owner)
    : TLgForm(owner), ui(std::make_unique<Ui::TSetupInfoForm>()) {
    // Set before the window is built, as the program-wide form objects are.
    SetupInfoForm = this;
    // The window's name is the one of its global pointer; the .ui's root has another, so
    // that the generated code does not shadow that pointer.
    setObjectName(QStringLiteral("SetupInfoForm"));
    ui->setupUi(this);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    setFont(font);
    setFixedSize(396, 139);
    SetBorderIcons(0);
    ui->Image->setPixmap(SetupIcon());
    // The version line must not change the box's layout, whatever its length.
    ui->InfoLab->setFixedSize(157, 16);
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

TSetupInfoForm::~TSetupInfoForm() {
    if (SetupInfoForm == this)
        SetupInfoForm = nullptr;
}

QLabel* TSetupInfoForm::Image() const {
    return ui->Image;
}

QLabel* TSetupInfoForm::InfoLab() const {
    return ui->InfoLab;
}

QPushButton* TSetupInfoForm::OKBtn() const {
    return ui->OKBtn;
}

void TSetupInfoForm::OKBtnClick() {
    SetModalResult(mrOk);
}

QPixmap SetupIcon() {
    // An appointment calendar sheet with a box on it, drawn with the classic 16 colours only.
    QImage image(32, 32, QImage::Format_Indexed8);
    const QRgb palette[16] = {0xff000000, 0xff800000, 0xff008000, 0xff808000,
                              0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
                              0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
                              0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
    image.setColorCount(16);
    for (int i = 0; i < 16; ++i)
        image.setColor(i, palette[i]);
    image.fill(0);
    enum { Black = 0, DarkGrey = 8, Red = 9, Blue = 12, White = 15, Grey = 7 };
    auto fill = [&image](int x0, int y0, int x1, int y1, int colour) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                image.setPixel(x, y, static_cast<uint>(colour));
    };
    fill(0, 0, 31, 31, Grey);
    fill(3, 4, 28, 29, Black); // the sheet's outline
    fill(4, 5, 27, 28, White); // the sheet
    fill(4, 5, 27, 10, Red);   // its title band
    for (int x : {9, 22})      // the two rings of the binding
        fill(x, 2, x + 1, 7, DarkGrey);
    for (int y = 14; y <= 26; y += 4) // the days, as a grid of small boxes
        for (int x = 7; x <= 23; x += 4)
            fill(x, y, x + 2, y + 2, Grey);
    fill(15, 18, 17, 20, Blue); // today's appointment
    return QPixmap::fromImage(image);
}
