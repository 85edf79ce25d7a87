// What surrounds the export: the program start, the windows in both languages (every key
// translated, the layout of the window definitions, nothing clipped), the change and the
// editing of the language, the help item and the about box.
#include "Application.h"
#include "BitBtn.h"
#include "CaldavDialog.h"
#include "CountsText.h"
#include "FileDialogs.h"
#include "FileListBox.h"
#include "FilterComboBox.h"
#include "HelpViewer.h"
#include "KonvGl.h"
#include "Konvert.h"
#include "KonvertFixture.h"
#include "LSelCos.h"
#include "LngEdMemo.h"
#include "LngMemos.h"
#include "Lngedits.h"
#include "ModalDriver.h"
#include "Myabout.h"
#include "Panel.h"
#include "QtText.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include <optional>

namespace {

// The visible texts of a window: caption, labels, buttons, memo lines, menus.
QStringList textsOf(QWidget* window) {
    // findChildren searches the whole tree below the window, so controls inside panels are covered
    // too. The window itself is not among its own children, hence the caption is put in first.
    QStringList texts = {window->windowTitle()};
    for (auto* label : window->findChildren<QLabel*>())
        texts << label->text();
    for (auto* button : window->findChildren<QAbstractButton*>())
        texts << button->text();
    // Memo text is taken line by line, so a failed check prints the one line at fault and not the
    // whole memo.
    for (auto* memo : window->findChildren<TLMemo*>())
        texts << memo->toPlainText().split('\n');
    for (auto* menu : window->findChildren<QMenu*>()) {
        texts << menu->title();
        for (auto* action : menu->actions())
            texts << action->text();
    }
    return texts;
}

// Removes the accelerator marks as they disappear on screen: an "&" not followed by another one
// goes. "&Delete" becomes "Delete", and "A && B" becomes "A & B" because the second "&" of the
// pair is the one removed.
QString plain(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// The room a control's text needs: the style's own size for labels and check boxes; for push
// buttons (whose size hint has a minimum width) the text and the icon inside the frame.
int neededWidth(QWidget* w) {
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        // Text width plus 2 pixels plus the frame on both sides: a text of 40 pixels with a frame
        // width of 2 needs 40 + 2 + 4 = 46.
        int width = button->fontMetrics().horizontalAdvance(plain(button->text())) + 2 +
                    2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        if (!button->icon().isNull())
            width += button->iconSize().width() + 4;
        return width;
    }
    return w->sizeHint().width();
}

// Walks through the fragments of each text block, since anchor names are kept in the character
// format of a fragment. The name has to match whole and in the same case.
bool anchorIn(const QTextDocument* document, const QString& anchor) {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return true;
    return false;
}

// Finds the help page by its object name among the top-level windows. A closed but still existing
// help window does not count, so a page left from an earlier test is not mistaken for a new one.
// Returns null if no help is on screen; the browser stays owned by its window.
QTextBrowser* helpBrowser() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* browser = w->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser")))
            if (w->isVisible())
                return browser;
    return nullptr;
}

// One control as the window definition places it. Control and parent are named by object name; the
// rectangle is x, y, width and height, counted from the parent's corner and not from the window's.
struct Place {
    const char* name;
    const char* parent;
    QRect rect;
};

// Positions and parents of the window definitions.
const Place kMainPlaces[] = {
    {"KonvertIcon", "ClientArea", {8, 8, 41, 33}},
    {"InputPanel", "ClientArea", {8, 48, 561, 177}},
    {"InputFileEdit", "InputPanel", {8, 8, 545, 24}},
    {"InputFileListBox", "InputPanel", {8, 40, 153, 97}},
    {"InputFilterComBox", "InputPanel", {8, 144, 153, 24}},
    {"InputDriveComBox", "InputPanel", {176, 144, 185, 22}},
    {"InputDirListBox", "ClientArea", {184, 89, 185, 97}},
    {"LMemo1", "InputPanel", {370, 40, 181, 126}},
    {"ColPanel", "ClientArea", {8, 232, 561, 129}},
    {"SourceColListBox", "ClientArea", {16, 240, 137, 113}},
    {"OKBitBtn", "ColPanel", {152, 8, 57, 25}},
    {"DelCol", "ColPanel", {152, 48, 57, 25}},
    {"CopyCol", "ColPanel", {152, 96, 57, 25}},
    {"TargetColListBox", "ColPanel", {224, 8, 137, 57}},
    {"JCheck", "ColPanel", {224, 72, 153, 17}},
    {"ZweimalText", "ColPanel", {224, 88, 282, 17}},
    {"AnsiCheckBox", "ColPanel", {224, 104, 329, 17}},
    {"LMemo2", "ColPanel", {370, 5, 185, 81}},
};
const Place kAboutPlaces[] = {
    {"Panel1", "AboutBox", {8, 4, 337, 221}},
    {"ProgramIcon", "Panel1", {10, 6, 49, 41}},
    {"OKButton", "AboutBox", {137, 230, 77, 27}},
};

} // namespace

// Each test builds a fresh fixture, starts the program in one language through it and then works
// on the real windows: form for the main window, the global AboutBox for the other. Message boxes
// are collected in fx->Lang.Boxes, so a test can demand that none came up. cleanup() takes
// everything down again, which keeps the language and the help file of one test out of the next.
class KonvertWindowTest : public QObject {
    Q_OBJECT

    std::optional<KonvertFixture> fx;
    // Borrowed from fx->Start() and null between tests. child() uses it unchecked, so a test has
    // to start the program first.
    TKonvertForm* form = nullptr;

    // Takes the language as text because its leading zero counts ("049"). emplace() destroys a
    // fixture that is still there before it builds the new one.
    void start(const char* number) {
        fx.emplace(number);
        form = fx->Start();
    }
    // Searches all levels below the form by object name and type, actions included. The result is
    // null if either does not match, so a renamed control shows up as a null pointer here.
    template <class T> T* child(const char* name) {
        return form->findChild<T*>(QString::fromLatin1(name));
    }

    // Every text control of the window shows its whole text, and no text of an earlier
    // control in its parent is covered by a later one.
    void checkNothingClipped(QWidget* window) {
        // A failing QVERIFY2 leaves this helper but not the test that called it: the test counts
        // as failed, yet the caller goes on with its next line.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // isVisibleTo() asks whether the control would show if the window did. right() is x +
            // width - 1, so a status panel 352 wide at x = 0 in a window of 352 ends at 351 and is
            // still checked; a control reaching 352 is skipped.
            if (!w->isVisibleTo(window) || w->geometry().right() >= window->width())
                continue; // the template's buttons outside the about box
            if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))
                QVERIFY2(neededWidth(w) <= w->width(),
                         qPrintable(w->objectName() + ": " + QString::number(neededWidth(w)) +
                                    " > " + QString::number(w->width())));
            if (auto* memo = qobject_cast<TLMemo*>(w)) {
                // The document keeps its margin on both sides, so the doubled value serves for the
                // width of a line as well as for the height of the text.
                const int margin = 2 * static_cast<int>(memo->document()->documentMargin());
                const QStringList lines = memo->toPlainText().split('\n');
                // Each line has to fit unwrapped. A wrapped line would take more rows than the
                // height check below counts.
                for (const QString& line : lines)
                    QVERIFY2(memo->fontMetrics().horizontalAdvance(line) + margin <=
                                 memo->viewport()->width(),
                             qPrintable(memo->objectName() + ": " + line));
                // Five lines of 15 pixels with a doubled margin of 8 need 5 * 15 + 8 = 83 pixels.
                // An empty memo counts as one line, because split() returns one empty string for
                // it.
                QVERIFY(lines.size() * memo->fontMetrics().lineSpacing() + margin <=
                        memo->viewport()->height());
            }
            // Inside its parent.
            if (w->parentWidget() != window && !w->isWindow())
                QVERIFY2(w->parentWidget()->rect().contains(w->geometry()),
                         qPrintable(w->objectName()));
        }
        // The visible text of a control is not under a sibling created after it.
        for (QWidget* parent : window->findChildren<QWidget*>()) {
            // Qt draws children in the order of this list, so a later sibling lies above an
            // earlier one.
            const auto siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (int i = 0; i < siblings.size(); ++i) {
                QWidget* lower = siblings[i];
                // Just labels and buttons are tested as the covered control, and a panel is left
                // out even if it would pass one of the casts. Any visible sibling can be the
                // covering one.
                if (qobject_cast<TPanel*>(lower) || !lower->isVisibleTo(window) ||
                    !(qobject_cast<QLabel*>(lower) || qobject_cast<QAbstractButton*>(lower)))
                    continue;
                // One pixel of vertical overlap is in the window definitions themselves.
                const QRect text = QRect(lower->pos(), QSize(neededWidth(lower), lower->height()))
                                       .adjusted(0, 1, 0, -1);
                // Starting at i + 1 judges each pair once, with the earlier control as the lower
                // one. The tested area is the needed width, not the control's: JCheck spans x 224
                // to 376 and LMemo2 begins at 370, so with LMemo2 above it the text may take 146
                // pixels. The row cut off at top and bottom matters too: JCheck covers rows 72 to
                // 88 and ZweimalText begins at 88, which leaves 73 to 87 and no overlap.
                for (int j = i + 1; j < siblings.size(); ++j)
                    if (siblings[j]->isVisibleTo(window))
                        QVERIFY2(!text.intersects(siblings[j]->geometry()),
                                 qPrintable(lower->objectName() + " under " +
                                            siblings[j]->objectName()));
            }
        }
    }

private slots:
    // Qt Test calls this after each test and each data row, also after a failed one, so tests need
    // no clearing up of their own.
    void cleanup() {
        // The help page is a top-level window of its own. Left open, it would be found by
        // helpBrowser() in the next test.
        if (QTextBrowser* browser = helpBrowser())
            browser->window()->close();
        // The windows go while the fixture still exists, and form is cleared at once so that it
        // cannot point to a destroyed window. The fixture goes last.
        Application().DestroyComponents();
        form = nullptr;
        fx.reset();
    }

    void programStart() {
        start("049");
        QCOMPARE(Application().Title(), std::string("Vornaxel"));
        QCOMPARE(Application().HelpFile(), std::string("VORNAXEL.HLP"));
        QCOMPARE(Application().MainForm(), static_cast<TForm*>(form));
        const auto components = Application().Components();
        // The about box is created at program start, not when it is first asked for: it is the
        // second of exactly two components and still hidden.
        QCOMPARE(components.size(), size_t(2));
        QCOMPARE(components[1], static_cast<QObject*>(AboutBox.data()));
        QVERIFY(!AboutBox->isVisible());
        QVERIFY(fx->Lang.Boxes.Boxes().empty());
        QCOMPARE(form->ColumnCount, 2);
        // Starting writes nothing beside the program.
        QVERIFY(!FileExists(fx->Lang.Ini()));
    }

    // The values of a row are matched to the columns by position, so a new column needs a value at
    // the same place in all four rows. The test fetches them by column name.
    void windowsInBothLanguages_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("deleteButton");
        QTest::addColumn<QString>("openError");
        QTest::addColumn<QString>("distribution");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("cancelled");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("tableError");
        QTest::addColumn<QString>("inputTypes");
        QTest::addColumn<QString>("exportTypes");
        QTest::newRow("049") << "049"
                             << "&L\u00f6schen"
                             << "Fehler beim \u00d6ffnen der Tabelle"
                             << "Vertrieb:"
                             << "12 Datens\u00e4tze exportiert, 3 gel\u00f6schte \u00fc"
                                "bersprungen\n4 ohne lesbares Datum \u00fc"
                                "bersprungen"
                             << "Die Tabelle wird exportiert ..."
                             << "Der Export wurde abgebrochen."
                             << "O&ptionen"
                             // The texts the window held only in German: as they always were.
                             << "Fehler beim \u00d6ffenen der Tabelle!"
                             << "DBASE-Datei|*.dbf|Paradox-Datei|*.db"
                             << "DIF-Format|*.dif|iCalendar|*.ics|CSV|*.csv";
        QTest::newRow("044") << "044"
                             << "&Delete"
                             << "Error opening the table"
                             << "Distribution:"
                             << "12 records exported, 3 deleted records skipped\n"
                                "4 records without a readable date skipped"
                             << "Exporting the table ..."
                             << "The export was cancelled."
                             << "O&ptions"
                             << "Error opening the table!"
                             << "dBASE file|*.dbf|Paradox file|*.db"
                             << "DIF format|*.dif|iCalendar|*.ics|CSV|*.csv";
        // Languages of the UTF-8 form: every letter in the window, nothing clipped.
        QTest::newRow("048") << "048"
                             << "&Usu\u0144"
                             << "B\u0142\u0105d otwierania tabeli"
                             << "Dystrybucja:"
                             << "Wyeksportowane rekordy: 12, pomini\u0119te usuni\u0119te "
                                "rekordy: 3\nPomini\u0119te rekordy bez czytelnej daty: 4"
                             << "Eksportowanie tabeli ..."
                             << "Eksport zosta\u0142 przerwany."
                             << "O&pcje"
                             << "B\u0142\u0105d otwierania tabeli!"
                             << "Plik dBASE|*.dbf|Plik Paradox|*.db"
                             << "Format DIF|*.dif|iCalendar|*.ics|CSV|*.csv";
        QTest::newRow("007")
            << "007"
            << "&\u0423\u0434\u0430\u043b\u0438\u0442\u044c"
            << "\u041e\u0448\u0438\u0431\u043a\u0430 \u043e\u0442\u043a\u0440\u044b\u0442"
               "\u0438\u044f \u0442\u0430\u0431\u043b\u0438\u0446\u044b"
            << "\u0420\u0430\u0441\u043f\u0440\u043e\u0441\u0442\u0440\u0430\u043d\u0435"
               "\u043d\u0438\u0435:"
            << QString::fromUtf8("Экспортировано записей: 12, пропущено удалённых записей: 3\n"
                                 "Пропущено записей без читаемой даты: 4")
            << QString::fromUtf8("Экспорт таблицы ...") << QString::fromUtf8("Экспорт прерван.")
            << QString::fromUtf8("&Параметры") << QString::fromUtf8("Ошибка открытия таблицы!")
            << QString::fromUtf8("Файл dBASE|*.dbf|Файл Paradox|*.db")
            << QString::fromUtf8("Формат DIF|*.dif|iCalendar|*.ics|CSV|*.csv");
    }
    // Starts the program once per language and compares what is on screen, the message table and
    // the built-in texts with the row. The layout is checked last, with the translated texts in
    // place, since a longer translation is what would be clipped.
    void windowsInBothLanguages() {
        QFETCH(QString, number);
        QFETCH(QString, deleteButton);
        QFETCH(QString, openError);
        QFETCH(QString, distribution);
        QFETCH(QString, counts);
        QFETCH(QString, progress);
        QFETCH(QString, cancelled);
        QFETCH(QString, options);
        QFETCH(QString, tableError);
        QFETCH(QString, inputTypes);
        QFETCH(QString, exportTypes);
        start(number.toLatin1().constData());
        // Both windows are really shown, the about box not modally here, so that their layout is
        // done before anything is measured. The waits below return false on a timeout and so fail
        // the test.
        form->show();
        AboutBox->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(QTest::qWaitForWindowExposed(AboutBox));

        // A "~" begins the key of a text (as in "~DELETE="), so one left in a visible text means
        // that the language had no translation for it.
        for (QWidget* window : {static_cast<QWidget*>(form), static_cast<QWidget*>(AboutBox)})
            for (const QString& text : textsOf(window))
                QVERIFY2(!text.contains('~'), qPrintable(text));
        QCOMPARE(form->windowTitle(), QString("Vornaxel"));
        QCOMPARE(child<QLabel>("KonvertLab")->text(), QString("Vornaxel 3.02 (32 Bit)"));
        QCOMPARE(child<QPushButton>("DelCol")->text(), deleteButton);
        QCOMPARE(child<QPushButton>("CopyCol")->text(), QString(">"));
        // Entry 0 is the base's; then one entry per key of the message table (the calendar
        // server's texts among them), each translated.
        QCOMPARE(form->Messages.Count(), 1 + static_cast<int>(std::size(KonvertMessageKeys)));
        // The calendar server's texts are the end of the table: their first index plus their
        // number has to give the total. With a first index of 20 and 15 texts the count would be
        // 35.
        QCOMPARE(form->Messages.Count(), int(kmCaldavFirst) + int(kCaldavTextCount));
        // A missing translation can leave an entry empty or leave the key itself in it; both are
        // refused, and the failure names the key.
        for (const TKonvertMessageKey& m : KonvertMessageKeys)
            QVERIFY2(!form->Messages[m.Message].empty() &&
                         form->Messages[m.Message].find('~') == std::string::npos,
                     m.Key);
        QCOMPARE(QStr(form->Messages[kmOpeningTable]), openError);
        // Two messages make up one text: 12 and 3 go into the first line, 4 into the second, with
        // a line break between them.
        QCOMPARE(QStr(ExportCountsText(form->Messages[kmExportCounts],
                                       form->Messages[kmExportUndated], {12, 3, 4})),
                 counts);
        QCOMPARE(QStr(form->Messages[kmExportProgress]), progress);
        QCOMPARE(QStr(form->Messages[kmExportCancelled]), cancelled);
        // Alt+O is the OK button's; the menu has a letter of its own.
        QCOMPARE(form->findChild<QMenu*>("OptionsMenu")->title(), options);
        QCOMPARE(QStr(BuiltInText(kTableErrorText)), tableError);
        QCOMPARE(QStr(child<TFilterComboBox>("InputFilterComBox")->Filter()), inputTypes);
        // A filter is a chain of description and mask separated by "|". The box shows the
        // description alone: "dBASE file|*.dbf|..." gives "dBASE file".
        QCOMPARE(child<TFilterComboBox>("InputFilterComBox")->itemText(0),
                 inputTypes.section(u'|', 0, 0));
        QCOMPARE(QStr(form->SaveDialog()->Filter()), exportTypes);
        QCOMPARE(AboutBox->windowTitle(), QString("Infos"));
        QCOMPARE(AboutBox->ProductName()->text(), QString("Vornaxel"));
        QCOMPARE(AboutBox->Version()->text(), QString("Version 3.02 (32 Bit), 13.03.00"));
        QCOMPARE(AboutBox->findChild<QLabel*>("Label2")->text(), distribution);

        checkNothingClipped(form);
        checkNothingClipped(AboutBox);
        // The client area below the menu bar, and the about box's size.
        QCOMPARE(child<QWidget>("ClientArea")->size(), QSize(582, 365));
        // The menu bar takes its height from the top of the form, and the client area begins right
        // below it. That is why the defined positions are counted from ClientArea and not from the
        // form.
        QCOMPARE(child<QWidget>("ClientArea")->y(), form->Menu()->height());
        QCOMPARE(AboutBox->size(), QSize(352, 283));
        // These two buttons begin at or beyond the right edge, which is the case
        // checkNothingClipped() passes over.
        QVERIFY(AboutBox->BitBtn1()->x() >= AboutBox->width());
        QVERIFY(AboutBox->BitBtn2()->x() >= AboutBox->width());
        // The status panel fills the full width at the bottom: 262 + 21 = 283, the height of the
        // box.
        QCOMPARE(AboutBox->StatusPanel()->geometry(), QRect(0, 262, 352, 21));
    }

    // Compares name, parent and rectangle of each table entry with the real control. A control
    // moved to another parent fails even if it looks the same on screen, because its coordinates
    // then count from another corner.
    void placesOfTheWindowDefinitions() {
        start("049");
        for (const Place& place : kMainPlaces) {
            auto* w = child<QWidget>(place.name);
            // The null check has to come before the pointer is used; its message names the control
            // that was not found.
            QVERIFY2(w, place.name);
            QCOMPARE(w->parentWidget()->objectName(), QString(place.parent));
            QCOMPARE(w->geometry(), place.rect);
        }
        for (const Place& place : kAboutPlaces) {
            auto* w = AboutBox->findChild<QWidget*>(place.name);
            QVERIFY2(w, place.name);
            QCOMPARE(w->parentWidget()->objectName(), QString(place.parent));
            QCOMPARE(w->geometry(), place.rect);
        }
        // Controls lying over a panel without being its children stay above it.
        auto* client = child<QWidget>("ClientArea");
        const auto order = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // SourceColListBox at (16, 240) and ColPanel at (8, 232) are both children of ClientArea,
        // and so are InputDirListBox and InputPanel. Each list box needs the higher index, or its
        // panel would be drawn over it.
        QVERIFY(order.indexOf(child<QWidget>("InputDirListBox")) >
                order.indexOf(child<QWidget>("InputPanel")));
        QVERIFY(order.indexOf(child<QWidget>("SourceColListBox")) >
                order.indexOf(child<QWidget>("ColPanel")));
        // Fixed texts and settings.
        QCOMPARE(child<TFilterComboBox>("InputFilterComBox")->Filter(),
                 std::string("DBASE-Datei|*.dbf|Paradox-Datei|*.db"));
        QCOMPARE(child<TFileListBox>("InputFileListBox")->Mask(), std::string("*.dbf"));
        QVERIFY(!child<QLineEdit>("InputFileEdit")->isEnabled());
        QCOMPARE(form->SaveDialog()->Filter(),
                 std::string("DIF-Format|*.dif|iCalendar|*.ics|CSV|*.csv"));
        QCOMPARE(form->Table1.DatabaseName, std::string("dBASE-Dateien"));
        QVERIFY(!child<QCheckBox>("JCheck")->isChecked());
        QVERIFY(!child<QCheckBox>("ZweimalText")->isChecked());
        QVERIFY(!child<QCheckBox>("AnsiCheckBox")->isChecked());
        // Font sizes are set in pixels like the rectangles, so text and controls keep their
        // proportion whatever the screen's resolution.
        QCOMPARE(child<QLabel>("KonvertLab")->font().pixelSize(), 21);
        QCOMPARE(child<QLabel>("KonvertLab")->font().family(), QString("Times New Roman"));
        QCOMPARE(form->font().pixelSize(), 13);
        QCOMPARE(child<QAction>("HelpItem")->shortcut(), QKeySequence(Qt::Key_F1));
    }

    void changeOfLanguage() {
        start("049");
        auto* source = child<QListWidget>("SourceColListBox");
        // Stands for the user's data: this entry has no key and has to come through the change of
        // language as it is.
        source->addItem("DATUM");
        // The callback must be set before the menu item is triggered, because trigger() does not
        // return until the dialog is closed. A failing QVERIFY inside it leaves the callback, not
        // the test.
        WhenModal([](QWidget* modal) {
            auto* dlg = qobject_cast<TSelCountryDlg*>(modal);
            QVERIFY(dlg);
            dlg->CountryFileListBox()->SetFileName(FilePath("vornaxel.044"));
            dlg->CountryNr()->setText("44");
            dlg->findChild<QPushButton*>("OKBtn")->click();
        });
        child<QAction>("ChangeLanguageItem")->trigger();
        // The open windows take the new texts without a restart: form, message table and about box
        // are all checked on the same objects.
        QCOMPARE(child<QPushButton>("DelCol")->text(), QString("&Delete"));
        QCOMPARE(child<QLabel>("VonLab")->text(), QString("by"));
        QCOMPARE(child<QLabel>("KonvertLab")->text(), QString("Vornaxel 3.02 (32 Bit)"));
        QCOMPARE(form->Messages[kmOpeningTable], std::string("Error opening the table"));
        QCOMPARE(AboutBox->findChild<QLabel*>("Label2")->text(), QString("Distribution:"));
        QCOMPARE(AboutBox->Version()->text(), QString("Version 3.02 (32 Bit), 13.03.00"));
        QCOMPARE(child<QListWidget>("SourceColListBox")->item(0)->text(), QString("DATUM"));
        // "44" was typed into the dialog, but the ini file holds the three-digit form "044", read
        // back here through a new TIniFile.
        QCOMPARE(TIniFile(fx->Lang.Ini()).ReadString("DEFAULT", "LANGUAGE", ""),
                 std::string("044"));
    }

    void editLanguage() {
        start("049");
        QString shown;
        WhenModal([&shown](QWidget* modal) {
            auto* editor = qobject_cast<TLngEditor*>(modal);
            QVERIFY(editor);
            // The text is copied while the editor is still open; after trigger() the test uses the
            // string alone.
            shown = editor->LngEdMemo()->toPlainText();
            editor->LngEdEndMenuClick();
        });
        child<QAction>("EditLanguageItem")->trigger();
        // The editor shows the language file's own form, key, "=" and text, with the "&" of the
        // accelerator still in it.
        QVERIFY(shown.contains("~DELETE=&L\u00f6schen"));
        QVERIFY(shown.contains("~ERROR_OPENING_TAB="));
    }

    // The rows show how the name is made: without an entry it is HELP, the language number and
    // .HLP; in HILFE000.HLP the 000 gives way to the number, which makes HILFE044.HLP; a name
    // without a dot is taken as it stands.
    void helpItemJumpsToTheConvertersTopic_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("helpFile");
        QTest::newRow("default, 049") << "049"
                                      << ""
                                      << "HELP049.HLP";
        QTest::newRow("default, 044") << "044"
                                      << ""
                                      << "HELP044.HLP";
        QTest::newRow("HILFE000, 044") << "044"
                                       << "HELPFILE=HILFE000.HLP"
                                       << "HILFE044.HLP";
        QTest::newRow("no dot, 044") << "044"
                                     << "HELPFILE=HILFE"
                                     << "HILFE";
    }
    void helpItemJumpsToTheConvertersTopic() {
        QFETCH(QString, number);
        QFETCH(QString, ini);
        QFETCH(QString, helpFile);
        // start() cannot be used here: the ini file has to be written after the fixture has made
        // its folder and before the program starts.
        fx.emplace(number.toStdString());
        fx->Lang.WriteIni("[DEFAULT]\r\nLANGUAGE=" + number.toStdString() + "\r\n" +
                          ini.toStdString() + "\r\n");
        form = fx->Start();
        std::vector<THelpRequest> requests;
        // Stands in for the help window: it records each request, and true reports the request as
        // handled.
        Application().SetHelpHandler([&](const THelpRequest& r) {
            requests.push_back(r);
            return true;
        });
        child<QAction>("HelpItem")->trigger();
        // The help file is named with its full path in the fixture's folder, whereas right after
        // the start it is the bare VORNAXEL.HLP.
        QCOMPARE(Application().HelpFile().Bytes(),
                 std::string(fx->Lang.Dir.Path() + "/" + helpFile.toStdString()));
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].Topic, std::string("Vornaxel"));
        QCOMPARE(requests[0].HelpFile, Application().HelpFile());
        QVERIFY(fx->Lang.Boxes.Boxes().empty());
    }

    void helpWithAnUnreadableIniFile() {
        start("049");
        std::vector<THelpRequest> requests;
        Application().SetHelpHandler([&](const THelpRequest& r) {
            requests.push_back(r);
            return true;
        });
        // A folder in place of the ini file exists but cannot be read as a file, and unlike
        // missing access rights this also holds for root. It is made after the start, so the error
        // comes from the help item alone.
        std::filesystem::create_directory(fx->Lang.Ini());
        child<QAction>("HelpItem")->trigger();
        // After the read error no help is requested, the name of the help file is emptied and
        // exactly one box appears, in the language of the program.
        QVERIFY(requests.empty());
        QCOMPARE(Application().HelpFile(), std::string());
        QCOMPARE(fx->Lang.Boxes.Boxes().size(), size_t(1));
        QCOMPARE(fx->Lang.Boxes.Boxes()[0].Text, std::string("Fehler beim Lesen der INI-Datei"));
        QCOMPARE(fx->Lang.Boxes.Boxes()[0].Type, mtError);
    }

    void f1ShowsTheHelpPageAtItsTopic_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("heading");
        QTest::newRow("049") << "049"
                             << "Vornaxel, der Tabellenkonverter";
        QTest::newRow("044") << "044"
                             << "Vornaxel, the table converter";
    }
    void f1ShowsTheHelpPageAtItsTopic() {
        QFETCH(QString, number);
        QFETCH(QString, heading);
        start(number.toLatin1().constData());
        form->show();
        // Qt delivers shortcuts to the active window, so the key must not be sent before the form
        // has become active.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        // The key goes to a list box inside the form, which shows that F1 reaches the help item
        // from a control and not just from the menu.
        QTest::keyClick(child<QListWidget>("SourceColListBox"), Qt::Key_F1);
        QTextBrowser* browser = helpBrowser();
        QVERIFY(browser);
        // The help file's name leads to an HTML page of the same base name: language 049 shows
        // HELP049.html.
        QCOMPARE(browser->source().fileName(), "HELP" + number + ".html");
        // The topic has to exist as an anchor in the page, as a jump to an unknown anchor would
        // leave the page where it is.
        QVERIFY(anchorIn(browser->document(), "Vornaxel"));
        QVERIFY(browser->toPlainText().contains(heading));
        QVERIFY(fx->Lang.Boxes.Boxes().empty());
    }

    void aboutBoxIsShownModally() {
        start("044");
        QWidget* shown = nullptr;
        QWidget* focused = nullptr;
        // Capturing by reference works because the callback runs while trigger() is still waiting
        // below, so both variables exist. The click on OK is what ends that wait.
        WhenModal([&](QWidget* modal) {
            shown = modal;
            focused = modal->focusWidget();
            QTest::mouseClick(AboutBox->OKButton(), Qt::LeftButton);
        });
        child<QAction>("InfiItem")->trigger();
        QCOMPARE(shown, static_cast<QWidget*>(AboutBox.data()));
        // The focus was noted while the box was open: the OK button has it from the start, so the
        // keyboard can close the box at once.
        QCOMPARE(focused, static_cast<QWidget*>(AboutBox->OKButton()));
        QCOMPARE(AboutBox->ModalResult(), int(mrOk));
        QVERIFY(!AboutBox->isVisible());
        // Escape closes it as well.
        WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        // The second showing calls the handler directly and needs its own callback. It also proves
        // that the box is hidden and not destroyed on closing, and that its result is set anew,
        // from mrOk to mrCancel.
        form->InfiItemClick();
        QCOMPARE(AboutBox->ModalResult(), int(mrCancel));
    }
};

// Creates the QApplication and runs the private slots as tests. The .moc file has to be included
// after it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(KonvertWindowTest)
#include "KonvertWindowTest.moc"
