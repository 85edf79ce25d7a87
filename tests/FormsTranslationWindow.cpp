/*
 * Builds a language form full of keys, every text set here beginning with a tilde. The generated
 * Ui class supplies the menu, bars and lists, and the popup menu, forms and dialogs are added by
 * hand. All of them hang below the window, directly or through a parent such as PlainForm.
 */
#include "FormsTranslationWindow.h"

#include "ui_FormsTranslationWindow.h"

#include <QLabel>
#include <QMenu>

TCountingForm::TCountingForm(QWidget* owner) : TLngForm(owner), Inner(new QLabel(this)) {
    Inner->setText(QStringLiteral("~NESTED_LABEL"));
}

TTranslationWindow::TTranslationWindow(QWidget* owner)
    : TLngForm(owner), ui(std::make_unique<Ui::TTranslationWindow>()) {
    // Has to come first, since the lines below reach through ui to the widgets it makes.
    ui->setupUi(this);
    SetMenu(ui->MainMenu);
    ui->TabControl->addTab(QStringLiteral("~TAB_ONE"));
    ui->StatusBar->AddPanel("~PANEL_ONE");
    ui->StatusBar->SetSimpleText("~SIMPLE");
    ui->HeaderControl->AddSection("~SECTION_ONE");
    ui->RadioGroup1->SetItems({"~ITEM_A", "~ITEM_B"});
    ui->FilterCombo->SetFilter("~FILTER_DESC|*.txt");

    PopupMenu = new QMenu(this);
    PopupMenu->addAction(QStringLiteral("~&POPUP_ITEM"));
    QMenu* sub = PopupMenu->addMenu(QStringLiteral("~POPUP_SUB"));
    sub->addAction(QStringLiteral("~POPUP_DEEP"));

    PlainForm = new TForm(this);
    PlainForm->SetCaption("~PLAIN_FORM");
    PlainLabel = new QLabel(QStringLiteral("~PLAIN_LABEL"), PlainForm);
    NestedForm = CreateForm<TCountingForm>(this);
    NestedInput = CreateForm<TLngInput>(this);
    Text = new TLText(this);
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetTitle("~OPEN_TITLE");
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetTitle("~SAVE_TITLE");
}

// Defaulted here because the header only declares the Ui class, and unique_ptr needs the whole
// type to delete it.
TTranslationWindow::~TTranslationWindow() = default;
