// The form translation: every row of components, in order, in both versions, across changes
// of language; the memo; the dialog template.
#include "Bevel.h"
#include "BitBtn.h"
#include "FormsTranslationWindow.h"
#include "HeaderControl.h"
#include "Hint.h"
#include "LTrans.h"
#include "LanguageFixture.h"
#include "Lform2s.h"
#include "LngMemos.h"
#include "Panel.h"
#include "QtText.h"
#include "VariantScope.h"
#include "ui_FormsTranslationWindow.h"

#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <map>

namespace {

// German (049) and English (044) lines of every key of the test window.
const std::vector<std::string> German = {"~TEST_WINDOW=&Testfenster",
                                         "~FILE=&Datei",
                                         "~FILE_HINT=Dateibefehle",
                                         "~OPEN=\xD6&ffnen",
                                         "~SAVE=&Speichern",
                                         "~SAVE_HINT=Speichert die Datei",
                                         "~EXPORT=&Exportieren",
                                         "~AS_TEXT=Als &Text",
                                         "~HELP=&Hilfe",
                                         "~PAGE_ONE=Seite &1",
                                         "~PAGE_TWO=Seite &2",
                                         "~PAGE_THREE=Seite &3",
                                         "~PAGE_CHECK=Auf der Seite",
                                         "~TAB_ONE=Reiter &A",
                                         "~PANEL_ONE=Feld &1",
                                         "~SIMPLE=Schlicht",
                                         "~SECTION_ONE=Spalte &1",
                                         "~SPEED=&Schnell",
                                         "~PANEL_CAPTION=&Tafel",
                                         "~BUTTON=&Knopf",
                                         "~BUTTON_HINT=Knopf&hinweis",
                                         "~RADIO=&Funk",
                                         "~DB_CHECK=&Datenbank",
                                         "~CHECK=&Pr\xFC"
                                         "fen",
                                         "~LABEL=&Beschriftung",
                                         "~GROUP=&Gruppe",
                                         "~GROUP_LABEL=In der Gruppe",
                                         "~RADIO_GROUP=&Auswahl",
                                         "~ITEM_A=Eins",
                                         "~MEMO_LINE1=Zeile &eins",
                                         "~MEMO_LINE2=Zeile zwei",
                                         "~LIST_A=&Apfel",
                                         "~LIST_B=Birne",
                                         "~LIST_C=Zitrone",
                                         "~COMBO_A=Rot",
                                         "~COMBO_B=Gr\xFCn",
                                         "~COL_ONE=&Datum",
                                         "~COL_TWO=&Betreff",
                                         "~FILTER_DESC=Filter",
                                         "~POPUP_ITEM=Kontext&eintrag",
                                         "~POPUP_SUB=&Mehr",
                                         "~POPUP_DEEP=&Tiefer",
                                         "~PLAIN_FORM=&Einfach",
                                         "~PLAIN_LABEL=Innen",
                                         "~NESTED_LABEL=Verschachtelt",
                                         "~INPUT_CAPTION=Eingabe",
                                         "~INPUT_TEXT=Zweistellige Landeskennzahl:",
                                         "~OPEN_TITLE=Datei &\xF6"
                                         "ffnen",
                                         "~SAVE_TITLE=&Sichern unter"};
// Holds the same keys as the German table, in the same order; a key added to one belongs in the
// other, since everyRowInEveryLanguage switches between both files. "~NOT_IN_FILE", "~ITEM_B" and
// "~LANGUAGE_FORM" are in neither table. The list words are chosen so that sorting moves them:
// LIST_A, LIST_B, LIST_C sort as Apfel, Birne, Zitrone in German but as Apple, Lemon, Pear in
// English.
const std::vector<std::string> English = {"~TEST_WINDOW=&Test window",
                                          "~FILE=&File",
                                          "~FILE_HINT=File commands",
                                          "~OPEN=&Open",
                                          "~SAVE=&Save",
                                          "~SAVE_HINT=Saves the file",
                                          "~EXPORT=E&xport",
                                          "~AS_TEXT=As &text",
                                          "~HELP=&Help",
                                          "~PAGE_ONE=Page &1",
                                          "~PAGE_TWO=Page &2",
                                          "~PAGE_THREE=Page &3",
                                          "~PAGE_CHECK=On the page",
                                          "~TAB_ONE=Tab &A",
                                          "~PANEL_ONE=Panel &1",
                                          "~SIMPLE=Plain text",
                                          "~SECTION_ONE=Column &1",
                                          "~SPEED=&Quick",
                                          "~PANEL_CAPTION=&Board",
                                          "~BUTTON=&Button",
                                          "~BUTTON_HINT=Button &hint",
                                          "~RADIO=&Radio",
                                          "~DB_CHECK=&Database",
                                          "~CHECK=&Check",
                                          "~LABEL=&Label",
                                          "~GROUP=&Group",
                                          "~GROUP_LABEL=In the group",
                                          "~RADIO_GROUP=&Choice",
                                          "~ITEM_A=One",
                                          "~MEMO_LINE1=Line &one",
                                          "~MEMO_LINE2=Line two",
                                          "~LIST_A=&Apple",
                                          "~LIST_B=Pear",
                                          "~LIST_C=Lemon",
                                          "~COMBO_A=Red",
                                          "~COMBO_B=Green",
                                          "~COL_ONE=&Date",
                                          "~COL_TWO=&Subject",
                                          "~FILTER_DESC=Filter",
                                          "~POPUP_ITEM=Context &item",
                                          "~POPUP_SUB=&More",
                                          "~POPUP_DEEP=&Deeper",
                                          "~PLAIN_FORM=&Plain",
                                          "~PLAIN_LABEL=Inside",
                                          "~NESTED_LABEL=Nested",
                                          "~INPUT_CAPTION=Input",
                                          "~INPUT_TEXT=Two-digit country code:",
                                          "~OPEN_TITLE=&Open file",
                                          "~SAVE_TITLE=Save &as"};

// Brings the byte strings of the component getters and the translator to QString, so that a
// snapshot compares one string type throughout.
QString Q(const std::string& ansi) {
    return QStr(ansi);
}

// An empty entry stays visible as two bars in a row: a memo of "Zeile eins", an empty line and
// "Zeile zwei" gives "Zeile eins||Zeile zwei".
QString join(const QStringList& list) {
    return list.join(u'|');
}

// Reads the rows in the order they are shown, so for a sorted list the result also proves that the
// translated texts were sorted again.
QStringList listItems(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Covers the drop-down entries but not the text in the edit field, which is why EditCombo has a
// separate ".text" place in the snapshot.
QStringList comboItems(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

using Snapshot = std::map<QString, QString>;

// Every text of the window that the walk may change, by a name of its place.
Snapshot snapshot(const TTranslationWindow& w) {
    const auto& ui = *w.ui;
    // The actions are addressed by position, and a separator counts as an action: file[2] is the
    // separator, so the Export menu is file[3]. Inserting or moving a menu item in the test window
    // shifts these indexes and the expected values with them.
    const QList<QAction*> top = ui.MainMenu->actions();
    const QList<QAction*> file = top[0]->menu()->actions();
    const QList<QAction*> popup = w.PopupMenu->actions();
    QStringList memo;
    // Goes through the memo's own LineCount and Line, so empty lines are collected too and a lost
    // or added line changes the joined text.
    for (int i = 0; i < ui.Memo1->LineCount(); ++i)
        memo << Q(ui.Memo1->Line(i));
    QStringList radioItems;
    for (const auto& item : ui.RadioGroup1->Items())
        radioItems << Q(item);
    // The map is ordered by place name, so the order of the entries here has no meaning. Each name
    // must be spelled exactly as in expected(), because differences() matches the two maps by it.
    // The separator entry puts "-" before the action's text: it equals "-" as long as the walk
    // leaves that text empty.
    return {
        {"caption", w.windowTitle()},
        {"FileMenu", top[0]->text()},
        {"FileMenu.hint", Q(GetHint(top[0]))},
        {"OpenItem", file[0]->text()},
        {"SaveItem", file[1]->text()},
        {"SaveItem.hint", Q(GetHint(file[1]))},
        {"Separator", file[2]->isSeparator() ? "-" + file[2]->text() : "not a separator"},
        {"ExportMenu", file[3]->text()},
        {"AsTextItem", file[3]->menu()->actions()[0]->text()},
        {"HelpMenu", top[1]->text()},
        {"Notebook", ui.Notebook->tabText(0) + u'|' + ui.Notebook->tabText(1)},
        {"PageControl", ui.PageControl->tabText(0)},
        {"PageCheck", ui.PageCheck->text()},
        {"TabControl", ui.TabControl->tabText(0)},
        {"StatusBar", Q(ui.StatusBar->PanelText(0))},
        {"StatusBar.simple", Q(ui.StatusBar->SimpleText())},
        {"HeaderControl", Q(ui.HeaderControl->SectionText(0))},
        {"SpeedButton", ui.SpeedButton->text()},
        {"Panel1", Q(ui.Panel1->Caption())},
        {"PanelButton", ui.PanelButton->text()},
        {"PanelButton.hint", ui.PanelButton->toolTip()},
        {"PanelButton.status", ui.PanelButton->statusTip()},
        {"Radio1", ui.Radio1->text()},
        {"DBCheck", ui.DBCheck->text()},
        {"Check1", ui.Check1->text()},
        {"Label1", ui.Label1->text()},
        {"Group1", ui.Group1->title()},
        {"GroupLabel", ui.GroupLabel->text()},
        {"RadioGroup1", ui.RadioGroup1->title()},
        {"RadioGroup1.items", join(radioItems)},
        {"Memo1", join(memo)},
        {"List1", join(listItems(ui.List1))},
        {"List1.index", QString::number(ui.List1->currentRow())},
        {"SortedList", join(listItems(ui.SortedList))},
        {"SortedList.index", QString::number(ui.SortedList->currentRow())},
        {"Combo1", join(comboItems(ui.Combo1))},
        {"Combo1.index", QString::number(ui.Combo1->currentIndex())},
        {"EditCombo", join(comboItems(ui.EditCombo))},
        {"EditCombo.text", ui.EditCombo->currentText()},
        {"Grid1", Q(ui.Grid1->TitleCaption(0)) + u'|' + Q(ui.Grid1->TitleCaption(1))},
        {"MissingLabel", ui.MissingLabel->text()},
        {"FilterCombo", ui.FilterCombo->itemText(0)},
        {"PopupItem", popup[0]->text()},
        {"PopupSub", popup[1]->text()},
        {"PopupDeep", popup[1]->menu()->actions()[0]->text()},
        {"PlainForm", w.PlainForm->windowTitle()},
        {"PlainLabel", w.PlainLabel->text()},
        {"NestedForm", w.NestedForm->windowTitle()},
        {"NestedLabel", w.NestedForm->Inner->text()},
        {"NestedInput", w.NestedInput->windowTitle()},
        {"NestedInput.label", w.NestedInput->InputLabel()->text()},
        {"OpenDialog1", Q(w.OpenDialog1->Title())},
        {"SaveDialog1", Q(w.SaveDialog1->Title())},
    };
}

// The expected snapshot in one language (German: true) and one version.
Snapshot expected(bool german, bool installer) {
    // The escapes are Latin-1 bytes, so fromLatin1 turns \xFC into u with diaeresis. Some literals
    // are cut in two after an escape because a hex escape takes in every hex digit that follows:
    // without the cut, the "f" of "ffnen" would be read as part of \xF6.
    auto pick = [german](const char* de, const char* en) {
        return german ? QString::fromLatin1(de) : QString::fromLatin1(en);
    };
    // For rows that only the installer translates. In the converter the component keeps its key in
    // both languages: DBCheck shows "~DB_CHECK" there, but "&Datenbank" or "&Database" in the
    // installer.
    auto onlyInstaller = [installer, &pick](const char* de, const char* en, const char* key) {
        return installer ? pick(de, en) : QString::fromLatin1(key);
    };
    // Three outcomes are mixed here. Menu items, tabs, push buttons and labels keep the "&" of the
    // file. Window captions, hints, the speed button, the panel, memo lines and list entries lose
    // it, so "&Testfenster" becomes "Testfenster". Other places stay a key: "~NOT_IN_FILE" has no
    // line in the tables, while "~SIMPLE", "~ITEM_A", "~FILTER_DESC", "~PLAIN_LABEL" and
    // "~NESTED_LABEL" have one and still must not change, because the walk does not touch these
    // texts.
    return {
        {"caption", pick("Testfenster", "Test window")},
        {"FileMenu", pick("&Datei", "&File")},
        {"FileMenu.hint", pick("Dateibefehle", "File commands")},
        {"OpenItem", "~&OPEN"}, // the "&" stays part of the key below the first level
        {"SaveItem", pick("&Speichern", "&Save")},
        {"SaveItem.hint", pick("Speichert die Datei", "Saves the file")},
        {"Separator", "-"},
        {"ExportMenu", pick("&Exportieren", "E&xport")},
        {"AsTextItem", onlyInstaller("Als &Text", "As &text", "~AS_TEXT")},
        {"HelpMenu", pick("&Hilfe", "&Help")},
        {"Notebook", pick("Seite &1|Seite &2", "Page &1|Page &2")},
        {"PageControl", pick("Seite &3", "Page &3")},
        {"PageCheck", pick("Auf der Seite", "On the page")},
        {"TabControl", pick("Reiter &A", "Tab &A")},
        {"StatusBar", pick("Feld &1", "Panel &1")},
        {"StatusBar.simple", "~SIMPLE"},
        {"HeaderControl", pick("Spalte &1", "Column &1")},
        {"SpeedButton", pick("Schnell", "Quick")},
        {"Panel1", pick("Tafel", "Board")},
        {"PanelButton", pick("&Knopf", "&Button")},
        {"PanelButton.hint", pick("Knopfhinweis", "Button hint")},
        {"PanelButton.status", pick("Knopfhinweis", "Button hint")},
        {"Radio1", pick("&Funk", "&Radio")},
        {"DBCheck", onlyInstaller("&Datenbank", "&Database", "~DB_CHECK")},
        {"Check1", pick("&Pr\xFC"
                        "fen",
                        "&Check")},
        {"Label1", pick("&Beschriftung", "&Label")},
        {"Group1", pick("&Gruppe", "&Group")},
        {"GroupLabel", pick("In der Gruppe", "In the group")},
        {"RadioGroup1", pick("&Auswahl", "&Choice")},
        {"RadioGroup1.items", "~ITEM_A|~ITEM_B"},
        {"Memo1", pick("Zeile eins||Zeile zwei", "Line one||Line two")},
        {"List1", pick("Apfel|Birne|Zitrone", "Apple|Pear|Lemon")},
        {"List1.index", installer ? "1" : "-1"},
        {"SortedList", pick("Apfel|Birne|Zitrone", "Apple|Lemon|Pear")},
        {"SortedList.index", installer ? "2" : "-1"},
        {"Combo1", pick("Rot|Gr\xFCn", "Red|Green")},
        {"Combo1.index", installer ? "1" : "-1"},
        {"EditCombo", pick("Rot", "Red")},
        {"EditCombo.text", installer ? pick("Rot", "Red") : QString()},
        {"Grid1", pick("&Datum|&Betreff", "&Date|&Subject")},
        {"MissingLabel", "~NOT_IN_FILE"},
        {"FilterCombo", "~FILTER_DESC"},
        {"PopupItem", pick("Kontext&eintrag", "Context &item")},
        {"PopupSub", pick("&Mehr", "&More")},
        {"PopupDeep", pick("&Tiefer", "&Deeper")},
        {"PlainForm", pick("Einfach", "Plain")},
        {"PlainLabel", "~PLAIN_LABEL"},
        {"NestedForm", "~LANGUAGE_FORM"},
        {"NestedLabel", "~NESTED_LABEL"},
        {"NestedInput", pick("Eingabe", "Input")},
        {"NestedInput.label", pick("Zweistellige Landeskennzahl:", "Two-digit country code:")},
        {"OpenDialog1", onlyInstaller("Datei &\xF6"
                                      "ffnen",
                                      "&Open file", "~OPEN_TITLE")},
        {"SaveDialog1", onlyInstaller("&Sichern unter", "Save &as", "~SAVE_TITLE")},
    };
}

QString differences(const Snapshot& actual, const Snapshot& wanted) {
    QString report;
    // Runs over the wanted places, so a place found only in the actual snapshot is not reported. A
    // new place therefore has to go into both snapshot() and expected() to be checked.
    for (const auto& [place, text] : wanted) {
        const auto found = actual.find(place);
        // A place the actual snapshot lacks is reported as "<missing>", which keeps it apart from
        // a place whose text is empty.
        const QString got = found == actual.end() ? QStringLiteral("<missing>") : found->second;
        if (got != text)
            report += place + ": \"" + got + "\" instead of \"" + text + "\"\n";
    }
    return report;
}

// What a main window does on a change of language: commit, load, translate.
void switchLanguage(LanguageFixture& fx, TLngForm& form, const std::string& number) {
    // The file name is set first, then the old language is committed, then the new one is loaded;
    // the form is translated last, when the new texts are there. memoTranslatesLineByLine follows
    // the same order for its second language.
    Translator->LanguageFileName = fx.LanguageFile(number);
    Translator->CommitLanguage();
    // A failed QVERIFY returns from this function alone: the test is marked as failed and the form
    // is not translated, but the calling test runs on.
    QVERIFY(Translator->LoadLanguage());
    form.TranslateForm();
}

// Selections the item-list rebuild keeps (installer) or drops (converter).
void selectSome(TTranslationWindow& w) {
    // Rows other than 0 are chosen where the list has them, so a kept selection differs both from
    // none (-1) and from a jump to the first row. What is kept is the row number, not the entry:
    // row 2 of SortedList is Zitrone in German, and after the change to English row 2 is Pear,
    // while Lemon has moved to row 1.
    w.ui->List1->setCurrentRow(1);
    w.ui->SortedList->setCurrentRow(2);
    w.ui->Combo1->setCurrentIndex(1);
    w.ui->EditCombo->setCurrentIndex(0);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and takes a slot ending in
// _data as the source of rows for the test of the same name. The tests share no members: what they
// need (variant, fixture, window) is local to each, and a later local is destroyed before an
// earlier one. So the window goes before the fixture, and the fixture before the variant.
class FormsTranslationTest : public QObject {
    Q_OBJECT
private slots:

    void walkFollowsComponentOrderAndRowOrder_data();
    void walkFollowsComponentOrderAndRowOrder();
    void everyRowInEveryLanguage_data();
    void everyRowInEveryLanguage();
    void nestedFormsAndTextsOncePerWalk();
    void rebuildDropsItemObjectsAndEditText_data();
    void rebuildDropsItemObjectsAndEditText();
    void walkWithoutTranslatorChangesNothing();
    void memoStartsGreyDisabledUnwrapped();
    void memoTranslatesLineByLine();
    void dialogTemplate();
    void lgFormTranslatesItselfWhenCreated();
    void placedButtonsGrowToTheirText();
};

void FormsTranslationTest::walkFollowsComponentOrderAndRowOrder_data() {
    // The column name and type must match the QFETCH in the test itself. Each row runs the whole
    // test once, with a fresh translator and window.
    QTest::addColumn<bool>("installer");
    QTest::newRow("converter") << false;
    QTest::newRow("installer") << true;
}

// With no language loaded each key is recorded at its first use, so the used keys show the
// order of the walk: caption, then components in creation order, rows in their order (a
// control's hint before its caption, a menu item's caption before its hint).
void FormsTranslationTest::walkFollowsComponentOrderAndRowOrder() {
    QFETCH(bool, installer);
    // Set before the fixture and the window are built, and as the first local destroyed last, so
    // the chosen variant covers their whole life.
    TVariantScope variant(installer ? TVariant::Installer : TVariant::Converter);
    LanguageFixture fx;
    // Has to come before the window: the nested input dialog looks up its texts while it is being
    // created, which is why its two keys lead the expected list, ahead of the caption of the
    // window that contains it.
    CreateTranslator();
    TTranslationWindow w;
    w.TranslateForm();

    // Each key stands once, at its first use. SortedList and EditCombo show the same entries as
    // List1 and Combo1 and so add nothing, and the empty memo line adds no key. "~FILTER_DESC",
    // "~SIMPLE", "~ITEM_A", "~PLAIN_LABEL" and "~NESTED_LABEL" are left out on purpose: a walk
    // that began to look them up would make the comparison fail.
    QStringList keys = {"~INPUT_CAPTION", "~INPUT_TEXT", // the nested dialog, when created
                        "~TEST_WINDOW",   "~FILE",       "~FILE_HINT", "~&OPEN",
                        "~SAVE",          "~SAVE_HINT",  "~EXPORT"};
    // The item of the Export submenu comes directly after its parent and before the next top-level
    // menu, so the walk goes down into a submenu before it moves on.
    if (installer)
        keys << "~AS_TEXT";
    keys << "~HELP"
         << "~PAGE_ONE"
         << "~PAGE_TWO"
         << "~PAGE_THREE"
         << "~PAGE_CHECK"
         << "~TAB_ONE"
         << "~PANEL_ONE"
         << "~SECTION_ONE"
         << "~SPEED"
         << "~PANEL_CAPTION"
         << "~BUTTON_HINT"
         << "~BUTTON"
         << "~RADIO";
    if (installer)
        keys << "~DB_CHECK";
    keys << "~CHECK"
         << "~LABEL"
         << "~GROUP"
         << "~GROUP_LABEL"
         << "~RADIO_GROUP"
         << "~MEMO_LINE1"
         << "~MEMO_LINE2"
         << "~LIST_A"
         << "~LIST_B"
         << "~LIST_C"
         << "~COMBO_A"
         << "~COMBO_B"
         << "~COL_ONE"
         << "~COL_TWO"
         << "~NOT_IN_FILE"
         << "~POPUP_ITEM"
         << "~POPUP_SUB"
         << "~POPUP_DEEP"
         << "~PLAIN_FORM";
    // The two file dialogs close the installer's list; the converter's list ends with the caption
    // of the plain form.
    if (installer)
        keys << "~OPEN_TITLE"
             << "~SAVE_TITLE";
    QStringList used;
    for (const auto& line : Translator->UsedKeys.Lines())
        used << Q(line);
    QStringList wanted;
    // With no language loaded, a recorded line has nothing after its equals sign: "~FILE" is
    // stored as "~FILE=".
    for (const QString& key : keys)
        wanted << key + u'=';
    // Compares whole lists, so an extra key, a missing key and a changed order all fail.
    QCOMPARE(used, wanted);
}

void FormsTranslationTest::everyRowInEveryLanguage_data() {
    QTest::addColumn<bool>("installer");
    QTest::newRow("converter") << false;
    QTest::newRow("installer") << true;
}

void FormsTranslationTest::everyRowInEveryLanguage() {
    QFETCH(bool, installer);
    TVariantScope variant(installer ? TVariant::Installer : TVariant::Converter);
    LanguageFixture fx;
    fx.WriteLanguage("049", German);
    fx.WriteLanguage("044", English);
    CreateTranslator();
    TTranslationWindow w;

    // Each step starts from other texts: the first finds the keys, the second the German texts,
    // the third the English ones. Going back to German shows that a translated window can be
    // translated again from either language.
    const struct {
        const char* number;
        bool german;
    } steps[] = {{"049", true}, {"044", false}, {"049", true}};
    for (const auto& step : steps) {
        // Repeated in every round because the converter drops the selections at each rebuild;
        // without it the later rounds would have no selection to keep or drop.
        selectSome(w);
        switchLanguage(fx, w, step.number);
        // All differences are gathered into one report, so a failing run names every wrong place
        // of that language at once instead of stopping at the first.
        const QString report = differences(snapshot(w), expected(step.german, installer));
        QVERIFY2(report.isEmpty(), qPrintable(QString::fromLatin1(step.number) + ":\n" + report));
    }
    // Checked after all three changes, so a message box recorded in any of them fails the test.
    QVERIFY(fx.Boxes.Boxes().empty());
}

void FormsTranslationTest::nestedFormsAndTextsOncePerWalk() {
    LanguageFixture fx;
    fx.WriteLanguage("049", German);
    CreateTranslator();
    TTranslationWindow w;
    // Building the window does not count as a translation, even though the translator already
    // exists. This gives the later numbers a known start.
    QCOMPARE(w.NestedForm->Calls, 0);
    QCOMPARE(w.Text->Calls, 0);
    switchLanguage(fx, w, "049");
    // Commit and load add no calls of their own: the single TranslateForm inside switchLanguage
    // accounts for the one call.
    QCOMPARE(w.NestedForm->Calls, 1);
    QCOMPARE(w.Text->Calls, 1);
    // A second walk in the same language must call both again. The counts go from 1 to 2, so a
    // walk is not skipped because the language has not changed.
    w.TranslateForm();
    QCOMPARE(w.NestedForm->Calls, 2);
    QCOMPARE(w.Text->Calls, 2);
}

void FormsTranslationTest::rebuildDropsItemObjectsAndEditText_data() {
    QTest::addColumn<bool>("installer");
    QTest::newRow("converter") << false;
    QTest::newRow("installer") << true;
}

void FormsTranslationTest::rebuildDropsItemObjectsAndEditText() {
    QFETCH(bool, installer);
    TVariantScope variant(installer ? TVariant::Installer : TVariant::Converter);
    LanguageFixture fx;
    fx.WriteLanguage("049", German);
    CreateTranslator();
    TTranslationWindow w;
    // The number 42 is only a marker. A rebuild that makes new items loses it, whereas changing
    // the text of the existing items would keep it.
    w.ui->List1->item(0)->setData(Qt::UserRole, 42);
    w.ui->Combo1->setItemData(0, 42);
    // An edit text that is no item is cleared, never translated, whatever the version.
    w.ui->EditCombo->setCurrentIndex(-1);
    // Must follow setCurrentIndex(-1), which empties the edit field itself. The text is a key the
    // language file knows, so a walk that translated the edit field would leave "Rot" here; the
    // expected empty text tells clearing from translating.
    w.ui->EditCombo->setEditText(QStringLiteral("~COMBO_A"));
    switchLanguage(fx, w, "049");
    // An invalid QVariant means that no data is stored under the role, which is the state of a
    // newly made item. This holds for both variants, unlike the selection, which the installer
    // restores.
    QVERIFY(!w.ui->List1->item(0)->data(Qt::UserRole).isValid());
    QVERIFY(!w.ui->Combo1->itemData(0).isValid());
    QCOMPARE(w.ui->EditCombo->currentText(), QString());
    QCOMPARE(w.ui->EditCombo->currentIndex(), -1);
    // Shows that the entry itself is back and translated, so the data is gone through the rebuild
    // and not because the list was skipped.
    QCOMPARE(w.ui->List1->item(0)->text(), QStringLiteral("Apfel"));
}

void FormsTranslationTest::walkWithoutTranslatorChangesNothing() {
    // CreateTranslator is left out here on purpose. The window is built, and TranslateForm called,
    // without it, and both must work.
    LanguageFixture fx;
    TTranslationWindow w;
    const Snapshot before = snapshot(w);
    w.TranslateForm();
    QCOMPARE(differences(snapshot(w), before), QString());
    // The snapshots could also agree if both held translated texts; the caption still being its
    // key rules that out.
    QCOMPARE(w.windowTitle(), QStringLiteral("~TEST_WINDOW"));
}

void FormsTranslationTest::memoStartsGreyDisabledUnwrapped() {
    TLMemo memo;
    QCOMPARE(memo.frameShape(), QFrame::NoFrame);
    QVERIFY(!memo.BorderStyle());
    QVERIFY(!memo.isEnabled());
    QVERIFY(!memo.WordWrap());
    QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::NoWrap);
    // The memo's background is the palette's text colour for disabled controls. The next check
    // makes sure the same colour is set as the disabled base, the role that paints the background
    // while the memo is disabled.
    QCOMPARE(memo.Color(), memo.palette().color(QPalette::Disabled, QPalette::Text));
    QCOMPARE(memo.palette().color(QPalette::Disabled, QPalette::Base), memo.Color());
}

void FormsTranslationTest::memoTranslatesLineByLine() {
    LanguageFixture fx;
    fx.WriteLanguage("049", {"~A=&Erste Zeile", "~B=Zweite"});
    fx.WriteLanguage("044", {"~A=&First line", "~B=Second"});
    CreateTranslator();
    TLMemo memo;
    // Five lines for five cases: a key, an empty line, a key in lower case, a key the file lacks,
    // and two keys on one line. The third becomes "Zweite", so case does not matter. The last
    // stays as it is, because the whole line is looked up and not the words in it.
    memo.setPlainText(QStringLiteral("~A\n\n~b\n~MISSING\n~B ~A"));
    QCOMPARE(memo.LineCount(), 5);
    Translator->LanguageFileName = fx.LanguageFile("049");
    QVERIFY(Translator->LoadLanguage());
    memo.TranslateLines();
    QCOMPARE(memo.toPlainText(), QStringLiteral("Erste Zeile\n\nZweite\n~MISSING\n~B ~A"));
    // A line holding a value of a used key follows the next change of language.
    Translator->LanguageFileName = fx.LanguageFile("044");
    // Stands between the two loads, while the memo still shows the German texts. The first load
    // above runs without it, as no language was loaded before.
    Translator->CommitLanguage();
    QVERIFY(Translator->LoadLanguage());
    // The first line now reads "Erste Zeile", while the file says "&Erste Zeile". It still has to
    // be traced back to ~A, so the match works without the "&". "~MISSING" and "~B ~A" pass
    // through a second time unchanged.
    memo.TranslateLines();
    QCOMPARE(memo.toPlainText(), QStringLiteral("First line\n\nSecond\n~MISSING\n~B ~A"));
    // A translated line longer than the memo is not broken.
    QCOMPARE(memo.document()->blockCount(), 5);
}

void FormsTranslationTest::dialogTemplate() {
    LanguageFixture fx;
    fx.WriteLanguage("049", {"~LANGUAGE_FORM=&Sprachformular", "~OK=&OK", "~CANCEL=&Abbrechen"});
    CreateTranslator();
    Translator->LanguageFileName = fx.LanguageFile("049");
    QVERIFY(Translator->LoadLanguage());
    // The language is loaded before the form is made, and no TranslateForm follows: the translated
    // texts checked next come from the creation alone. The caption loses its "&", while the
    // buttons keep it as their shortcut mark.
    auto form = MakeForm<TLForm2>();
    QCOMPARE(form->windowTitle(), QStringLiteral("Sprachformular"));
    QCOMPARE(form->BitBtn1()->text(), QStringLiteral("&OK"));
    QCOMPARE(form->BitBtn2()->text(), QStringLiteral("&Abbrechen"));
    QVERIFY(form->ShowHint());
    QVERIFY(form->BitBtn1()->isDefault());
    QCOMPARE(form->StatusPanel()->Alignment(), Qt::AlignLeft);
    QCOMPARE(form->StatusPanel()->BevelInner(), bvLowered);
    QCOMPARE(form->StatusPanel()->BevelOuter(), bvRaised);

    form->resize(400, 250);
    form->show();
    // The status panel is 21 high and sits at the bottom: 250 - 21 = 229 is its top edge. The
    // bevel takes the remaining 229 rows above it, over the full width. The form is shown first so
    // that its layout has been applied when the positions are read.
    QCOMPARE(form->StatusPanel()->geometry(), QRect(0, 229, 400, 21));
    QCOMPARE(form->Bevel1()->geometry(), QRect(0, 0, 400, 229));
    form->hide();

    // ShowModal does not return until the dialog closes, so the click has to be queued beforehand;
    // the timer fires once the dialog's own event loop runs. Passing the form as context drops the
    // call if the form is gone by then.
    QTimer::singleShot(0, form.get(), [&] { form->BitBtn1()->click(); });
    QCOMPARE(form->ShowModal(), int(mrOk));
    // Escape has to end the dialog with the cancel result although no button is pressed.
    QTimer::singleShot(0, form.get(), [&] { QTest::keyClick(form.get(), Qt::Key_Escape); });
    QCOMPARE(form->ShowModal(), int(mrCancel));
}

void FormsTranslationTest::lgFormTranslatesItselfWhenCreated() {
    LanguageFixture fx;
    fx.WriteLanguage("044", English);
    CreateTranslator();
    Translator->LanguageFileName = fx.LanguageFile("044");
    QVERIFY(Translator->LoadLanguage());
    TTranslationWindow owner;
    // No walk is started here, neither on the owner nor on the dialog, so the English texts must
    // have been set during creation.
    auto* input = CreateForm<TLngInput>(&owner);
    QCOMPARE(input->windowTitle(), QStringLiteral("Input"));
    QCOMPARE(input->InputLabel()->text(), QStringLiteral("Two-digit country code:"));
    // Having a parent does not embed the dialog: it stays a window of its own. The parent still
    // owns it and deletes it, so the test does not.
    QVERIFY(input->isWindow());
    QCOMPARE(input->parent(), &owner);
}

// Buttons placed by hand get room for a longer translation (any font), about their centre and
// inside their parent; one whose text fits keeps its designed place.
void FormsTranslationTest::placedButtonsGrowToTheirText() {
    LanguageFixture fx;
    // One text far too wide for a button of 40 pixels and one of a single character that fits
    // easily. Both buttons on the long text use the same key.
    fx.WriteLanguage("049", {"~LONG=&L\xF6schen und entfernen", "~SHORT=>"});
    CreateTranslator();
    Translator->LanguageFileName = fx.LanguageFile("049");
    QVERIFY(Translator->LoadLanguage());
    TLngForm form;
    form.resize(300, 200);
    auto* area = new QWidget(&form);
    // The area has no layout, so the buttons keep the geometry given to them and a change of size
    // can only come from the translation. They are children of the area and not of the form, so
    // the walk also has to find them one level down.
    area->setGeometry(0, 0, 300, 200);
    auto* middle = new QPushButton(QStringLiteral("~LONG"), area);
    middle->setGeometry(100, 10, 40, 25);
    auto* fits = new QPushButton(QStringLiteral("~SHORT"), area);
    fits->setGeometry(100, 50, 40, 25);
    auto* atEdge = new QPushButton(QStringLiteral("~LONG"), area);
    // 270 + 30 = 300 puts the right edge of the button exactly on the edge of the area. Growth
    // about the centre would push it outside, so this button has to move left as it grows.
    atEdge->setGeometry(270, 90, 30, 25);
    form.TranslateForm();

    // Measured with the button's own font, so the test holds for whatever font the system
    // supplies. The "&" is left out because it marks the shortcut and is not drawn.
    const int textWidth =
        middle->fontMetrics().horizontalAdvance(QStringLiteral("L\u00f6schen und entfernen"));
    QCOMPARE(middle->text(), QStringLiteral("&L\u00f6schen und entfernen"));
    QVERIFY2(middle->width() >= textWidth + 4, qPrintable(QString::number(middle->width())));
    // One pixel of tolerance, because centres are whole numbers: the designed button spans x 100
    // to 139 and its centre is rounded down to 119. An even and an odd width cannot always share
    // the same centre.
    QVERIFY(qAbs(middle->geometry().center().x() - QRect(100, 10, 40, 25).center().x()) <= 1);
    QCOMPARE(middle->y(), 10);
    QCOMPARE(fits->geometry(), QRect(100, 50, 40, 25));
    QVERIFY(atEdge->width() >= textWidth + 4);
    // The centre is not checked for this button, since staying inside the parent takes precedence
    // over keeping the centre.
    QVERIFY(area->rect().contains(atEdge->geometry()));

    form.TranslateForm(); // again: no further growth
    // The first walk may add some margin to the text, hence the 40 pixels of room. A walk that
    // added to the width each time would in the end pass this limit.
    QVERIFY(middle->width() < textWidth + 40);
}

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FormsTranslationTest)
#include "FormsTranslationTest.moc"
