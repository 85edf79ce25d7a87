// The converter's main window driven as a user would (offscreen, scripted boxes and save
// dialog): choosing tables, moving columns, the export and its failures, and that the window
// writes the same bytes as vornaxel-export.
#include "Konvert.h"
#include "Application.h"
#include "DbfFixture.h"
#include "DirectoryListBox.h"
#include "DriveComboBox.h"
#include "Export.h"
#include "FileDialogs.h"
#include "FileListBox.h"
#include "FilterComboBox.h"
#include "Halt.h"
#include "KonvGl.h"
#include "KonvertFixture.h"
#include "QtText.h"
#include "Screen.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace {

// Texts in row order, so comparing the result checks the order of the entries as well as their
// content.
QStringList items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A dBASE table without the sample tables' DATUM and BETREFF fields.
void writeCustomers(const std::string& path) {
    DbfFixture dbf;
    dbf.fields = {{"NAME", 'C', 20}, {"ORT", 'C', 20}};
    dbf.AddRecord({"Meier", "Bonn"});
    dbf.Write(path);
}

// Returns an empty string when the program ended with exit code 0, else "failed: " and what it
// wrote to standard error. Callers compare with an empty string, so a failed run shows its reason
// in the test log. A program that does not start, or is still running after 30 seconds, counts as
// failed too.
std::string runExportProgram(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(CONVERTER_EXPORT_PROGRAM), args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError().toStdString();
    return {};
}

} // namespace

namespace {
// For a text without a line break, find() returns npos and the whole text comes back.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}
} // namespace

// Each test, and each data row of a test, runs between init() and cleanup() and so gets a fixture
// and a window of its own. The helpers reach the window's widgets by object name and act on them
// with mouse and keyboard events; message boxes and save dialogs are answered from the fixture's
// script and recorded there for checking.
class KonvertTest : public QObject {
    Q_OBJECT

    std::optional<KonvertFixture> fx;
    // Set by init() and not deleted here: cleanup() has the application destroy its components and
    // then clears this pointer.
    TKonvertForm* form = nullptr;

    // Finds a widget or action by object name and type, at any depth below the window. A wrong
    // name or a wrong type ends the whole test program through qFatal, so callers can use the
    // result without a null check.
    template <class T> T* child(const char* name) {
        T* found = form->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    QListWidget* source() { return child<QListWidget>("SourceColListBox"); }
    QListWidget* target() { return child<QListWidget>("TargetColListBox"); }
    // The message boxes shown so far in this test, oldest first. The list is not emptied between
    // steps, so a test that provokes a second box expects a size of 2 and looks at index 1.
    const std::vector<ScriptedDialogs::Box>& boxes() { return fx->Lang.Boxes.Boxes(); }

    // A click on the file's entry in the file list.
    void chooseFile(const QString& name) {
        // The scroll has to come before the rectangle is read, because visualItemRect() gives
        // viewport coordinates as they are at that moment. A failed check leaves only this helper:
        // the test is marked as failed, but the calling function goes on.
        auto* files = child<TFileListBox>("InputFileListBox");
        const auto found = files->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        files->scrollToItem(found.first());
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(found.first()).center());
    }
    // A click on the source field, then ">" (or a double click on the field).
    void addColumn(const QString& field, bool doubleClick = false) {
        const auto found = source()->findItems(field, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(field));
        // The first click selects the field, which both ways of adding it start from. The helper
        // does not check that the column arrived, so tests can also use it for additions the
        // window must refuse; they compare the target list themselves.
        const QPoint at = source()->visualItemRect(found.first()).center();
        QTest::mouseClick(source()->viewport(), Qt::LeftButton, {}, at);
        if (doubleClick)
            QTest::mouseDClick(source()->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(child<QPushButton>("CopyCol"), Qt::LeftButton);
    }
    // Goes through Qt's event delivery, so it suits an OK that leaves the window open. Where the
    // export ends the program, pressOkExpectingTheEnd() is needed, because the halt handler
    // throws.
    void click(const char* name) {
        QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
    }
    void chooseParadox() {
        auto* filter = child<TFilterComboBox>("InputFilterComBox");
        // The key moves one entry on from the current one, so this relies on the box still
        // standing where the window's start left it. The mask check catches a box that stood
        // elsewhere.
        filter->setFocus();
        QTest::keyClick(filter, Qt::Key_Down);
        QCOMPARE(filter->Mask(), std::string("*.db"));
    }
    // OK: the export ends the program; returns its exit code, or -1 when it did not end.
    int pressOkExpectingTheEnd() {
        // Calls the handler directly instead of clicking the button: the halt handler throws, and
        // Qt does not support exceptions passing through its event and signal delivery. Every test
        // that expects a finished export compares the result with 0, so -1, the export having
        // returned to the window, fails it.
        try {
            form->OKBitBtnClick();
        } catch (const EHaltForTesting& halt) {
            return halt.ExitCode;
        }
        return -1;
    }

private slots:
    void initTestCase() {
        // Turns the end of the program into an exception, so that the test process lives on and
        // can read the files and boxes the export left behind. One handler serves all tests;
        // cleanupTestCase() takes it away again.
        SetHaltHandler([](int code) { throw EHaltForTesting{code}; });
    }
    void cleanupTestCase() { SetHaltHandler({}); }
    void init() {
        // The fixture must exist before the window, which it starts. Waiting until the window is
        // exposed matters for the mouse helpers, which take their click positions from the
        // laid-out lists.
        fx.emplace();
        form = fx->Start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }
    void cleanup() {
        // Qt Test calls this after a failed test as well. The window goes first, while the fixture
        // with the scripted boxes and sample folder it works with still exists; only then is the
        // fixture destroyed.
        Application().DestroyComponents();
        form = nullptr;
        fx.reset();
    }

    // Follows the selection through three tables: each choice must replace the source list, not
    // add to it, as the second table shows with its four fields instead of seven.
    void choosingATableListsItsFields() {
        auto* edit = child<QLineEdit>("InputFileEdit");
        QCOMPARE(items(child<TFileListBox>("InputFileListBox")),
                 QStringList({"termine.dbf", "termine_dos.dbf"}));
        chooseFile("termine.dbf");
        QCOMPARE(edit->text(), QStr(fx->Samples + "/termine.dbf"));
        QCOMPARE(items(source()), QStringList({"DATUM", "BETREFF", "ORT"}));
        QVERIFY(form->Table1.Active());
        QCOMPARE(form->Table1.FieldCount(), 3);
        chooseFile("termine_dos.dbf");
        QCOMPARE(items(source()), QStringList({"DATUM", "BETREFF", "ORT", "NOTIZ"}));
        // The Paradox filter lists the other tables; the selection is gone and the lists with it.
        addColumn("DATUM");
        // The DATUM added just before makes the empty target list below meaningful. Changing the
        // filter clears the target columns, while choosing another file under the same filter
        // keeps them, as targetColumnMissingInANewlyChosenTable() shows.
        chooseParadox();
        QCOMPARE(items(child<TFileListBox>("InputFileListBox")),
                 QStringList({"geburtstage.db", "termine.db"}));
        QCOMPARE(edit->text(), QString());
        QCOMPARE(source()->count(), 0);
        QCOMPARE(target()->count(), 0);
        chooseFile("geburtstage.db");
        QCOMPARE(items(source()), QStringList({"Geburtstag", "Name", "Ort"}));
        QVERIFY(boxes().empty());
    }

    void directoryAndDriveDriveTheFileList() {
        std::filesystem::create_directory(fx->Samples + "/Archiv");
        writeCustomers(fx->Samples + "/Archiv/kunden.dbf");
        auto* dirs = child<TDirectoryListBox>("InputDirListBox");
        // The folder was made after the window had started, so the list has to read the disk again
        // before it can show it.
        dirs->Update();
        // Matching the end of the entry allows for text or indentation in front of the folder's
        // name.
        const auto found = dirs->findItems("Archiv", Qt::MatchEndsWith);
        QVERIFY(!found.isEmpty());
        dirs->scrollToItem(found.first());
        const QPoint at = dirs->visualItemRect(found.first()).center();
        // The single click selects the folder, the double click opens it; only then does the file
        // list show the folder's content.
        QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(items(child<TFileListBox>("InputFileListBox")), QStringList({"kunden.dbf"}));
        // Choosing a table here fills the source list, so that its being empty after the change of
        // drive, checked at the end, proves it was cleared.
        chooseFile("kunden.dbf");
        QCOMPARE(items(source()), QStringList({"NAME", "ORT"}));
        // The drive box takes the list to the root of the chosen file system.
        auto* drives = child<TDriveComboBox>("InputDriveComBox");
        // The entry is looked up by the path stored as its user data, not by the text shown.
        // findData() returns -1 if there is none.
        const int root = drives->findData(QStringLiteral("/"), Qt::UserRole);
        QVERIFY(root >= 0);
        // setCurrentIndex() alone does not emit activated(), which Qt reserves for a choice made
        // by the user, so the test emits it itself.
        drives->setCurrentIndex(root);
        emit drives->activated(root);
        QCOMPARE(dirs->Directory(), std::string("/"));
        QCOMPARE(child<TFileListBox>("InputFileListBox")->Directory(), std::string("/"));
        QCOMPARE(source()->count(), 0);
    }

    // Walks through the column limit, which is 2 without ZweimalText and 3 with it, using both
    // ways of adding a column. No step may bring up a message box: additions beyond the limit are
    // ignored silently.
    void movingColumns() {
        chooseFile("termine.dbf");
        // Nothing selected: ">" adds nothing.
        click("CopyCol");
        QCOMPARE(target()->count(), 0);
        addColumn("DATUM");
        addColumn("BETREFF", true);
        QCOMPARE(items(target()), QStringList({"DATUM", "BETREFF"}));
        // Two columns are the limit without ZweimalText.
        addColumn("ORT");
        QCOMPARE(items(target()), QStringList({"DATUM", "BETREFF"}));
        // Checking never clears; it allows a third column, and no fourth.
        click("ZweimalText");
        QCOMPARE(form->ColumnCount, 3);
        QCOMPARE(target()->count(), 2);
        addColumn("ORT");
        // A field may be chosen twice, as shown further down, so it is the limit of three that
        // stops this second ORT and not its being a duplicate. The double click also shows that
        // this way of adding obeys the limit.
        addColumn("ORT", true);
        QCOMPARE(items(target()), QStringList({"DATUM", "BETREFF", "ORT"}));
        // Unchecking with three columns clears them all.
        click("ZweimalText");
        QCOMPARE(form->ColumnCount, 2);
        QCOMPARE(target()->count(), 0);
        // The same field may be chosen twice; Delete clears.
        addColumn("ORT");
        addColumn("ORT");
        QCOMPARE(items(target()), QStringList({"ORT", "ORT"}));
        // Checking the box with two columns chosen keeps both, so the empty list after DelCol
        // comes from that button alone.
        click("ZweimalText");
        QCOMPARE(target()->count(), 2);
        click("DelCol");
        QCOMPARE(target()->count(), 0);
        QVERIFY(boxes().empty());
    }

    // The number of columns needed equals the current limit: the first OK has one of two, the
    // second two of three. Both bring up the same box.
    void okWithTooFewColumns() {
        chooseFile("termine.dbf");
        addColumn("DATUM");
        click("OKBitBtn");
        click("ZweimalText");
        addColumn("BETREFF");
        click("OKBitBtn");
        QCOMPARE(boxes().size(), size_t(2));
        for (const auto& box : boxes()) {
            // Box texts are compared as single-byte text, in which \xE4 is the letter ä.
            QCOMPARE(box.Text, std::string("Mehr Felder ausw\xE4hlen!"));
            QCOMPARE(box.Type, mtError);
            QCOMPARE(box.Buttons, TMsgDlgButtons(mbOK));
        }
        // The columns are counted before the save dialog is opened, so no request for a file name
        // may have been recorded.
        QVERIFY(fx->Lang.Boxes.SaveRequests().empty());
    }

    // The second file type writes a calendar under the ".ics" name, by the same name rule.
    void icsTypeWritesACalendar_data() {
        QTest::addColumn<bool>("yearly");
        QTest::newRow("once") << false;
        QTest::newRow("yearly") << true;
    }
    void icsTypeWritesACalendar() {
        QFETCH(bool, yearly);
        chooseFile("termine_dos.dbf");
        addColumn("DATUM");
        addColumn("BETREFF");
        child<QCheckBox>("JCheck")->setChecked(yearly);
        // The 2 is the file type picked in the dialog, counted from 1. It decides the extension:
        // Kalender.txt becomes Kalender.ics, and neither a .txt nor a .dif file may appear.
        fx->Lang.Boxes.SaveNext(fx->Out("Kalender.txt"), 2);
        QCOMPARE(pressOkExpectingTheEnd(), 0);
        QCOMPARE(boxes().size(), size_t(1));
        // The literal is split after \xFC because a hex escape takes in every hex digit that
        // follows: the "be" of the next word would otherwise become part of it. The same holds for
        // the other split literals in these tests.
        QCOMPARE(boxes()[0].Text, std::string("Konvertierung fertig!\n11 Datens\xE4tze exportiert, "
                                              "1 gel\xF6schte \xFC"
                                              "bersprungen"));
        QVERIFY(!FileExists(fx->Out("Kalender.dif")));
        QVERIFY(!FileExists(fx->Out("Kalender.txt")));
        const std::string bytes = ReadFileBytes(fx->Out("Kalender.ics"));
        // rfind() with position 0 can only match at the very start, so this is a test for a
        // prefix. The same form is used for the first line of the DIF files.
        QVERIFY(bytes.rfind("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", 0) == 0);
        QVERIFY(bytes.find("DTSTART;VALUE=DATE:19991224\r\n") != std::string::npos);
        // Texts in UTF-8, whatever the code page box says.
        QVERIFY(bytes.find("SUMMARY:Ostern bei den Gro\xC3\x9F"
                           "eltern\r\n") != std::string::npos);
        // Counts the events and the yearly rules, each search starting one byte after the last
        // hit. The table has 11 records that are not deleted, so there must be 11 events, and with
        // the yearly box checked 11 rules, one for each event; unchecked there must be none.
        size_t events = 0, rules = 0;
        for (size_t at = bytes.find("BEGIN:VEVENT"); at != std::string::npos;
             at = bytes.find("BEGIN:VEVENT", at + 1))
            ++events;
        for (size_t at = bytes.find("RRULE:FREQ=YEARLY"); at != std::string::npos;
             at = bytes.find("RRULE:FREQ=YEARLY", at + 1))
            ++rules;
        QCOMPARE(events, size_t(11));
        QCOMPARE(rules, yearly ? size_t(11) : size_t(0));
    }

    void cancelledSaveDialogWritesNothing() {
        chooseFile("termine.dbf");
        addColumn("DATUM");
        addColumn("BETREFF");
        // The names in the folder are taken before and after, so a leftover file of any name would
        // show, not just an export file.
        const auto before = fx->FolderFiles();
        // An empty optional stands for Cancel in the dialog.
        fx->Lang.Boxes.SaveNext(std::nullopt);
        click("OKBitBtn");
        QCOMPARE(fx->Lang.Boxes.SaveRequests().size(), size_t(1));
        QCOMPARE(fx->Lang.Boxes.SaveRequests()[0].Filter,
                 std::string("DIF-Format|*.dif|iCalendar|*.ics|CSV|*.csv"));
        // Filter indexes count from 1, so DIF is the type offered first.
        QCOMPARE(fx->Lang.Boxes.SaveRequests()[0].FilterIndex, 1);
        // The dialog starts in the table's folder with the table's name.
        QCOMPARE(fx->Lang.Boxes.SaveRequests()[0].InitialDir.Bytes(),
                 ExtractFilePath(form->Table1.FileName()).Bytes());
        QCOMPARE(fx->Lang.Boxes.SaveRequests()[0].FileName.Bytes(), std::string("termine"));
        QVERIFY(boxes().empty());
        QCOMPARE(fx->FolderFiles(), before);
        QVERIFY(form->isVisible());
    }

    void successfulExportEndsTheProgram_data() {
        QTest::addColumn<bool>("paradox");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("yearly");
        QTest::addColumn<bool>("ansi");
        // The name given in the dialog and the file that must result from it. The file name is cut
        // at its first dot and gets the extension of the type; a dot in the folder part is left
        // alone, so Daten.alt/Export becomes Daten.alt/Export.dif.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("firstLine");
        // The yearly box puts "J" into the second column. With the ANSI box unchecked the ö of
        // Köln is written as \x94, its code page 850 byte; the next row, with the box checked,
        // expects \xF6.
        QTest::newRow("dBASE yearly, code page 850")
            << false << "termine.dbf" << QStringList({"DATUM", "ORT"}) << true << false
            << "Export.txt"
            << "Export.dif" << QByteArray("\"24.12.1999\",\"J\",\"K\x94ln\"\r\n");
        // Shows that the first dot counts and not the last: "Termine 12.03.2000" becomes "Termine
        // 12.dif". Two text columns are joined by a blank into one text.
        QTest::newRow("Paradox, three columns, ANSI")
            << true << "termine.db" << QStringList({"Datum", "Betreff", "Ort"}) << false << true
            << "Termine 12.03.2000"
            << "Termine 12.dif"
            << QByteArray("\"24.12.1999\",\"\",\"Weihnachtsfeier K\xF6ln\"\r\n");
        // NOTIZ is empty in the first record, yet the joining blank is still written, so the text
        // begins with it: " Weihnachtsfeier".
        QTest::newRow("empty first text, folder with a dot")
            << false << "termine_dos.dbf" << QStringList({"DATUM", "NOTIZ", "BETREFF"}) << false
            << false << "Daten.alt/Export"
            << "Daten.alt/Export.dif" << QByteArray("\"24.12.1999\",\"\",\" Weihnachtsfeier\"\r\n");
        // The name "alt." leads to alt.dif, which the test has filled beforehand, so this row also
        // checks that an existing file is replaced.
        QTest::newRow("existing file, trailing dot")
            << true << "geburtstage.db" << QStringList({"Geburtstag", "Name"}) << false << false
            << "alt."
            << "alt.dif" << QByteArray("\"16.08.1931\",\"\",\"Erna M\x81ller\"\r\n");
    }
    void successfulExportEndsTheProgram() {
        QFETCH(bool, paradox);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(bool, yearly);
        QFETCH(bool, ansi);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QByteArray, firstLine);
        std::filesystem::create_directory(fx->Out("Daten.alt"));
        // Much longer than the five short lines exported over it in the last row. A file
        // overwritten from the start without being cut would keep a tail of x and differ from the
        // other program's output.
        WriteFileBytes(fx->Out("alt.dif"), std::string(5000, 'x'));
        if (paradox)
            chooseParadox();
        chooseFile(table);
        // Has to come before the columns are added, since the third would be ignored under the
        // limit of two.
        if (columns.size() == 3)
            click("ZweimalText");
        for (const QString& column : columns)
            addColumn(column);
        child<QCheckBox>("JCheck")->setChecked(yearly);
        child<QCheckBox>("AnsiCheckBox")->setChecked(ansi);
        fx->Lang.Boxes.SaveNext(fx->Out(chosen.toStdString()));

        QCOMPARE(pressOkExpectingTheEnd(), 0);
        QCOMPARE(boxes().size(), size_t(1));
        const long long records = paradox && table == "geburtstage.db" ? 5 : 11;
        // The sample in code page 850 has one deleted record.
        const int deleted = table == "termine_dos.dbf" ? 1 : 0;
        // The fixed text, then the counts in the current language.
        QCOMPARE(boxes()[0].Text, "Konvertierung fertig!\n" + std::to_string(records) +
                                      " Datens\xE4tze exportiert, " + std::to_string(deleted) +
                                      " gel\xF6schte \xFC"
                                      "bersprungen");
        QCOMPARE(boxes()[0].Type, mtInformation);
        QCOMPARE(Screen().Cursor(), crDefault);
        const std::string bytes = ReadFileBytes(fx->Out(written.toStdString()));
        QVERIFY(bytes.rfind(firstLine.toStdString(), 0) == 0);
        // One line for each exported record: a DIF file gets no heading line, and no text may
        // bring a line break of its own into it.
        QCOMPARE(std::count(bytes.begin(), bytes.end(), '\n'), records);

        // vornaxel-export writes the same bytes.
        QStringList args = {QStr(fx->Samples) + "/" + table, "--date", columns[0]};
        for (int i = 1; i < columns.size(); ++i)
            args << "--text" << columns[i];
        if (yearly)
            args << "--yearly";
        if (ansi)
            args << "--ansi";
        // The name is given without an extension and no format is named; the program then writes
        // cli.dif.
        args << "-o" << QStr(fx->Out("cli"));
        QCOMPARE(runExportProgram(args), std::string());
        QCOMPARE(ReadFileBytes(fx->Out("cli.dif")), bytes);
    }

    // One request through both front ends: what the window and vornaxel-export are given
    // becomes the same request, and the one runner writes the same bytes (an iCalendar file
    // apart from its time of export).
    void oneRequestThroughBothFrontEnds_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("fileType"); // the save dialog's, from 1: dif, ics, csv
        QTest::addColumn<bool>("yearly");
        QTest::addColumn<bool>("ansi");
        QTest::addColumn<int>("codePage"); // chosen in the options menu; 0: as the table says
        // The rows differ in one request option or kind of table at a time: text columns, yearly
        // rule, target code page, salvage and source code page. Each has to have its counterpart
        // on the command line.
        QTest::newRow("csv, two texts")
            << "termine.dbf" << QStringList{"DATUM", "BETREFF", "ORT"} << 3 << false << false << 0;
        QTest::newRow("ics, yearly")
            << "termine.dbf" << QStringList{"DATUM", "BETREFF"} << 2 << true << false << 0;
        QTest::newRow("dif in code page 1252")
            << "termine_dos.dbf" << QStringList{"DATUM", "BETREFF"} << 1 << false << true << 0;
        QTest::newRow("dif of a damaged table, salvaged")
            << "kaputt.dbf" << QStringList{"GEBURT", "NAME"} << 1 << false << false << 0;
        QTest::newRow("csv of an unmarked table read in code page 850")
            << "unmarked850.dbf" << QStringList{"DATUM", "NAME"} << 3 << false << false << 850;
    }
    void oneRequestThroughBothFrontEnds() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(int, fileType);
        QFETCH(bool, yearly);
        QFETCH(bool, ansi);
        QFETCH(int, codePage);
        const std::string path = fx->Samples + "/" + table.toStdString();
        const bool damaged = table == "kaputt.dbf";
        if (damaged) {
            std::filesystem::copy_file(std::string(TESTS_DATA_DIR) + "/scripts/familie.dbf", path);
            // Cuts the file ten bytes into its third record, as in
            // damagedTableOffersTheIntactRecords(), so that opening it leads to the offer to
            // salvage.
            std::filesystem::resize_file(path, 129 + 57 * 2 + 10);
            fx->Lang.Boxes.AnswerNext(mrYes);
        } else if (table == "unmarked850.dbf") {
            std::filesystem::copy_file(std::string(TESTS_DATA_DIR) + "/scripts/unmarked850.dbf",
                                       path);
        }
        // The file list was read when the window started, so a table copied in since then appears
        // only after Update().
        child<TFileListBox>("InputFileListBox")->Update();
        chooseFile(table);
        if (codePage)
            child<QAction>(qPrintable(QStringLiteral("CodePage%1Item").arg(codePage)))->trigger();
        if (columns.size() == 3)
            click("ZweimalText");
        for (const QString& column : columns)
            addColumn(column);
        child<QCheckBox>("JCheck")->setChecked(yearly);
        child<QCheckBox>("AnsiCheckBox")->setChecked(ansi);
        fx->Lang.Boxes.SaveNext(fx->Out("window"), fileType);
        // The boxes are not counted here, because the damaged table and the unmarked one bring up
        // boxes of their own before the export.
        QCOMPARE(pressOkExpectingTheEnd(), 0);

        // The dialog counts file types from 1 and the list from 0: type 3 gives index 2, "csv".
        const QString word = QStringList{"dif", "ics", "csv"}[fileType - 1];
        QStringList args = {QStr(path), "--date", columns[0]};
        for (int i = 1; i < columns.size(); ++i)
            args << "--text" << columns[i];
        if (yearly)
            args << "--yearly";
        if (ansi)
            args << "--ansi";
        if (codePage)
            args << "--codepage" << QString::number(codePage);
        // The command line counterpart of the Yes queued for the window's offer.
        if (damaged)
            args << "--salvage";
        args << "--format" << word << "-o" << QStr(fx->Out("cli"));
        QCOMPARE(runExportProgram(args), std::string());
        // DTSTAMP is the time of the export.
        const auto withoutStamp = [](std::string bytes) {
            for (size_t at; (at = bytes.find("DTSTAMP:")) != std::string::npos;)
                bytes.erase(at, bytes.find('\n', at) + 1 - at);
            return bytes;
        };
        const std::string written = ReadFileBytes(fx->Out("window." + word.toStdString()));
        // Two empty results would also compare equal, so the window's file must hold something
        // first.
        QVERIFY(!written.empty());
        QCOMPARE(withoutStamp(ReadFileBytes(fx->Out("cli." + word.toStdString()))),
                 withoutStamp(written));
    }

    void targetColumnMissingInANewlyChosenTable() {
        writeCustomers(fx->Samples + "/kunden.dbf");
        child<TFileListBox>("InputFileListBox")->Update();
        chooseFile("termine.dbf");
        addColumn("DATUM");
        addColumn("BETREFF");
        // The source list now shows the new table while the target list keeps the columns picked
        // from the old one. The export therefore meets a DATUM column that kunden.dbf does not
        // have.
        chooseFile("kunden.dbf");
        QCOMPARE(items(source()), QStringList({"NAME", "ORT"}));
        QCOMPARE(items(target()), QStringList({"DATUM", "BETREFF"}));
        fx->Lang.Boxes.SaveNext(fx->Out("Export"));
        click("OKBitBtn");
        QCOMPARE(boxes().size(), size_t(1));
        // The message, then the reason on a line of its own.
        QCOMPARE(firstLine(boxes()[0].Text), std::string("Fehler beim \xD6"
                                                         "ffenen der Tabelle!"));
        QVERIFY(boxes()[0].Text.find("\nField 'DATUM' not found") != std::string::npos);
        QCOMPARE(boxes()[0].Type, mtError);
        QCOMPARE(Screen().Cursor(), crDefault);
        QVERIFY(form->isVisible());
        // The columns are checked before anything is written.
        QVERIFY(!FileExists(fx->Out("Export.dif")));
        // The user may try again: back to a table that has the fields.
        chooseFile("termine.dbf");
        fx->Lang.Boxes.SaveNext(fx->Out("Export"));
        // No columns are added again: the target list has survived both the change of table and
        // the failed export. The earlier error box is still recorded, so the done box is looked up
        // as the last one.
        QCOMPARE(pressOkExpectingTheEnd(), 0);
        QCOMPARE(firstLine(boxes().back().Text), std::string("Konvertierung fertig!"));
        QVERIFY(ReadFileBytes(fx->Out("Export.dif"))
                    .rfind("\"24.12.1999\",\"\",\"Weihnachtsfeier\"\r\n", 0) == 0);
    }

    // Tables of other scripts: the window lists their names and types as the table wrote them
    // and exports the field picked, whichever its place; the formats are the format table's.
    void scriptTablesExportThePickedFields_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("expected");
        // Leaves out the second field. Were the text taken by position, the name would appear in
        // SUMMARY instead of the city.
        QTest::newRow("Cyrillic 866, iCalendar, the third field")
            << "kyrill866.dbf" << QStringList({"ДАТА", "ИМЯ", "ГОРОД"})
            << QStringList({"ДАТА", "ГОРОД"}) << 2 << "k.ics"
            << QByteArray("\r\nSUMMARY:Санкт-Петербург\r\n");
        // A CSV file starts with a line of the chosen field names, followed by the records, all in
        // UTF-8; the expected bytes cover the heading and the record after it.
        QTest::newRow("Chinese 936, CSV")
            << "zhongwen936.dbf" << QStringList({"日期", "事件"}) << QStringList({"日期", "事件"})
            << 3 << "k.csv" << QByteArray("日期,事件\r\n10.02.2024,春节\r\n");
        QTest::newRow("Polish 1250, CSV")
            << "polski1250.dbf" << QStringList({"DATA", "TREŚĆ"}) << QStringList({"DATA", "TREŚĆ"})
            << 3 << "k.csv" << QByteArray("DATA,TREŚĆ\r\n03.05.2001,Zażółć gęślą jaźń\r\n");
    }
    void scriptTablesExportThePickedFields() {
        QFETCH(QString, table);
        QFETCH(QStringList, names);
        QFETCH(QStringList, columns);
        QFETCH(int, filterIndex);
        QFETCH(QString, written);
        QFETCH(QByteArray, expected);
        // Copied into the sample folder, since that is the one the file list shows.
        std::filesystem::copy_file(std::string(TESTS_DATA_DIR) + "/scripts/" + table.toStdString(),
                                   fx->Samples + "/" + table.toStdString());
        child<TFileListBox>("InputFileListBox")->Update();
        chooseFile(table);
        QCOMPARE(items(source()), names);
        // Each field's type (tool tip and drawn word), the date field in bold.
        QCOMPARE(source()->item(0)->toolTip(), QString("Datum, 8"));
        QVERIFY(source()->item(0)->font().bold());
        // Only the start is compared, because the width after the comma differs between the
        // tables.
        QCOMPARE(source()->item(1)->toolTip().left(6), QString("Text, "));
        QVERIFY(!source()->item(1)->font().bold());
        for (const QString& column : columns)
            addColumn(column);
        fx->Lang.Boxes.SaveNext(fx->Out("k.txt"), filterIndex);
        QCOMPARE(pressOkExpectingTheEnd(), 0);
        const std::string bytes = ReadFileBytes(fx->Out(written.toStdString()));
        QVERIFY2(bytes.find(expected.toStdString()) != std::string::npos, bytes.c_str());
    }

    // The options menu reads an unmarked table in the code page chosen.
    void codePageMenuRereadsTheTable() {
        std::filesystem::copy_file(std::string(TESTS_DATA_DIR) + "/scripts/unmarked850.dbf",
                                   fx->Samples + "/unmarked850.dbf");
        child<TFileListBox>("InputFileListBox")->Update();
        chooseFile("unmarked850.dbf");
        // The table names no code page, but its texts look like DOS's: the hint says where.
        QCOMPARE(boxes().size(), size_t(1));
        QCOMPARE(boxes()[0].Type, mtInformation);
        QCOMPARE(boxes()[0].Text, form->Messages[kmCodePageDosHint]);
        auto* cp850 = form->findChild<QAction*>(QStringLiteral("CodePage850Item"));
        QVERIFY(cp850);
        QVERIFY(child<QAction>("CodePageAutoItem")->isChecked());
        // Choosing a code page reads the open table again. The box count below stays at 1: with
        // the code page set by hand, the hint must not come a second time.
        cp850->trigger();
        QVERIFY(cp850->isChecked());
        QCOMPARE(boxes().size(), size_t(1));
        QCOMPARE(form->Table1.TextCodePage(), std::string("CP850"));
        addColumn("DATUM");
        addColumn("NAME");
        fx->Lang.Boxes.SaveNext(fx->Out("k"), 3);
        QCOMPARE(pressOkExpectingTheEnd(), 0);
        // The CSV is in UTF-8, as is the literal here, so the name is found only if its ü was read
        // as code page 850.
        QVERIFY(ReadFileBytes(fx->Out("k.csv")).find("Erna Müller") != std::string::npos);
    }

    // A damaged table: the error box, then the offer; yes exports the intact records and says
    // how many were lost.
    void damagedTableOffersTheIntactRecords() {
        const std::string path = fx->Samples + "/kaputt.dbf";
        std::filesystem::copy_file(std::string(TESTS_DATA_DIR) + "/scripts/familie.dbf", path);
        // 129 + 57 * 2 + 10 = 253 bytes: two records of 57 bytes stay whole and the third breaks
        // off after ten. The done box accordingly reports one record lost, from record 3 on.
        std::filesystem::resize_file(path, 129 + 57 * 2 + 10);
        child<TFileListBox>("InputFileListBox")->Update();
        // Queued before the file is chosen, because the offer appears while the table is being
        // opened.
        fx->Lang.Boxes.AnswerNext(mrYes);
        chooseFile("kaputt.dbf");
        QCOMPARE(boxes().size(), size_t(2));
        QCOMPARE(firstLine(boxes()[0].Text), std::string(TableErrorText));
        QCOMPARE(boxes()[1].Type, mtConfirmation);
        QCOMPARE(boxes()[1].Text, form->Messages[kmSalvageOffer]);
        QVERIFY(form->Table1.Active());
        addColumn("GEBURT");
        addColumn("NAME");
        fx->Lang.Boxes.SaveNext(fx->Out("k"));
        QCOMPARE(pressOkExpectingTheEnd(), 0);
        QCOMPARE(boxes().size(), size_t(3));
        QVERIFY2(boxes()[2].Text.find("\n1 Datens\xE4tze der besch\xE4"
                                      "digten Tabelle verloren "
                                      "(ab Datensatz 3)") != std::string::npos,
                 boxes()[2].Text.c_str());
        const std::string dif = ReadFileBytes(fx->Out("k.dif"));
        // Two records; the second's text has a line break of its own, a blank in the line.
        QCOMPARE(dif, std::string("\"29.02.1964\",\"\",\"Anna Schmidt\"\r\n"
                                  "\"03.10.1962\",\"\",\"Bernd Schmidt Geschenk: Buch\"\r\n"));
    }

    void fileThatIsNotATable() {
        // 300 bytes of x have no usable table header, so opening fails without an offer to
        // salvage: there is just the one box.
        WriteFileBytes(fx->Samples + "/kaputt.dbf", std::string(300, 'x'));
        child<TFileListBox>("InputFileListBox")->Update();
        chooseFile("termine.dbf");
        addColumn("DATUM");
        addColumn("BETREFF");
        chooseFile("kaputt.dbf");
        QCOMPARE(boxes().size(), size_t(1));
        QCOMPARE(firstLine(boxes()[0].Text), std::string(TableErrorText));
        // More than the fixed text and a line break, so a reason must follow; its wording is left
        // open.
        QVERIFY(boxes()[0].Text.size() > std::string(TableErrorText).size() + 1);
        QCOMPARE(boxes()[0].Type, mtError);
        QVERIFY(!form->Table1.Active());
        QCOMPARE(source()->count(), 0);
        // A failed opening empties the source list but keeps the two target columns. That is why
        // the OK below gets past the count of columns and reaches the missing table.
        QCOMPARE(target()->count(), 2);
        // An export without an open table fails the same way and keeps the window.
        fx->Lang.Boxes.SaveNext(fx->Out("leer.txt"));
        click("OKBitBtn");
        QCOMPARE(boxes().size(), size_t(2));
        QCOMPARE(firstLine(boxes()[1].Text), std::string(TableErrorText));
        QVERIFY(!FileExists(fx->Out("leer.dif")));
        QVERIFY(form->isVisible());
    }

    void unwritableExportFile() {
        chooseFile("termine.dbf");
        addColumn("DATUM");
        addColumn("BETREFF");
        // A name the dialog takes whose export file cannot be made: a folder has its name.
        QVERIFY(std::filesystem::create_directory(std::string(fx->Out("Ordner.dif"))));
        // The extension is added to the name, so the export aims at Ordner.dif, which is the
        // folder just made.
        fx->Lang.Boxes.SaveNext(fx->Out("Ordner"));
        click("OKBitBtn");
        QCOMPARE(boxes().size(), size_t(1));
        QCOMPARE(firstLine(boxes()[0].Text), std::string(TableErrorText));
        // Which file and why.
        QVERIFY(boxes()[0].Text.find("Ordner.dif\nIs a directory") != std::string::npos);
        QCOMPARE(Screen().Cursor(), crDefault);
        QVERIFY(form->isVisible());
    }

    // The save dialog refuses a name in a folder that does not exist and a read-only file (by
    // its mode bits, which bind root too) and stays open; the table is not blamed, nothing is
    // written, and the next good name exports.
    void saveDialogRefusesMissingFolderAndReadOnlyFile() {
        chooseFile("termine.dbf");
        addColumn("DATUM");
        addColumn("BETREFF");
        WriteFileBytes(fx->Out("Alt.dif"), "earlier");
        QVERIFY(::chmod(std::string(fx->Out("Alt.dif")).c_str(), 0444) == 0);
        // Three answers for one dialog, used in order: the first two are refused and recorded as
        // refusals, the third is accepted. OK is therefore pressed just once.
        fx->Lang.Boxes.SaveNext(fx->Out("fehlt/Export"));
        fx->Lang.Boxes.SaveNext(fx->Out("Alt.dif"));
        fx->Lang.Boxes.SaveNext(fx->Out("Neu"));
        QCOMPARE(pressOkExpectingTheEnd(), 0);
        const auto& refusals = fx->Lang.Boxes.SaveRefusals();
        QCOMPARE(refusals.size(), size_t(2));
        QCOMPARE(firstLine(refusals[0]), std::string("Diesen Ordner gibt es nicht:"));
        QVERIFY(refusals[0].find("fehlt") != std::string::npos);
        QCOMPARE(firstLine(refusals[1]), std::string("Diese Datei ist schreibgesch\xFCtzt:"));
        // One box only: the done box.
        QCOMPARE(boxes().size(), size_t(1));
        QCOMPARE(firstLine(boxes()[0].Text), std::string("Konvertierung fertig!"));
        QCOMPARE(ReadFileBytes(fx->Out("Alt.dif")), std::string("earlier"));
        // The refusal must not create the missing folder either.
        QVERIFY(!std::filesystem::exists(std::string(fx->Out("fehlt"))));
        QVERIFY(FileExists(fx->Out("Neu.dif")));
        // The request carried both options.
        QVERIFY(fx->Lang.Boxes.SaveRequests().back().PathMustExist);
        QVERIFY(fx->Lang.Boxes.SaveRequests().back().NoReadOnly);
    }

    // A long export shows its progress with Cancel in the window's language; a cancel is a
    // failure like any other: the earlier file stays byte for byte, the window stays open.
    void cancelledExportKeepsTheEarlierFile() {
        DbfFixture dbf;
        dbf.languageDriver = 0x57;
        dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 30}};
        // Many records, so that the export runs long enough for the timer below to meet the
        // progress dialog. The day is 1 + i % 28, which stays between 1 and 28: i = 27 gives 28
        // and i = 28 gives 1 again, so each date is valid.
        for (int i = 0; i < 200000; ++i)
            dbf.AddRecord({DbfDate(2000, 1, 1 + i % 28), "Termin " + std::to_string(i)});
        dbf.Write(fx->Samples + "/lang.dbf");
        child<TFileListBox>("InputFileListBox")->Update();
        chooseFile("lang.dbf");
        addColumn("DATUM");
        addColumn("BETREFF");
        WriteFileBytes(fx->Out("Export.dif"), "earlier");
        form->ProgressDelayMs = 0; // at once, so that the test need not wait a second
        QString label, cancelText;
        int progressShown = 0;
        // The click on OK returns only when the export is over, so the cancel has to come from a
        // timer that fires while the export lets events through. An interval of 0 makes it fire
        // whenever they are processed.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto* progress = form->findChild<QProgressDialog*>("ExportProgress");
            // The timer also fires before the dialog exists or is visible, and after the cancel.
            // With those cases skipped, progressShown counts the dialogs cancelled, and must end
            // at 1.
            if (!progress || !progress->isVisible() || progress->wasCanceled())
                return;
            ++progressShown;
            label = progress->labelText();
            if (auto* button = progress->findChild<QPushButton*>())
                cancelText = button->text();
            progress->cancel();
        });
        poll.start(0);
        fx->Lang.Boxes.SaveNext(fx->Out("Export"));
        click("OKBitBtn");
        // Must stop before the second export, which the timer would otherwise cancel as well.
        poll.stop();
        QCOMPARE(progressShown, 1);
        QCOMPARE(label, QStringLiteral("Die Tabelle wird exportiert ..."));
        QCOMPARE(cancelText, QStringLiteral("&Abbrechen"));
        QCOMPARE(boxes().size(), size_t(1));
        QCOMPARE(boxes()[0].Type, mtError);
        QCOMPARE(boxes()[0].Text, std::string(TableErrorText) + "\nDer Export wurde abgebrochen.");
        QCOMPARE(ReadFileBytes(fx->Out("Export.dif")), std::string("earlier"));
        QCOMPARE(Screen().Cursor(), crDefault);
        QVERIFY(form->isVisible());
        // Not cancelled, the same export runs to its end.
        fx->Lang.Boxes.SaveNext(fx->Out("Export"));
        QCOMPARE(pressOkExpectingTheEnd(), 0);
        QVERIFY(
            ReadFileBytes(fx->Out("Export.dif")).rfind("\"01.01.2000\",\"\",\"Termin 0\"\r\n", 0) ==
            0);
    }
};

// Supplies main() with the application object the widgets need. The moc file has to be included
// after the class, because Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(KonvertTest)
#include "KonvertTest.moc"
