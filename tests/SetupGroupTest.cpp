// The program-group registration, driven tick by tick: the twelve commands in their order, the
// six without autostart, the failure suffixes, state 2 going on after a failure, the end state
// and the item titles in the language of the tick.
#include "LSelCos.h"
#include "ModalDriver.h"
#include "RegistrationCommands.h"
#include "SetupFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace {

// The window with its link open, as a run leaves it after the group question.
struct Registration {
    SetupFixture f;
    TSetupForm* form = nullptr;

    explicit Registration(const std::string& target = "/opt/Dadeviz") {
        form = f.Create();
        form->show();
        form->State.TargetPath = FilePath(target);
        QVERIFY(form->DdeProgman->OpenLink());
        form->State.StepCounter = gsNotStarted;
        form->Timer()->start();
    }
    // Ticks until the timer stops (at most limit ticks); the number of ticks.
    int Run(int limit = 30) {
        int ticks = 0;
        while (form->Timer()->isActive() && ticks < limit) {
            form->TimerTimer();
            ++ticks;
        }
        return ticks;
    }
};

} // namespace

class SetupGroupTest : public QObject {
    Q_OBJECT
private slots:
    void commandsInTheirOrder_data() {
        QTest::addColumn<bool>("autostart");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("ticks");
        QTest::newRow("defaults") << true << "/opt/Dadeviz" << 13;
        QTest::newRow("no autostart") << false << "/opt/Dadeviz" << 8;
        QTest::newRow("target with blanks") << true << "/home/anna/Meine Programme/Da deviz" << 13;
    }
    void commandsInTheirOrder() {
        QFETCH(bool, autostart);
        QFETCH(QString, target);
        QFETCH(int, ticks);
        Registration r(target.toStdString());
        r.form->AutoQuilmCeckBox()->setChecked(autostart);
        QCOMPARE(r.Run(), ticks);
        QCOMPARE(r.form->State.StepCounter,
                 autostart ? int(gsSkipAutostart) : int(gsSkipAutostart) + 1);
        QCOMPARE(r.f.Link->Commands(),
                 RegistrationCommands(target.toStdString(), r.form->Messages[smDatesTitle],
                                      r.form->Messages[smQuilmTitle], autostart,
                                      r.form->Messages[smConverterHelpTitle]));
        for (const auto& call : r.f.Link->Calls()) {
            QVERIFY(call.Result);
            QVERIFY(!call.Wait);
        }
        // The end state: link closed, timer stopped, success box, window closed.
        QCOMPARE(r.f.Link->CloseCount(), 1);
        QVERIFY(!r.f.Link->IsOpen());
        QCOMPARE(r.f.Texts(), std::vector<std::string>{r.form->Messages[smSucceeded]});
        QCOMPARE(r.f.Watch.Boxes[0].Type, mtInformation);
        QCOMPARE(r.f.Watch.Boxes[0].Buttons, TMsgDlgButtons(mbOK));
        QVERIFY(!r.f.Watch.Boxes[0].TimerActive);
        QVERIFY(r.form->isHidden());
        // The titles are the texts of the language, not keys.
        QVERIFY(r.form->Messages[smDatesTitle].find('~') == std::string::npos);
    }

    // A failing command: smGroupNotCreated and the step's suffix; the registration ends, except
    // after gsShowGroup.
    void failingState_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("state 1") << 1 << " (1)" << false;
        QTest::newRow("state 2") << 2 << " (2)" << true;
        QTest::newRow("state 4") << 3 << "(4)" << false;
        QTest::newRow("state 5") << 4 << "(5)" << false;
        QTest::newRow("state 6") << 5 << "(6)" << false;
        QTest::newRow("state 7") << 6 << "(7)" << false;
        QTest::newRow("state 8") << 7 << "(8)" << false;
        QTest::newRow("state 9") << 8 << "(9)" << false;
        QTest::newRow("state 10") << 9 << "(10)" << false;
        QTest::newRow("state 11") << 10 << "(11)" << false;
        QTest::newRow("state 12") << 11 << "(12)" << false;
        QTest::newRow("state 13") << 12 << "(13)" << false;
    }
    void failingState() {
        QFETCH(int, call);
        QFETCH(QString, suffix);
        QFETCH(bool, goesOn);
        Registration r;
        r.f.Link->FailCall(call);
        const int ticks = r.Run();
        const std::string failure = r.form->Messages[smGroupNotCreated] + suffix.toStdString();
        QCOMPARE(r.f.Watch.Boxes.at(0).Text, failure);
        QCOMPARE(r.f.Watch.Boxes[0].Type, mtError);
        QCOMPARE(r.f.Watch.Boxes[0].Buttons, TMsgDlgButtons(mbOK));
        if (goesOn) {
            // The timer runs on behind the box and the sequence ends as usual, but without the
            // success box: the failure stands.
            QVERIFY(r.f.Watch.Boxes[0].TimerActive);
            QCOMPARE(ticks, 13);
            QCOMPARE(r.f.Link->Calls().size(), size_t(12));
            QCOMPARE(r.f.Texts(), std::vector<std::string>{failure});
            QVERIFY(!r.form->Succeeded());
            QCOMPARE(r.f.Link->CloseCount(), 1);
        } else {
            // Stopped before the box; nothing after the failing command; the link is left open.
            QVERIFY(!r.f.Watch.Boxes[0].TimerActive);
            QCOMPARE(r.f.Link->Calls().size(), size_t(call));
            QCOMPARE(r.f.Watch.Boxes.size(), size_t(1));
            QCOMPARE(r.f.Link->CloseCount(), 0);
        }
        QVERIFY(r.form->isHidden());
    }

    // The link breaks after four commands: the help item (6) fails and nothing more is tried.
    void brokenLinkEndsTheRegistration() {
        Registration r;
        r.f.Link->BreakAfter(4);
        QCOMPARE(r.Run(), 5);
        QCOMPARE(r.form->State.StepCounter, int(gsHelpItem));
        QCOMPARE(r.f.Texts(),
                 std::vector<std::string>{r.form->Messages[smGroupNotCreated] + "(6)"});
        QCOMPARE(r.f.Link->Calls().size(), size_t(5));
        QVERIFY(!r.form->Timer()->isActive());
        QVERIFY(r.form->isHidden());
    }

    // The titles come from the message list when each command is built.
    void titlesFollowALanguageChange() {
        Registration r;
        r.form->TimerTimer();
        r.form->TimerTimer();
        const std::string germanDates = r.form->Messages[smDatesTitle];
        WhenModal([](QWidget* modal) {
            auto* dlg = qobject_cast<TSelCountryDlg*>(modal);
            QVERIFY(dlg);
            QComboBox* combo = dlg->CountryNrComboBox();
            const int index = combo->findText("44");
            combo->setCurrentIndex(index);
            emit combo->activated(index);
            dlg->findChild<QPushButton*>("OKBtn")->click();
        });
        r.form->SelectLanguage();
        QVERIFY(r.form->Messages[smDatesTitle] != germanDates);
        r.Run();
        QCOMPARE(r.f.Link->Commands().at(2), "[AddItem(/opt/Dadeviz/dadeviz.exe TERMINE.QLM," +
                                                 r.form->Messages[smDatesTitle] + ")]");
        QCOMPARE(r.f.Texts(), std::vector<std::string>{r.form->Messages[smSucceeded]});
    }

    // The timer drives the ticks by itself, one each interval (500 ms in the program, checked by
    // SetupFormTest; a short one here, so that the test need not wait seconds).
    void timerDrivesTheRegistration() {
        constexpr int kTick = 50;
        Registration r;
        r.form->AutoQuilmCeckBox()->setChecked(false);
        r.form->Timer()->setInterval(kTick);
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(r.form->isHidden(), 15000);
        // Eight ticks; Qt's coarse timers may each fire up to 5 % early.
        QVERIFY(clock.elapsed() >= 8 * kTick * 95 / 100 - 20);
        QCOMPARE(r.f.Link->Calls().size(), size_t(6));
        QCOMPARE(r.f.Texts(), std::vector<std::string>{r.form->Messages[smSucceeded]});
    }
};

QTEST_MAIN(SetupGroupTest)
#include "SetupGroupTest.moc"
