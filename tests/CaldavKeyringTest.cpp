// The calendar password remembered in a real secret service: a private session bus with
// gnome-keyring for this test only (never the user's own), the window's delivery to Radicale
// with "remember" on, then again with no password typed. The password appears in no file of
// the test's home folder.
#include "Application.h"
#include "Konvert.h"
#include "KonvertFixture.h"
#include "ModalDriver.h"
#include "RadicaleServer.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <optional>

// Qt Test runs initTestCase first, then the test slot, then cleanupTestCase. The two processes are
// members because they must live across all three. When the secret service can't be started, the
// reason is kept in skipReason and the test is skipped instead of failing.
class CaldavKeyringTest : public QObject {
    Q_OBJECT
    QProcess bus;
    QProcess keyring;
    QString skipReason;

    template <class T> T* child(QObject* in, const char* name) {
        // Ends the whole run when the name is not found, so callers use the result without a null
        // check.
        T* found = in->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }

    // A session bus of our own and gnome-keyring's secret service on it, unlocked.
    QString startSecretService() {
        if (!QFile::exists(QStringLiteral("/usr/bin/dbus-daemon")) ||
            !QFile::exists(QStringLiteral("/usr/bin/gnome-keyring-daemon")))
            return QStringLiteral("dbus-daemon or gnome-keyring-daemon is not installed");
        // With --nofork the daemon stays the process started here, so cleanupTestCase can end it.
        // The address goes to standard output, where it is read below.
        bus.start(QStringLiteral("/usr/bin/dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
        // Started is not enough: the address line must have arrived before it is read.
        if (!bus.waitForStarted() || !bus.waitForReadyRead(10000))
            return QStringLiteral("no session bus: ") + bus.readAllStandardError();
        const QByteArray address = bus.readLine().trimmed();
        // Has to be set before the keyring daemon and dbus-send start, since they inherit this
        // environment and find the private bus through it. Set later, they would look for whatever
        // bus the environment named before.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        keyring.start(QStringLiteral("/usr/bin/gnome-keyring-daemon"),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                       QStringLiteral("--components=secrets")});
        if (!keyring.waitForStarted())
            return QStringLiteral("gnome-keyring-daemon does not start");
        // The daemon takes the password that unlocks the keyring from its standard input; closing
        // the channel marks the end of it.
        keyring.write("keyring-of-the-test");
        keyring.closeWriteChannel();
        // The secret service is there once its name is taken on the bus.
        for (int i = 0; i < 100; ++i) {
            QProcess ask;
            ask.start(QStringLiteral("/usr/bin/dbus-send"),
                      {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                       QStringLiteral("--dest=org.freedesktop.DBus"),
                       QStringLiteral("/org/freedesktop/DBus"),
                       QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                       QStringLiteral("string:org.freedesktop.secrets")});
            ask.waitForFinished(5000);
            // An empty string means success; each other return gives the reason for the skip.
            if (ask.readAllStandardOutput().contains("boolean true"))
                return {};
            QTest::qWait(100);
        }
        return QStringLiteral("the secret service did not come up");
    }

private slots:
    void initTestCase() { skipReason = startSecretService(); }

    void cleanupTestCase() {
        // The keyring goes first, while its bus still runs. After a skipped start a process may
        // never have run; terminating it then does nothing and the wait returns at once.
        for (QProcess* process : {&keyring, &bus}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }

    void rememberedPasswordIsUsedAgain() {
        if (!skipReason.isEmpty())
            QSKIP(qPrintable(skipReason));
        TempDir serverDir;
        RadicaleServer server(serverDir);
        if (!server.Problem().empty())
            QSKIP(server.Problem().c_str());
        const QString collection = QString::fromStdString(server.Base() + "/anna/termine/");
        QCOMPARE(server.Peer({"mkcal", collection.toStdString()}), 0);
        KonvertFixture fx;
        TKonvertForm* form = fx.Start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto* files = child<QListWidget>(form, "InputFileListBox");
        // The item rectangle is in viewport coordinates, so the click below goes to the viewport
        // and not to the list itself. Taking element 0 relies on the file being listed.
        files->setCurrentItem(files->findItems(QStringLiteral("termine.dbf"), Qt::MatchExactly)[0]);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(files->currentItem()).center());
        auto* source = child<QListWidget>(form, "SourceColListBox");
        for (const char* field : {"DATUM", "BETREFF"}) {
            source->setCurrentItem(
                source->findItems(QString::fromLatin1(field), Qt::MatchExactly)[0]);
            QTest::mouseClick(child<QPushButton>(form, "CopyCol"), Qt::LeftButton);
        }
        // Fills in the dialog, confirms it and returns the text of the last message box. WhenModal
        // must be called before the trigger, because the dialog is already running when control is
        // inside trigger().
        auto deliver = [&](const QString& password, bool remember) {
            WhenModal([&, password, remember](QWidget* dialog) {
                child<QLineEdit>(dialog, "UrlEdit")->setText(collection);
                child<QLineEdit>(dialog, "UserEdit")->setText(QStringLiteral("anna"));
                child<QLineEdit>(dialog, "PasswordEdit")->setText(password);
                child<QCheckBox>(dialog, "RememberCheck")->setChecked(remember);
                auto* buttons = child<QDialogButtonBox>(dialog, "ButtonBox");
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                // A dialog still open after OK has not accepted the input. Cancel closes it, so
                // the test goes on to a failed check instead of hanging in the modal loop.
                if (dialog->isVisible())
                    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            });
            child<QAction>(form, "CaldavItem")->trigger();
            return fx.Lang.Boxes.Boxes().back().Text;
        };
        const std::string first = deliver(QStringLiteral("secret"), true);
        // find() == 0 asks for the text at the very start of the message. The message is in
        // CP1252, hence the \xFC and \xE4 bytes in the checks below.
        QVERIFY2(first.find("Alle Termine sind angekommen.") == 0, first.c_str());
        QVERIFY2(first.find("Schl\xFCsselbund") == std::string::npos, first.c_str());
        // No password is typed, so this delivery depends on the one stored by the first. The same
        // appointments are sent again, and the message must therefore count none as new or
        // changed.
        const std::string second = deliver(QString(), false);
        QVERIFY2(second.find("Alle Termine sind angekommen.") == 0, second.c_str());
        QVERIFY2(second.find("0 neu, 0 ge\xE4ndert, ") != std::string::npos, second.c_str());

        // Neither the program's folder nor the home folder holds the password in plain text.
        for (const QString& folder :
             {QDir::homePath(), QString::fromStdString(fx.Lang.Dir.Path())}) {
            // QDir::Hidden is needed because settings and keyring data usually lie in folders
            // whose names begin with a dot; without it they would be passed over.
            QDirIterator found(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (found.hasNext()) {
                QFile file(found.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                // Looks for the bare bytes of the typed password, so a file that contains this
                // word for another reason fails too. Keep it out of the fixture's files and the
                // keyring's own password.
                QVERIFY2(!file.readAll().contains("secret"), qPrintable(file.fileName()));
            }
        }
        // Runs while fx and server, both local to this slot, still exist.
        Application().DestroyComponents();
    }
};

// Makes main() with a QApplication, which the widgets need. The .moc include behind it is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(CaldavKeyringTest)
#include "CaldavKeyringTest.moc"
