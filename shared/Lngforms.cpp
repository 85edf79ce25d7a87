#include "Lngforms.h"

#include "DBCheckBox.h"
#include "DBGrid.h"
#include "DirectoryListBox.h"
#include "DriveComboBox.h"
#include "FileDialogs.h"
#include "FileListBox.h"
#include "FilterComboBox.h"
#include "Gauge.h"
#include "HeaderControl.h"
#include "Hint.h"
#include "LTrans.h"
#include "LngMemos.h"
#include "Panel.h"
#include "QtText.h"
#include "RadioGroup.h"
#include "StatusBar.h"
#include "TabbedNotebook.h"
#include "Variant.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace {

QString translated(const QString& text, bool keepAmpersand) {
    return QStr(Translator->Translate(TextOfQt(text), keepAmpersand));
}

// Widgets whose children are their own parts, not components of the window: the walk takes
// the widget but not what it is made of.
bool isSealed(const QWidget* w) {
    if (w->isWindow())
        return true; // another window owns its own controls
    if (qobject_cast<const QAbstractScrollArea*>(w))
        return !qobject_cast<const QScrollArea*>(w);
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QMenu*>(w) || qobject_cast<const QStatusBar*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const TRadioGroup*>(w) ||
           qobject_cast<const TGauge*>(w);
}

// The components a window owns: its descendants in creation order, without the parts of
// sealed widgets, the tab bar of a page control, and what non-widget objects hold.
void collect(const QObject* parent, std::vector<QPointer<QObject>>& out) {
    const bool pageControl = qobject_cast<const QTabWidget*>(parent) != nullptr;
    for (QObject* child : parent->children()) {
        if (pageControl && qobject_cast<QTabBar*>(child))
            continue;
        out.emplace_back(child);
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !isSealed(widget))
            collect(child, out);
    }
}

// A first-level caption "~&X" is looked up as "~X".
QString firstLevelKey(const QString& caption) {
    if (caption.startsWith(QStringLiteral("~&")))
        return u'~' + caption.mid(2);
    return caption;
}

void translateItem(QAction* item, const QString& caption) {
    item->setText(translated(caption, true));
    SetHint(item, Translator->Translate(GetHint(item), false));
}

QList<QAction*> subItems(const QAction* item) {
    if (auto* menu = item->menu<QMenu*>())
        return menu->actions();
    return {};
}

// Menus: two levels, or three with the installer's rows.
void translateMenu(const QList<QAction*>& top) {
    for (QAction* first : top) {
        translateItem(first, firstLevelKey(first->text()));
        for (QAction* second : subItems(first)) {
            translateItem(second, second->text());
            if (!Variant().WalkHasInstallerRows)
                continue;
            for (QAction* third : subItems(second))
                translateItem(third, third->text());
        }
    }
}

bool isMenu(const QObject* o) {
    if (qobject_cast<const QMenuBar*>(o))
        return true;
    // A pop-up menu of its own, not a sub-menu of a menu bar or menu.
    auto* menu = qobject_cast<const QMenu*>(o);
    return menu && !qobject_cast<const QMenu*>(menu->parent()) &&
           !qobject_cast<const QMenuBar*>(menu->parent());
}

void translateTabs(QTabWidget* pages) {
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabText(i, translated(pages->tabText(i), true));
}

// Lists and combo boxes: the items are rebuilt from their translations.
void rebuildList(QListWidget* list) {
    const int remembered = list->currentRow();
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << translated(list->item(i)->text(), false);
    list->clear();
    list->addItems(texts);
    list->setCurrentRow(Variant().WalkKeepsListSelection ? remembered : -1);
}

void rebuildCombo(QComboBox* combo) {
    const int remembered = combo->currentIndex();
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << translated(combo->itemText(i), false);
    combo->clear();
    combo->clearEditText();
    combo->addItems(texts);
    combo->setCurrentIndex(Variant().WalkKeepsListSelection ? remembered : -1);
    if (!Variant().WalkKeepsListSelection)
        combo->clearEditText();
}

// A button placed by hand (not in a layout) grows about its centre, inside its parent, when its
// translated text in the window's font needs more room than it has; it never shrinks, so the
// designed look stays wherever the text fits.
void fitButtonToText(QPushButton* button) {
    QWidget* parent = button->parentWidget();
    if (!parent || button->isWindow() ||
        (parent->layout() && parent->layout()->indexOf(button) >= 0))
        return;
    QString text = button->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    const QStyle* style = button->style();
    // The text inside the button's frame, one pixel either side.
    int needed = button->fontMetrics().horizontalAdvance(text) + 2 +
                 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    QRect rect = button->geometry();
    if (needed <= rect.width())
        return;
    needed = std::min(needed, parent->width());
    rect.setLeft(rect.left() - (needed - rect.width()) / 2);
    rect.setWidth(needed);
    if (rect.right() >= parent->width())
        rect.moveRight(parent->width() - 1);
    if (rect.left() < 0)
        rect.moveLeft(0);
    button->setGeometry(rect);
}

// The RTF component is found by its class name and asked through Qt's meta-object
// system, so windows do not depend on it.
void changeLanguageOfText(QObject* o) {
    QMetaObject::invokeMethod(o, "ChangeLanguage", Qt::DirectConnection);
}

void translateComponent(QObject* o) {
    auto* w = qobject_cast<QWidget*>(o);
    const bool menu = isMenu(o);
    if (menu)
        translateMenu(qobject_cast<QWidget*>(o)->actions());
    if (auto* notebook = qobject_cast<TTabbedNotebook*>(o))
        translateTabs(notebook);
    if (auto* pages = qobject_cast<QTabWidget*>(o); pages && !qobject_cast<TTabbedNotebook*>(o))
        translateTabs(pages);
    if (auto* tabs = qobject_cast<QTabBar*>(o))
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, translated(tabs->tabText(i), true));
    if (auto* bar = qobject_cast<TStatusBar*>(o))
        for (int i = 0; i < bar->PanelCount(); ++i)
            bar->SetPanelText(i, Translator->Translate(bar->PanelText(i), true));
    if (auto* header = qobject_cast<THeaderControl*>(o))
        for (int i = 0; i < header->SectionCount(); ++i)
            header->SetSectionText(i, Translator->Translate(header->SectionText(i), true));
    if (w && !qobject_cast<QMenu*>(o) && !qobject_cast<QMenuBar*>(o))
        SetHint(w, Translator->Translate(GetHint(w), false));
    if (auto* speed = qobject_cast<QToolButton*>(o))
        speed->setText(translated(speed->text(), false));
    if (auto* panel = qobject_cast<TPanel*>(o))
        panel->SetCaption(Translator->Translate(panel->Caption(), false));
    if (auto* button = qobject_cast<QPushButton*>(o)) {
        button->setText(translated(button->text(), true));
        fitButtonToText(button);
    }
    if (auto* radio = qobject_cast<QRadioButton*>(o))
        radio->setText(translated(radio->text(), true));
    if (auto* dbCheck = qobject_cast<TDBCheckBox*>(o); dbCheck && Variant().WalkHasInstallerRows)
        dbCheck->setText(translated(dbCheck->text(), true));
    if (auto* check = qobject_cast<QCheckBox*>(o); check && !qobject_cast<TDBCheckBox*>(o))
        check->setText(translated(check->text(), true));
    if (auto* label = qobject_cast<QLabel*>(o))
        label->setText(translated(label->text(), true));
    if (auto* group = qobject_cast<QGroupBox*>(o); group && !qobject_cast<TRadioGroup*>(o))
        group->setTitle(translated(group->title(), true));
    if (auto* radioGroup = qobject_cast<TRadioGroup*>(o))
        radioGroup->setTitle(translated(radioGroup->title(), true));
    auto* form = qobject_cast<TForm*>(o);
    auto* lngForm = qobject_cast<TLngForm*>(o);
    if (form && !lngForm)
        form->SetCaption(Translator->Translate(form->Caption(), false));
    if (lngForm)
        lngForm->TranslateForm();
    if (auto* memo = qobject_cast<TLMemo*>(o))
        memo->TranslateLines();
    if (o->inherits("TLText"))
        changeLanguageOfText(o);
    if (auto* list = qobject_cast<QListWidget*>(o);
        list && !qobject_cast<TFileListBox*>(o) && !qobject_cast<TDirectoryListBox*>(o))
        rebuildList(list);
    if (auto* combo = qobject_cast<QComboBox*>(o);
        combo && !qobject_cast<TDriveComboBox*>(o) && !qobject_cast<TFilterComboBox*>(o))
        rebuildCombo(combo);
    if (auto* grid = qobject_cast<TDBGrid*>(o))
        for (int i = 0; i < grid->columnCount(); ++i)
            grid->SetTitleCaption(i, Translator->Translate(grid->TitleCaption(i), true));
    if (auto* open = qobject_cast<TOpenDialog*>(o); open && Variant().WalkHasInstallerRows)
        open->SetTitle(Translator->Translate(open->Title(), true));
    if (auto* save = qobject_cast<TSaveDialog*>(o); save && Variant().WalkHasInstallerRows)
        save->SetTitle(Translator->Translate(save->Title(), true));
}

} // namespace

TLngForm::TLngForm(QWidget* owner) : TForm(owner) {
    SetCaption("~LANGUAGE_FORM");
}

void TLngForm::TranslateForm() {
    if (!Translator)
        return;
    SetCaption(Translator->Translate(Caption(), false));
    // The components are counted once, before any of them is translated.
    std::vector<QPointer<QObject>> components;
    collect(this, components);
    for (const auto& component : components)
        if (component)
            translateComponent(component.data());
}
