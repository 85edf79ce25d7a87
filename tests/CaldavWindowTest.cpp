// The window's delivery to a calendar server (offscreen, scripted boxes): the Options menu's
// entry, its dialog, and the events of the chosen columns in a Radicale server read back by
// python3-icalendar.
#include "Application.h"
#include "CaldavDialog.h"
#include "Konvert.h"
#include "KonvertFixture.h"
#include "ModalDriver.h"
#include "RadicaleServer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <unistd.h>

// Drives the converter's main window through its calendar delivery as a user would, with mouse
// clicks and typed text, and checks the message boxes and what the server then holds. init gives a
// test its own server directory, server, empty calendar and window; cleanup takes them down in
// reverse order. A typical test picks a table and two columns with chooseColumns, sends them with
// deliver, then reads the outcome through lastBox and storedEvents. The dialog is modal, so its
// answers are registered before the menu entry is triggered.
class CaldavWindowTest : public QObject {
    Q_OBJECT
    std::optional<KonvertFixture> fx;
    // Declared before the server so that it is destroyed after it: the running server works in
    // this directory.
    std::unique_ptr<TempDir> serverDir;
    std::unique_ptr<RadicaleServer> server;
    TKonvertForm* form = nullptr;
    QString collection;

    // Ends the whole program when the name is not found, so callers use the result without a null
    // check.
    template <class T> T* child(QObject* in, const char* name) {
        T* found = in->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }

    // A failed QVERIFY returns from this helper only; the failure is recorded, but the calling
    // test runs on.
    void chooseColumns() {
        auto* files = child<QListWidget>(form, "InputFileListBox");
        const auto found = files->findItems(QStringLiteral("termine.dbf"), Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        // Item views take mouse events on their viewport, and visualItemRect is in viewport
        // coordinates, so both the target and the position come from there.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(found.first()).center());
        auto* source = child<QListWidget>(form, "SourceColListBox");
        for (const char* field : {"DATUM", "BETREFF"}) {
            const auto item = source->findItems(QString::fromLatin1(field), Qt::MatchExactly);
            QVERIFY(!item.isEmpty());
            QTest::mouseClick(source->viewport(), Qt::LeftButton, {},
                              source->visualItemRect(item.first()).center());
            // CopyCol acts on the source column just clicked, so each field is selected and moved
            // before the next one is looked up.
            QTest::mouseClick(child<QPushButton>(form, "CopyCol"), Qt::LeftButton);
        }
    }

    // The Options menu's entry; the dialog is filled and answered by OK.
    void deliver(const QString& url, const QString& password, bool* dialogStayed = nullptr,
                 bool remember = false, const QString& user = QStringLiteral("anna")) {
        // Must be registered before the trigger below, which does not return while the dialog is
        // open. The arguments are captured by value; dialogStayed still points to the caller's
        // variable.
        WhenModal([this, url, password, dialogStayed, remember, user](QWidget* dialog) {
            child<QLineEdit>(dialog, "UrlEdit")->setText(url);
            child<QLineEdit>(dialog, "UserEdit")->setText(user);
            child<QLineEdit>(dialog, "PasswordEdit")->setText(password);
            child<QCheckBox>(dialog, "RememberCheck")->setChecked(remember);
            auto* buttons = child<QDialogButtonBox>(dialog, "ButtonBox");
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            // Still visible after OK means that the dialog refused the input. Cancel then closes
            // it, or its modal loop would go on and the trigger would not return.
            if (dialog->isVisible()) {
                if (dialogStayed)
                    *dialogStayed = true;
                QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            }
        });
        // Runs the entry's handler within this call, so the boxes and the server can be checked as
        // soon as deliver returns.
        child<QAction>(form, "CaldavItem")->trigger();
    }

    // The text is in library form, one byte per umlaut, which is why expected strings here spell
    // \xE4 and \xFC. Without any box it is empty, so a search for a message fails instead of
    // reading past the list.
    std::string lastBox() const {
        const auto& boxes = fx->Lang.Boxes.Boxes();
        return boxes.empty() ? std::string() : boxes.back().Text;
    }

    // Counts the lines the list command prints, one for each event. A failed command gives -1,
    // which neither a comparison with 0 nor a check for more than 0 accepts.
    int storedEvents() {
        std::string out;
        if (server->Peer({"list", collection.toStdString()}, &out) != 0)
            return -1;
        return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
    }

private slots:
    void initTestCase() {
        // No secret service here (and never the user's own): the keychain fails at once.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }

    // Runs before each test and again before each data row, so no events carry over from one to
    // the next.
    void init() {
        serverDir = std::make_unique<TempDir>();
        server = std::make_unique<RadicaleServer>(*serverDir);
        // Comes before the first use of the server: where it cannot run, the test is skipped and
        // not failed.
        if (!server->Problem().empty())
            QSKIP(server->Problem().c_str());
        // The closing slash matters: tests compare this string exactly with the address the dialog
        // shows.
        collection = QString::fromStdString(server->Base() + "/anna/termine/");
        QCOMPARE(server->Peer({"mkcal", collection.toStdString()}), 0);
        fx.emplace();
        form = fx->Start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    void cleanup() {
        // init can leave before the window is made; form is then still null and there is nothing
        // to destroy.
        if (form)
            Application().DestroyComponents();
        // Cleared so that a skipped init before the next cleanup leaves no pointer to the
        // destroyed window.
        form = nullptr;
        fx.reset();
        server.reset();
        serverDir.reset();
    }

    void entryInTheOptionsMenu() {
        auto* item = child<QAction>(form, "CaldavItem");
        QCOMPARE(item->text(), QString::fromUtf8("An &Kalenderserver senden ..."));
        QVERIFY(child<QMenu>(form, "OptionsMenu")->actions().contains(item));
    }

    void deliveryAndSecondDeliveryWithoutDoubles() {
        chooseColumns();
        deliver(collection, QStringLiteral("secret"));
        QCOMPARE(fx->Lang.Boxes.Boxes().back().Type, mtInformation);
        const std::string first = lastBox();
        // A result of 0 means that the box begins with this sentence; the counts follow further
        // on.
        QVERIFY2(first.find("Alle Termine sind angekommen.") == 0, first.c_str());
        const int stored = storedEvents();
        QVERIFY(stored > 0);
        // The expected count comes from the server, not from the sample table. With 3 stored
        // events the box must say "3 neu, 0 geändert, 0 unverändert" and so on; the second
        // delivery must then say "0 neu, 0 geändert, 3 unverändert".
        QVERIFY2(first.find(std::to_string(stored) + " neu, 0 ge\xE4ndert, 0 unver\xE4ndert, 0 "
                                                     "fehlgeschlagen, 0 entfernt") !=
                     std::string::npos,
                 first.c_str());
        // The window stays open for another delivery; the second changes nothing.
        QVERIFY(form->isVisible());
        deliver(collection, QStringLiteral("secret"));
        const std::string second = lastBox();
        QVERIFY2(second.find("0 neu, 0 ge\xE4ndert, " + std::to_string(stored) +
                             " unver\xE4ndert") != std::string::npos,
                 second.c_str());
        // The box alone could claim "unchanged" while copies pile up, so the server is counted
        // again.
        QCOMPARE(storedEvents(), stored);
    }

    void wrongPasswordNamesTheServer() {
        chooseColumns();
        deliver(collection, QStringLiteral("falsch"));
        QCOMPARE(fx->Lang.Boxes.Boxes().back().Type, mtError);
        const std::string text = lastBox();
        QVERIFY2(text.find("Der Kalenderserver 127.0.0.1:" + std::to_string(server->Port()) +
                           " hat Benutzer und Passwort nicht angenommen.") == 0,
                 text.c_str());
        QCOMPARE(storedEvents(), 0);
    }

    void plainHttpToAnotherMachineStaysInTheDialog() {
        chooseColumns();
        bool stayed = false;
        deliver(QStringLiteral("http://cal.example.org/anna/termine/"), QStringLiteral("secret"),
                &stayed);
        QVERIFY(stayed);
        QVERIFY2(lastBox().find("https://") != std::string::npos, lastBox().c_str());
        QCOMPARE(fx->Lang.Boxes.Boxes().back().Type, mtError);
    }

    // Without a secret service the password is used but not remembered, and the box says why.
    void rememberWithoutSecretServiceSaysSo() {
        chooseColumns();
        deliver(collection, QStringLiteral("secret"), nullptr, true);
        const std::string text = lastBox();
        QVERIFY2(text.find("Alle Termine sind angekommen.") == 0, text.c_str());
        QVERIFY2(text.find("Das Passwort konnte nicht im Schl\xFCsselbund gemerkt werden: ") !=
                     std::string::npos,
                 text.c_str());
        QVERIFY(storedEvents() > 0);
    }

    // No password typed and none remembered: the dialog asks for it and stays open.
    void noPasswordStaysInTheDialog() {
        chooseColumns();
        bool stayed = false;
        // The keychain lookup fails because of the bus address set in initTestCase, so the empty
        // field cannot be filled from there.
        deliver(collection, QString(), &stayed);
        QVERIFY(stayed);
        QCOMPARE(lastBox(), std::string("Bitte das Passwort eingeben (im Schl\xFCsselbund ist "
                                        "keines gemerkt)."));
        QCOMPARE(storedEvents(), 0);
    }

    // A server that takes the connection but never answers: Cancel on the progress ends the
    // wait at once (the time limit is 30 s).
    void cancelWhileTheServerIsSilent() {
        chooseColumns();
        int port = 0;
        // Fills in port. The connection is taken, but nothing in this test reads from it or
        // replies, so the delivery waits.
        const int silent = BoundLoopbackSocket(port, true);
        QVERIFY(silent >= 0);
        QTimer cancel;
        // Runs from the event loop while deliver is blocked. Ticks before the progress window is
        // visible do nothing, and the timer repeats until one finds it and clicks its button.
        connect(&cancel, &QTimer::timeout, this, [this] {
            auto* progress = form->findChild<QProgressDialog*>(QStringLiteral("CaldavProgress"));
            if (progress && progress->isVisible())
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
        cancel.start(300);
        QElapsedTimer clock;
        clock.start();
        deliver(QStringLiteral("http://127.0.0.1:%1/anna/termine/").arg(port),
                QStringLiteral("secret"));
        // Closed only after the delivery has ended; closing it earlier would end the silence and
        // give a different failure.
        close(silent);
        // Well under the 30 s limit, so a delivery that merely timed out cannot pass as cancelled.
        QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(fx->Lang.Boxes.Boxes().back().Type, mtError);
        QVERIFY2(lastBox().find("Das Senden wurde abgebrochen.") == 0, lastBox().c_str());
    }

    // The next dialog offers the address and user the server took; the password is not in the
    // settings file.
    void addressAndUserOfferedAgain() {
        chooseColumns();
        deliver(collection, QStringLiteral("secret"));
        QCOMPARE(fx->Lang.Boxes.Boxes().back().Type, mtInformation);
        QString offeredUrl, offeredUser;
        // Capturing by reference is fine here: the trigger below returns only after the dialog has
        // closed, while the locals still exist. Cancel keeps this second dialog from delivering
        // again.
        WhenModal([&](QWidget* dialog) {
            offeredUrl = child<QLineEdit>(dialog, "UrlEdit")->text();
            offeredUser = child<QLineEdit>(dialog, "UserEdit")->text();
            QTest::mouseClick(
                child<QDialogButtonBox>(dialog, "ButtonBox")->button(QDialogButtonBox::Cancel),
                Qt::LeftButton);
        });
        child<QAction>(form, "CaldavItem")->trigger();
        QCOMPARE(offeredUrl, collection);
        QCOMPARE(offeredUser, QStringLiteral("anna"));
        const std::string settings = ReadFileBytes(form->IniFileName.c_str());
        QVERIFY2(settings.find("[CALDAV]") != std::string::npos, settings.c_str());
        // Searches the whole file for the typed password, whatever section or key it might stand
        // under.
        QVERIFY2(settings.find("secret") == std::string::npos, settings.c_str());
    }

    // "Kalender suchen" from the server's address: the account's calendars by name; choosing
    // one puts its address into the field.
    void findCalendarsOffersThemByName() {
        chooseColumns();
        QStringList names;
        QString url;
        bool comboShown = false;
        // Only collects values; the checks follow after the dialog has closed. A failing check in
        // here would return before Cancel is clicked and leave the dialog open.
        WhenModal([&](QWidget* dialog) {
            child<QLineEdit>(dialog, "UrlEdit")->setText(QString::fromStdString(server->Base()));
            child<QLineEdit>(dialog, "UserEdit")->setText(QStringLiteral("anna"));
            child<QLineEdit>(dialog, "PasswordEdit")->setText(QStringLiteral("secret"));
            // The combo box is read directly after this click, so the search has to be finished
            // when the click returns.
            QTest::mouseClick(child<QPushButton>(dialog, "FindButton"), Qt::LeftButton);
            auto* combo = child<QComboBox>(dialog, "CalendarCombo");
            comboShown = combo->isVisible();
            for (int i = 0; i < combo->count(); ++i)
                names << combo->itemText(i);
            url = child<QLineEdit>(dialog, "UrlEdit")->text();
            QTest::mouseClick(
                child<QDialogButtonBox>(dialog, "ButtonBox")->button(QDialogButtonBox::Cancel),
                Qt::LeftButton);
        });
        child<QAction>(form, "CaldavItem")->trigger();
        QVERIFY(comboShown);
        QCOMPARE(names, QStringList{QStringLiteral("anna/termine")});
        // The field held only the server's base address before the search. The test selects
        // nothing in the list, so a single calendar found must be entered by itself.
        QCOMPARE(url, collection);
    }

    // Every detail of a failure comes from the language file.
    void failureDetailsInTheLanguage_data() {
        // Qt calls this before init, so there is no server yet. Rows that need its address leave
        // the URL empty or start it with a slash, and the test completes it.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        int port = 0;
        const int fd = BoundLoopbackSocket(port, false);
        QVERIFY(fd >= 0);
        // Binding and closing yields a port number on which nobody listens, so a connection to it
        // is refused.
        close(fd);
        QTest::newRow("ConnectionRefused")
            << QStringLiteral("http://127.0.0.1:%1/anna/termine/").arg(port)
            << QStringLiteral("anna")
            << QStringLiteral("Der Kalenderserver 127.0.0.1:%1 ist nicht erreichbar: die "
                              "Verbindung wurde abgelehnt")
                   .arg(port);
        QTest::newRow("NoUser") << QString() << QString()
                                << QStringLiteral(" verlangt Benutzer und Passwort; bitte den "
                                                  "Benutzer eingeben.");
        QTest::newRow("NoCalendar") << QStringLiteral("/anna/") << QStringLiteral("anna")
                                    << QStringLiteral(" kein Kalender (eine Sammlung, aber kein "
                                                      "Kalender).");
    }
    void failureDetailsInTheLanguage() {
        QFETCH(QString, url);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        // Empty stands for the test calendar; "/anna/" becomes the server's base address plus
        // "/anna/", the collection above the calendar.
        if (url.isEmpty())
            url = collection;
        else if (url.startsWith(u'/'))
            url = QString::fromStdString(server->Base()) + url;
        chooseColumns();
        deliver(url, QStringLiteral("secret"), nullptr, false, user);
        QCOMPARE(fx->Lang.Boxes.Boxes().back().Type, mtError);
        const QString text = QString::fromLatin1(lastBox().c_str());
        QVERIFY2(text.contains(expected), qPrintable(text));
    }

    // No columns are chosen and no dialog answer is registered; the entry must stop at the message
    // box.
    void tooFewColumnsOpenNoDialog() {
        child<QAction>(form, "CaldavItem")->trigger();
        QCOMPARE(lastBox(), std::string("Mehr Felder ausw\xE4hlen!"));
    }
};

QTEST_MAIN(CaldavWindowTest)
#include "CaldavWindowTest.moc"
