// The form layer: TForm, the application object, the screen cursor and the Qt boxes.
#include "Form.h"
#include "Application.h"
#include "BitBtn.h"
#include "FileDialogs.h"
#include "FileFilter.h"
#include "Hint.h"
#include "ModalDriver.h"
#include "QtDialogs.h"
#include "QtLanguage.h"
#include "QtText.h"
#include "Screen.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Runs act on the modal box the next call opens.
template <class Box> void onNextBox(const std::function<void(Box*)>& act) {
    // The zero timer fires only once an event loop runs. The call under test opens a modal box and
    // spins its own loop, so act runs inside that call, and onNextBox must be called before it.
    // The lambda copies act, because the caller's std::function is gone by then.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        // activeModalWidget() gives null with no modal window open, and the cast gives null for a
        // box of another class. QVERIFY then records a failure and returns from this lambda only,
        // so act is not run.
        QVERIFY(box);
        act(box);
    });
}

class TCountingForm : public TForm {
    Q_OBJECT
public:
    explicit TCountingForm(QWidget* owner, int tag = 0) : TForm(owner), Tag(tag) {}
    void AfterConstruction() override { ++Calls; }
    int Calls = 0;
    int Tag;
};

// Counts the tool-tip events that reach a widget.
class TipCounter : public QObject {
public:
    int Tips = 0;
    // Returning false passes the event on, so counting does not change what the widget does with
    // it. Filters installed on the application object run before this one, so a tip swallowed
    // there is not counted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ToolTip)
            ++Tips;
        return false;
    }
};

// Delivers a tool-tip event directly instead of waiting for the mouse to rest on the widget.
// sendEvent returns after the event is handled, so the event can live on the stack and counts can
// be checked on the next line.
void sendTip(QWidget* w) {
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), w->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(w, &tip);
}

// Simulates the pointer coming in at (1, 1). The three positions are the ones relative to the
// widget, the window and the screen; no real mouse is moved, so underMouse-like state is not what
// these tests rest on.
void sendEnter(QWidget* w) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(w, &enter);
}

void sendLeave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test but fills the rows for the test of the same name, which then runs once per row.
// cleanup() is also special and runs after each of these runs.
class FormsPlatformTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void captionIsCp1252();
    void modalResultClosesOnlyAModalForm();
    void closingAModalForm();
    void escapeClicksTheCancelButtonOnly();
    void enterClicksTheDefaultButtonWhileEnabled();
    void bitBtnKinds();
    void menuBarJoinsTheLayout();
    void ownedFormIsAWindowOfItsOwn();
    void afterConstructionRunsOnce();
    void applicationOwnsFormsInCreationOrder();
    void showHintSwitchesToolTips();
    void hintFollowsTheMouse();
    void menuItemHints();
    void helpGoesToTheHandler();
    void processMessagesRunsWaitingWork();
    void screenCursor();
    void filters_data();
    void filters();
    void saveDialogAsksTheBoxes();
    void qtMessageBoxes_data();
    void qtMessageBoxes();
    void qtInputBox();
    void qtInputBoxKeepsWhatIsTyped();
    void qtSaveFileDialog();
    void saveDialogRefusal_data();
    void saveDialogRefusal();
    void qtSaveDialogRefusesAndStaysOpen();
    void qtTextsFollowTheLanguage_data();
    void qtTextsFollowTheLanguage();
};

// Application() and Screen() are shared by all tests, so what a test changes there must be undone
// here. This runs even when a test returned early from a failed check. Several tests rely on it,
// such as those expecting an empty component list, no override cursor or an empty hint at their
// start.
void FormsPlatformTest::cleanup() {
    Application().DestroyComponents();
    Application().SetShowHint(true);
    // Handlers set by the tests capture local variables by reference, so they must be dropped
    // before another test can trigger them. The hint handler goes before SetHint below, so
    // clearing the text cannot call it.
    Application().SetOnHint({});
    Application().SetHint("");
    Application().SetHelpHandler({});
    Application().SetHelpFile(FilePath());
    Application().SetTitle("");
    Screen().SetCursor(crDefault);
}

void FormsPlatformTest::captionIsCp1252() {
    TForm form;
    // Caption bytes are CP1252: 0xFC is ü and 0xDF is ß. The literal is split after \xDF because
    // the following e is a hex digit and would otherwise be read as part of the escape.
    form.SetCaption("Gr\xFC\xDF"
                    "e & mehr");
    QCOMPARE(form.windowTitle(), QStringLiteral("Gr\u00FC\u00DFe & mehr"));
    // The way back: a title set through Qt is read as CP1252 bytes, where the euro sign is 0x80
    // and Ä is 0xC4.
    form.setWindowTitle(QStringLiteral("\u00C4rger \u20AC"));
    QCOMPARE(form.Caption(), std::string("\xC4rger \x80"));
}

void FormsPlatformTest::modalResultClosesOnlyAModalForm() {
    TForm form;
    form.show();
    form.SetModalResult(mrOk);
    QVERIFY(form.isVisible()); // not shown modally: nothing closes
    form.hide();

    bool stillShown = false;
    const int result = RunModal(form, [&] {
        // mrNone means no result yet, so setting it must not end the modal showing. The state is
        // stored here and checked after RunModal returns, when the form has already been closed by
        // mrYes.
        form.SetModalResult(mrNone);
        stillShown = form.IsModalShowing();
        form.SetModalResult(mrYes);
    });
    QVERIFY(stillShown);
    QCOMPARE(result, int(mrYes));
    QCOMPARE(form.ModalResult(), int(mrYes));
    QVERIFY(!form.isVisible());
    // Each showing starts without a result.
    QCOMPARE(RunModal(form, [&] { form.SetModalResult(mrNo); }), int(mrNo));
}

// Whichever way a modal form goes away without a result, by its own Close(), by Qt's close() or by
// being hidden, the modal call must end and report mrCancel. The same form is shown again each
// time, so an earlier showing must leave nothing behind.
void FormsPlatformTest::closingAModalForm() {
    TForm form;
    QCOMPARE(RunModal(form, [&] { form.Close(); }), int(mrCancel));
    QCOMPARE(RunModal(form, [&] { form.close(); }), int(mrCancel)); // the close box
    QCOMPARE(RunModal(form, [&] { form.hide(); }), int(mrCancel));
    // Shown without a modal loop, Close() has no result to report and simply hides the form.
    form.show();
    form.Close();
    QVERIFY(!form.isVisible());
}

void FormsPlatformTest::escapeClicksTheCancelButtonOnly() {
    TForm form;
    auto* edit = new QLabel(&form);
    Q_UNUSED(edit);
    // Without a cancel button Escape does nothing.
    bool shown = false;
    QCOMPARE(RunModal(form,
                      [&] {
                          QTest::keyClick(&form, Qt::Key_Escape);
                          // Read right after the key press, while the modal loop is still running;
                          // after RunModal returns it could no longer tell whether Escape had
                          // closed the form.
                          shown = form.IsModalShowing();
                      }),
             99);
    QVERIFY(shown);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &form);
    int clicks = 0;
    // The modal result is set only by the click handler, so a result of mrCancel proves that
    // Escape went through the button. The counter also shows that one key press gives one click.
    connect(cancel, &QPushButton::clicked, &form, [&] {
        ++clicks;
        form.SetModalResult(mrCancel);
    });
    form.SetCancelButton(cancel);
    QCOMPARE(RunModal(form, [&] { QTest::keyClick(&form, Qt::Key_Escape); }), int(mrCancel));
    QCOMPARE(clicks, 1);
    // A disabled cancel button is not clicked.
    cancel->setEnabled(false);
    // Escape has no other way to close the form, so with the button disabled the showing stays
    // open and the click count remains at 1.
    QCOMPARE(RunModal(form, [&] { QTest::keyClick(&form, Qt::Key_Escape); }), NeverClosed);
    QCOMPARE(clicks, 1);
}

void FormsPlatformTest::enterClicksTheDefaultButtonWhileEnabled() {
    TForm form;
    auto* ok = new TBitBtn(&form);
    ok->SetKind(bkOK);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(ok);
    // A disabled default button must swallow nothing and trigger nothing: Return leaves the form
    // open. Enabling the same button is the only change before the second showing, which then ends
    // with mrOk.
    ok->setEnabled(false);
    QCOMPARE(RunModal(form, [&] { QTest::keyClick(&form, Qt::Key_Return); }), NeverClosed);
    ok->setEnabled(true);
    QCOMPARE(RunModal(form, [&] { QTest::keyClick(&form, Qt::Key_Return); }), int(mrOk));
}

void FormsPlatformTest::bitBtnKinds() {
    TForm form;
    auto* ok = new TBitBtn(&form);
    auto* cancel = new TBitBtn(&form);
    // SetKind sets several things at once: bkOK gives the default-button role, mrOk and an icon,
    // bkCancel gives the cancel role and mrCancel. The checks below read each of them back.
    ok->SetKind(bkOK);
    cancel->SetKind(bkCancel);
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->ModalResult(), int(mrOk));
    QVERIFY(!ok->icon().isNull());
    QVERIFY(cancel->Cancel());
    QCOMPARE(cancel->ModalResult(), int(mrCancel));
    // No clicked handler is connected here, so the result reaches the form from the button's own
    // ModalResult.
    QCOMPARE(RunModal(form, [&] { ok->click(); }), int(mrOk));
    // SetCancelButton is not called either; the bkCancel kind alone is enough for Escape to find
    // the button.
    QCOMPARE(RunModal(form, [&] { QTest::keyClick(&form, Qt::Key_Escape); }), int(mrCancel));
    // With no modal result of its own the button leaves the form open.
    ok->SetModalResult(mrNone);
    QCOMPARE(RunModal(form, [&] { ok->click(); }), NeverClosed);
}

void FormsPlatformTest::menuBarJoinsTheLayout() {
    TForm form;
    auto* bar = new QMenuBar(&form);
    bar->addMenu(QStringLiteral("File"));
    // The form starts without a layout, so the one found after SetMenu was created by that call.
    // The bar is held as the layout's menu bar, which reserves room for it above the contents.
    QVERIFY(!form.layout());
    form.SetMenu(bar);
    QCOMPARE(form.Menu(), bar);
    QVERIFY(form.layout());
    QCOMPARE(form.layout()->menuBar(), bar);
}

void FormsPlatformTest::ownedFormIsAWindowOfItsOwn() {
    auto owner = std::make_unique<TForm>();
    // A QPointer turns null when its object is destroyed, which lets the last check see the
    // deletion without touching freed memory.
    QPointer<TCountingForm> owned = CreateForm<TCountingForm>(owner.get());
    QCOMPARE(owned->parent(), owner.get());
    QVERIFY(owned->isWindow());
    // Showing a parent shows its ordinary child widgets too, but not children that are windows.
    // The owned form therefore stays hidden until it is shown itself.
    owner->show();
    QVERIFY(!owned->isVisible());
    // Ownership is the QObject parent link: destroying the owner destroys the form, window or not.
    owner.reset();
    QVERIFY(owned.isNull());
}

// A virtual call from TForm's constructor would not reach TCountingForm's override, so a count of
// 1 means the hook ran after the whole object was built. The three ways to create a form are each
// checked, as running it twice would also be wrong.
void FormsPlatformTest::afterConstructionRunsOnce() {
    TForm owner;
    QCOMPARE(CreateForm<TCountingForm>(&owner, 7)->Calls, 1);
    auto made = MakeForm<TCountingForm>(3);
    QCOMPARE(made->Calls, 1);
    QCOMPARE(made->Tag, 3);
    // This form belongs to the application and is destroyed by cleanup(), whereas the first one
    // goes with the local owner.
    QCOMPARE(Application().CreateForm<TCountingForm>()->Calls, 1);
}

void FormsPlatformTest::applicationOwnsFormsInCreationOrder() {
    TApplication& app = Application();
    // Holds only because cleanup() has destroyed the components of earlier tests; the main form is
    // likewise gone with them.
    QVERIFY(app.Components().empty());
    QVERIFY(!app.MainForm());
    auto* first = app.CreateForm<TCountingForm>(1);
    auto* second = app.CreateForm<TCountingForm>(2);
    // The application can own any QObject, not just forms. A plain one keeps its place in the
    // creation order between the second and third form.
    auto* plain = new QObject;
    app.InsertComponent(plain);
    app.InsertComponent(plain); // once only
    auto* third = app.CreateForm<TCountingForm>(3);
    QCOMPARE(app.Components(), (std::vector<QObject*>{first, second, plain, third}));
    // The first form created is the main form. It has no QObject parent, since the application
    // keeps its forms in its own list and destroys them through that.
    QCOMPARE(app.MainForm(), first);
    QVERIFY(!first->parent());

    delete second; // a form destroyed elsewhere leaves the list
    QCOMPARE(app.Components(), (std::vector<QObject*>{first, plain, third}));

    first->setObjectName(QStringLiteral("first"));
    plain->setObjectName(QStringLiteral("plain"));
    third->setObjectName(QStringLiteral("third"));
    QStringList destroyed;
    // The destroyed signal comes at the start of QObject's destructor, when the object name can
    // still be read. The names are set beforehand for this reason: the TCountingForm part is
    // already gone by then, so Tag must not be used.
    for (QObject* o : app.Components())
        connect(o, &QObject::destroyed,
                [&destroyed](QObject* gone) { destroyed << gone->objectName(); });
    QPointer<TCountingForm> firstAlive = first;
    // Destroying backwards lets later components still rely on earlier ones while they go. With
    // first, plain and third left, the expected order is third, plain, first, and the list must
    // end up empty.
    app.DestroyComponents();
    QVERIFY(firstAlive.isNull());
    QCOMPARE(destroyed, (QStringList{"third", "plain", "first"})); // the last created first
    QVERIFY(app.Components().empty());
}

void FormsPlatformTest::showHintSwitchesToolTips() {
    TForm form;
    auto* button = new QPushButton(&form);
    SetHint(button, "a hint");
    // The filter sits on the button itself, so it counts only tips that were let through to the
    // widget. The count goes 0, 1, 1, 2 over the four tips sent below.
    TipCounter counter;
    button->installEventFilter(&counter);
    form.show();

    sendTip(button);
    QCOMPARE(counter.Tips, 0); // forms show no tips unless they say so
    form.SetShowHint(true);
    sendTip(button);
    QCOMPARE(counter.Tips, 1);
    Application().SetShowHint(false); // the application's switch covers every window
    sendTip(button);
    QCOMPARE(counter.Tips, 1);
    Application().SetShowHint(true);
    // The form's own setting survived while the application's switch was off, so turning that
    // switch on again is enough to bring the tips back.
    sendTip(button);
    QCOMPARE(counter.Tips, 2);

    QWidget plain; // a window that is no form follows the application's switch only
    TipCounter plainCounter;
    plain.installEventFilter(&plainCounter);
    sendTip(&plain);
    QCOMPARE(plainCounter.Tips, 1);
}

// Entering and leaving widgets is turned into changes of the application's hint, and the handler
// notes each one. The order of events matters, because a leave falls back to the hint of the
// parent that the pointer returns to.
void FormsPlatformTest::hintFollowsTheMouse() {
    TForm form;
    auto* panel = new QWidget(&form);
    auto* inner = new QLabel(panel);
    auto* other = new QPushButton(&form);
    SetHint(panel, "panel hint");
    // 0xC4 is Ä in CP1252, so this also checks that the hint text is converted and not taken as
    // Latin text without accents or as UTF-8.
    SetHint(other, "\xC4nderung");
    QStringList seen;
    // The sender passed to the handler is the application object, not the widget under the mouse;
    // the text has to be fetched from Hint(). The lambda captures seen by reference, which is why
    // cleanup() must remove it.
    Application().SetOnHint([&seen](QObject* sender) {
        QCOMPARE(sender, static_cast<QObject*>(&Application()));
        seen << QStr(Application().Hint());
    });
    form.show();

    sendEnter(other);
    sendLeave(other); // back on the form, which has no hint
    sendEnter(inner); // no hint of its own: its parent's
    sendLeave(inner); // back on the panel: unchanged
    sendLeave(panel);
    sendEnter(other);
    // Here the pointer leaves the window altogether, with no leave sent to the button first, and
    // the hint must still be cleared. The seven events give six entries: leaving inner keeps
    // "panel hint", as the panel holds the same text.
    sendLeave(&form);
    // Only changes reach the handler.
    QCOMPARE(seen, (QStringList{"\u00C4nderung", "", "panel hint", "", "\u00C4nderung", ""}));
    QCOMPARE(Application().Hint(), std::string());
}

void FormsPlatformTest::menuItemHints() {
    TForm form;
    auto* bar = new QMenuBar(&form);
    QMenu* menu = bar->addMenu(QStringLiteral("File"));
    QAction* item = menu->addAction(QStringLiteral("Open"));
    SetHint(item, "opens a file");
    QCOMPARE(GetHint(item), std::string("opens a file"));
    // A sub-menu's hint may be held by the menu itself.
    menu->setStatusTip(QStringLiteral("file commands"));
    // The status tip was set on the menu, not on its action, so GetHint has to look through the
    // action to the menu it opens.
    QCOMPARE(GetHint(menu->menuAction()), std::string("file commands"));
    // Writing goes the same way: setting the hint on the action of a sub-menu changes the menu's
    // own status tip, so both places agree.
    SetHint(menu->menuAction(), "all about files");
    QCOMPARE(menu->statusTip(), QStringLiteral("all about files"));

    // Qt sends a status-tip event when a menu item is highlighted, and an empty one when none is.
    // Sending them by hand checks the way from the menu to Application().Hint() without opening
    // it.
    QStatusTipEvent tip(QStringLiteral("opens a file"));
    QApplication::sendEvent(menu, &tip);
    QCOMPARE(Application().Hint(), std::string("opens a file"));
    // The extra parentheses are needed: without them the line would declare a function named none
    // instead of creating an event.
    QStatusTipEvent none((QString()));
    QApplication::sendEvent(menu, &none);
    QCOMPARE(Application().Hint(), std::string());
}

void FormsPlatformTest::helpGoesToTheHandler() {
    TApplication& app = Application();
    app.SetHelpFile(FilePath("/p/HELP049.HLP"));
    // With no handler set, a help request reports failure even though a help file is known.
    QVERIFY(!app.HelpCommand(HELP_CONTENTS, 0));
    std::vector<THelpRequest> requests;
    // The handler's return value becomes the result of HelpCommand. Refusing HELP_QUIT shows this,
    // and the refused request is still recorded, which gives three requests in total.
    app.SetHelpHandler([&requests](const THelpRequest& r) {
        requests.push_back(r);
        return r.Command != HELP_QUIT;
    });
    QVERIFY(app.HelpCommand(HELP_CONTENTS, 0));
    QVERIFY(!app.HelpCommand(HELP_QUIT, 5));
    QVERIFY(app.HelpJump("Vornaxel"));
    QCOMPARE(requests.size(), size_t(3));
    // The calls do not pass a file; the application fills in the one set by SetHelpFile.
    QCOMPARE(requests[0].HelpFile.Bytes(), std::string("/p/HELP049.HLP"));
    QCOMPARE(requests[0].Command, HELP_CONTENTS);
    // The literal is a long because QCOMPARE wants both sides to have the same type. The value is
    // the second argument of HelpCommand passed on unchanged.
    QCOMPARE(requests[1].Data, 5L);
    // HelpJump arrives at the same handler as a HELP_COMMAND request with the keyword in Topic.
    QCOMPARE(requests[2].Command, HELP_COMMAND);
    QCOMPARE(requests[2].Topic, std::string("Vornaxel"));
}

void FormsPlatformTest::processMessagesRunsWaitingWork() {
    bool ran = false;
    // A zero timer only waits in the queue, so ran stays false until events are processed.
    // ProcessMessages must run what is waiting and then return.
    QTimer::singleShot(0, [&ran] { ran = true; });
    QVERIFY(!ran);
    Application().ProcessMessages();
    QVERIFY(ran);
}

void FormsPlatformTest::screenCursor() {
    QVERIFY(!QGuiApplication::overrideCursor());
    Screen().SetCursor(crHourGlass);
    QCOMPARE(Screen().Cursor(), crHourGlass);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack, and each one pushed needs its own restore. If setting
    // the same or another cursor pushed a second layer, crDefault would uncover the older one and
    // the last check below would fail.
    Screen().SetCursor(crHourGlass); // no second layer to undo
    Screen().SetCursor(crCross);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    Screen().SetCursor(crDefault);
    QCOMPARE(Screen().Cursor(), crDefault);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void FormsPlatformTest::filters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    // Filters come as label and mask pairs separated by bars, and each pair becomes one Qt name
    // filter of the form "label (mask)".
    QTest::newRow("one") << "DIF-Format|*.dif" << QStringList{"DIF-Format (*.dif)"};
    QTest::newRow("export") << "DIF-Format|*.dif|iCalendar|*.ics"
                            << QStringList{"DIF-Format (*.dif)", "iCalendar (*.ics)"};
    QTest::newRow("two") << "DBASE-Datei|*.dbf|Paradox-Datei|*.db"
                         << QStringList{"DBASE-Datei (*.dbf)", "Paradox-Datei (*.db)"};
    // Several masks for one label are separated by semicolons. Qt wants them separated by spaces,
    // so the semicolon and the blank after it become a single space.
    QTest::newRow("masks") << "Tables|*.dbf; *.db" << QStringList{"Tables (*.dbf *.db)"};
    // A label without a mask matches all files, while an empty filter in the next row gives an
    // empty list and not one blank entry.
    QTest::newRow("no mask") << "Everything" << QStringList{"Everything (*)"};
    QTest::newRow("empty") << "" << QStringList{};
}

void FormsPlatformTest::filters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, nameFilters);
    QCOMPARE(QtNameFilters(AnsiStr(filter)), nameFilters);
}

void FormsPlatformTest::saveDialogAsksTheBoxes() {
    // Stands in for the real boxes: SaveNext lines up the answer for the next dialog, and
    // SaveRequests keeps what the dialog asked for, so no window opens.
    ScriptedDialogs boxes;
    TForm owner;
    auto* dialog = new TSaveDialog(&owner);
    TOpenDialog* asOpen = dialog; // a save dialog is an open dialog
    asOpen->SetTitle("Speichern");
    dialog->SetFilter("DIF-Format|*.dif");
    dialog->SetInitialDir(FilePath("/tmp"));
    dialog->SetFileName(FilePath("x"));
    // An empty optional plays a user who cancels. Execute then returns false and the file name
    // stays "x", so a cancelled dialog does not overwrite the earlier choice.
    boxes.SaveNext(std::nullopt);
    QVERIFY(!asOpen->Execute());
    QCOMPARE(dialog->FileName().Bytes(), std::string("x"));
    boxes.SaveNext(std::string("/tmp/out"));
    // Called through the open-dialog pointer, yet it must ask the save box; the two recorded
    // requests below show that it does.
    QVERIFY(asOpen->Execute());
    QCOMPARE(dialog->FileName().Bytes(), std::string("/tmp/out"));
    QCOMPARE(boxes.SaveRequests().size(), size_t(2));
    const TSaveDialogRequest& r = boxes.SaveRequests()[0];
    QCOMPARE(r.Title, std::string("Speichern"));
    QCOMPARE(r.Filter, std::string("DIF-Format|*.dif"));
    QCOMPARE(r.InitialDir.Bytes(), std::string("/tmp"));
    QCOMPARE(r.FileName.Bytes(), std::string("x"));
    // The chosen file type is kept and shown first the next time.
    QCOMPARE(dialog->FilterIndex(), 1);
    QCOMPARE(r.FilterIndex, 1);
    dialog->SetFilter("DIF-Format|*.dif|iCalendar|*.ics");
    // The second argument is the type the user picks, counted from 1, so 2 means iCalendar.
    boxes.SaveNext("/tmp/cal", 2);
    QVERIFY(dialog->Execute());
    QCOMPARE(dialog->FilterIndex(), 2);
    // No type is given with this answer, so the dialog must offer type 2 from the previous run in
    // its request and still hold it afterwards.
    boxes.SaveNext(std::string("/tmp/again"));
    QVERIFY(dialog->Execute());
    QCOMPARE(boxes.SaveRequests().back().FilterIndex, 2);
    QCOMPARE(dialog->FilterIndex(), 2);
}

// Each row gives the message type and button mask going in, the Qt icon the box must show, the
// button to press and the modal result expected for it.
void FormsPlatformTest::qtMessageBoxes_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("result");
    QTest::newRow("error") << int(mtError) << unsigned(mbOK) << int(QMessageBox::Critical)
                           << int(QMessageBox::Ok) << int(mrOk);
    QTest::newRow("information") << int(mtInformation) << unsigned(mbOK)
                                 << int(QMessageBox::Information) << int(QMessageBox::Ok)
                                 << int(mrOk);
    QTest::newRow("confirmation ok")
        << int(mtConfirmation) << unsigned(mbOK | mbCancel) << int(QMessageBox::Question)
        << int(QMessageBox::Ok) << int(mrOk);
    // The same box as in the row above with the other button pressed, so the result has to follow
    // the press and not the message type.
    QTest::newRow("confirmation cancel")
        << int(mtConfirmation) << unsigned(mbOK | mbCancel) << int(QMessageBox::Question)
        << int(QMessageBox::Cancel) << int(mrCancel);
    QTest::newRow("warning no") << int(mtWarning) << unsigned(mbYes | mbNo)
                                << int(QMessageBox::Warning) << int(QMessageBox::No) << int(mrNo);
}

void FormsPlatformTest::qtMessageBoxes() {
    QFETCH(int, type);
    QFETCH(unsigned, buttons);
    QFETCH(int, icon);
    QFETCH(int, press);
    QFETCH(int, result);
    QtDialogs qt;
    QMessageBox::StandardButtons shown;
    // No QMessageBox icon has the value -1, so the icon check fails if the box was not seen.
    int shownIcon = -1;
    QString text;
    onNextBox<QMessageBox>([&](QMessageBox* box) {
        shown = box->standardButtons();
        shownIcon = box->icon();
        text = box->text();
        // Clicking closes the box and lets MessageDlg return. The details are copied into locals
        // first, since the box may not outlive the call.
        box->button(static_cast<QMessageBox::StandardButton>(press))->click();
    });
    // The literal is split because the b after \xFC is a hex digit and would be taken into the
    // escape.
    QCOMPARE(qt.MessageDlg("Datei \xFC"
                           "berschreiben?",
                           static_cast<TMsgDlgType>(type), buttons, 0),
             result);
    QCOMPARE(shownIcon, icon);
    QCOMPARE(text, QStringLiteral("Datei \u00FCberschreiben?"));
    // The expected set is built up from the mask and compared as a whole, so a box with an extra
    // button fails as well as one with a button too few.
    QMessageBox::StandardButtons wanted;
    if (buttons & mbOK)
        wanted |= QMessageBox::Ok;
    if (buttons & mbCancel)
        wanted |= QMessageBox::Cancel;
    if (buttons & mbYes)
        wanted |= QMessageBox::Yes;
    if (buttons & mbNo)
        wanted |= QMessageBox::No;
    QCOMPARE(shown, wanted);
}

void FormsPlatformTest::qtInputBox() {
    QtDialogs qt;
    QString caption, prompt, proposed;
    onNextBox<QInputDialog>([&](QInputDialog* box) {
        caption = box->windowTitle();
        prompt = box->labelText();
        proposed = box->textValue();
        box->setTextValue(QStringLiteral("gr\u00FCn"));
        box->accept();
    });
    // The text typed comes back as CP1252, where ü is the single byte 0xFC.
    QCOMPARE(qt.InputBox("Suche", "Text:", "alt"), std::string("gr\xFCn"));
    QCOMPARE(caption, QStringLiteral("Suche"));
    QCOMPARE(prompt, QStringLiteral("Text:"));
    QCOMPARE(proposed, QStringLiteral("alt"));
    onNextBox<QInputDialog>([](QInputDialog* box) {
        // Text is changed before the box is dismissed, to show that a cancelled input gives back
        // the proposed "alt" and drops "neu".
        box->setTextValue(QStringLiteral("neu"));
        box->reject();
    });
    QCOMPARE(qt.InputBox("Suche", "Text:", "alt"), std::string("alt"));
}

void FormsPlatformTest::qtInputBoxKeepsWhatIsTyped() {
    QtDialogs qt;
    QString proposed;
    onNextBox<QInputDialog>([&](QInputDialog* box) {
        proposed = box->textValue();
        // The letters U+0142 and U+4E2D have no CP1252 byte, so the plain InputBox could not
        // return them. In UTF-8 they are C5 82 and E4 B8 AD, and ü is C3 BC; the real question
        // mark at the end must come through too.
        box->setTextValue(QStringLiteral("\u0142\u4E2D\u00FC?"));
        box->accept();
    });
    QCOMPARE(qt.InputBoxUtf8("Suche", "Text:", "\xC5\x82"),
             std::string("\xC5\x82\xE4\xB8\xAD\xC3\xBC?"));
    QCOMPARE(proposed, QStringLiteral("\u0142"));
    onNextBox<QInputDialog>([](QInputDialog* box) {
        box->setTextValue(QStringLiteral("neu"));
        box->reject();
    });
    // On cancel the proposed text comes back byte for byte, still as UTF-8.
    QCOMPARE(qt.InputBoxUtf8("Suche", "Text:", "\xC5\x82"), std::string("\xC5\x82"));
}

void FormsPlatformTest::qtSaveFileDialog() {
    QtDialogs qt;
    QTemporaryDir dir;
    QStringList filters;
    QString title;
    // Starts as true so that the later check passes only if the box was reached and had overwrite
    // confirmation switched off.
    bool confirms = true;
    onNextBox<QFileDialog>([&](QFileDialog* box) {
        filters = box->nameFilters();
        title = box->windowTitle();
        confirms = !box->testOption(QFileDialog::DontConfirmOverwrite);
        box->selectFile(dir.filePath(QStringLiteral("export")));
        // accept is protected in QFileDialog, but as a slot it can be called by name through the
        // meta-object.
        QMetaObject::invokeMethod(box, "accept");
    });
    FilePath chosen;
    QVERIFY(
        qt.SaveFileDialog({"Ziel", "DIF-Format|*.dif", PathOfQt(dir.path()), FilePath()}, chosen));
    QCOMPARE(QPath(chosen), dir.filePath(QStringLiteral("export"))); // no extension added
    QCOMPARE(filters, QStringList{"DIF-Format (*.dif)"});
    QCOMPARE(title, QStringLiteral("Ziel"));
    QVERIFY(!confirms);
    onNextBox<QFileDialog>([](QFileDialog* box) { box->reject(); });
    // A known value shows that a cancelled dialog leaves the output argument alone instead of
    // clearing it.
    chosen = FilePath("unchanged");
    QVERIFY(!qt.SaveFileDialog({"Ziel", "", FilePath(), FilePath()}, chosen));
    QCOMPARE(chosen.Bytes(), std::string("unchanged"));
    // The type the user picks comes back, counted from 1; the requested one is shown first.
    QString shownFirst;
    onNextBox<QFileDialog>([&](QFileDialog* box) {
        shownFirst = box->selectedNameFilter();
        box->selectNameFilter(QStringLiteral("iCalendar (*.ics)"));
        box->selectFile(dir.filePath(QStringLiteral("kalender")));
        QMetaObject::invokeMethod(box, "accept");
    });
    int filterIndex = 0;
    // The last value asks for the first type to be shown, here DIF. The box then picks iCalendar,
    // the second entry, so filterIndex must come back as 2 and not as the requested 1.
    TSaveDialogRequest request{"Ziel", "DIF-Format|*.dif|iCalendar|*.ics", PathOfQt(dir.path()),
                               FilePath(), 1};
    QVERIFY(qt.SaveFileDialogOfType(request, chosen, filterIndex));
    QCOMPARE(shownFirst, QStringLiteral("DIF-Format (*.dif)"));
    QCOMPARE(filterIndex, 2);
    QCOMPARE(QPath(chosen), dir.filePath(QStringLiteral("kalender")));
}

// What the save dialog refuses: the options decide; a read-only file by its mode bits, so that
// the rows hold for root, whom the system lets write anyway.
void FormsPlatformTest::saveDialogRefusal_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pathMustExist");
    QTest::addColumn<bool>("noReadOnly");
    QTest::addColumn<QString>("refusal"); // the first line of the reason, or empty
    const QString missing = QStringLiteral("This folder does not exist:");
    const QString readOnly = QStringLiteral("This file is read-only:");
    QTest::newRow("new file") << "neu.dif" << true << true << "";
    QTest::newRow("writable file") << "da.dif" << true << true << "";
    QTest::newRow("missing folder") << "fehlt/neu.dif" << true << true << missing;
    QTest::newRow("missing folder allowed") << "fehlt/neu.dif" << false << true << "";
    // da.dif exists but is an ordinary file, so it must be refused as a folder; a test for mere
    // existence would let this name pass.
    QTest::newRow("file as folder") << "da.dif/neu.dif" << true << true << missing;
    QTest::newRow("read-only file") << "nurlesen.dif" << true << true << readOnly;
    // The same read-only file as in the row above: only the option decides whether it is refused.
    QTest::newRow("read-only allowed") << "nurlesen.dif" << true << false << "";
}

void FormsPlatformTest::saveDialogRefusal() {
    QFETCH(QString, name);
    QFETCH(bool, pathMustExist);
    QFETCH(bool, noReadOnly);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    // Only these two files are created, empty, in a fresh folder. neu.dif and the folder fehlt are
    // left missing on purpose, as the rows depend on it.
    for (const char* file : {"da.dif", "nurlesen.dif"}) {
        QFile f(dir.filePath(QString::fromLatin1(file)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(dir.filePath(QStringLiteral("nurlesen.dif")),
                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    TSaveDialogRequest request{"", "", FilePath(), FilePath(), 1, pathMustExist, noReadOnly};
    const FilePath chosen = PathOfQt(dir.filePath(name));
    const QString reason = QStr(SaveDialogRefusal(request, chosen));
    // The reason has a heading on its first line and the path after it. Section 0 takes just the
    // heading, and for an empty reason it is empty as well, which matches the rows that expect no
    // refusal.
    QCOMPARE(reason.section(QLatin1Char('\n'), 0, 0), refusal);
    // The reason names the folder or file.
    if (!refusal.isEmpty())
        QVERIFY(reason.contains(dir.path()));
}

// The dialog in the program's language; a refused name leaves it open with the reason in a box
// over it, and the next good name closes it.
void FormsPlatformTest::qtSaveDialogRefusesAndStaysOpen() {
    QtDialogs qt;
    QTemporaryDir dir;
    {
        // The inner block closes the file before its permissions are changed to read-only.
        QFile f(dir.filePath(QStringLiteral("alt.dif")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(dir.filePath(QStringLiteral("alt.dif")), QFile::ReadOwner);
    SetPlatformTexts([](const std::string& key) -> std::string {
        if (key == "~LOOK_IN")
            return "Suchen in:";
        if (key == "~FILE_NAME")
            return "Dateiname:";
        if (key == "~SAVE_DIALOG_BUTTON")
            return "&Speichern";
        if (key == "~SAVE_DIALOG_TITLE")
            return "Speichern unter";
        if (key == "~CANCEL")
            return "&Abbrechen";
        if (key == "~FOLDER_DOES_NOT_EXIST")
            return "Diesen Ordner gibt es nicht:";
        // Giving back the key itself stands for a text that is not translated. The read-only
        // message has no entry above, so its English wording is expected further down.
        return key;
    });
    QString title, lookIn, fileName, accept, cancel;
    QStringList refusals;
    bool openAfterRefusals = false;
    onNextBox<QFileDialog>([&](QFileDialog* box) {
        title = box->windowTitle();
        lookIn = box->labelText(QFileDialog::LookIn);
        fileName = box->labelText(QFileDialog::FileName);
        accept = box->labelText(QFileDialog::Accept);
        // The button itself, as shown (Qt puts its own caption there when the dialog shows).
        if (auto* buttons = box->findChild<QDialogButtonBox*>())
            cancel = buttons->button(QDialogButtonBox::Cancel)->text();
        // Tries one bad name and returns after the message about it is gone. The answer to the
        // message box is queued first, because accept opens that box and waits in it.
        auto refuse = [&](const QString& name) {
            onNextBox<QMessageBox>([&](QMessageBox* message) {
                refusals << message->text();
                message->button(QMessageBox::Ok)->click();
            });
            box->selectFile(dir.filePath(name));
            // A direct call runs accept to its end on this line, including the message box. The
            // state of the dialog can then be read right after it.
            QMetaObject::invokeMethod(box, "accept", Qt::DirectConnection);
        };
        refuse(QStringLiteral("fehlt/export.dif"));
        refuse(QStringLiteral("alt.dif"));
        // After two refusals the dialog must still be on screen and must not have been accepted.
        openAfterRefusals = box->isVisible() && box->result() != QDialog::Accepted;
        box->selectFile(dir.filePath(QStringLiteral("neu.dif")));
        QMetaObject::invokeMethod(box, "accept", Qt::DirectConnection);
    });
    FilePath chosen;
    int filterIndex = 0;
    // The empty title makes the dialog take its title from the platform texts, and the two true
    // values switch on both refusals: missing folder and read-only file.
    const TSaveDialogRequest request{
        "", "DIF-Format|*.dif", PathOfQt(dir.path()), FilePath(), 1, true, true};
    const bool saved = qt.SaveFileDialogOfType(request, chosen, filterIndex);
    // Put back before the first check, because a failing check returns at once and cleanup() does
    // not reset these texts. Moving it down could leave German texts for later tests.
    SetPlatformTexts(nullptr);
    QVERIFY(saved);
    QCOMPARE(title, QStringLiteral("Speichern unter"));
    QCOMPARE(lookIn, QStringLiteral("Suchen in:"));
    QCOMPARE(fileName, QStringLiteral("Dateiname:"));
    QCOMPARE(accept, QStringLiteral("&Speichern"));
    QCOMPARE(cancel, QStringLiteral("&Abbrechen"));
    // Must come before the two lines below: a wrong count ends the test here instead of indexing
    // past the list.
    QCOMPARE(refusals.size(), 2);
    // For a missing folder the message names the folder, not the whole file path, on the line
    // after the translated heading.
    QCOMPARE(refusals[0], QStringLiteral("Diesen Ordner gibt es nicht:\n") + dir.filePath("fehlt"));
    QVERIFY(refusals[1].startsWith(QStringLiteral("This file is read-only:\n")));
    QVERIFY(openAfterRefusals);
    QCOMPARE(QPath(chosen), dir.filePath(QStringLiteral("neu.dif")));
}

void FormsPlatformTest::qtTextsFollowTheLanguage_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("size");
    // The literal is split so that the e after \x9F is not read as a hex digit; the bytes are
    // UTF-8 for ö and ß.
    QTest::newRow("German") << "049" << true
                            << QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                                 "e");
    QTest::newRow("French") << "033" << true << "Taille";
    // English is the language of Qt's source texts, so nothing is installed: the call returns
    // false and "Size" appears untranslated. An unknown number in the next row ends the same way.
    QTest::newRow("English") << "044" << false << "Size";
    QTest::newRow("unknown number") << "999" << false << "Size";
}

// Qt's own texts (here the file dialog's "Size" column) in the program's language; a later
// language replaces the earlier one.
void FormsPlatformTest::qtTextsFollowTheLanguage() {
    QFETCH(QString, number);
    QFETCH(bool, installed);
    QFETCH(QString, size);
    // The German file stands for the whole set of translations; without it the rows could not
    // hold, so the test is skipped instead of failing.
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                           QStringLiteral("/qtbase_de.qm")))
        QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
    // German is set before each row, so the row's language has to replace it. For "044" and "999"
    // this means a call that returns false must still remove the German texts.
    QVERIFY(SetQtLanguage("049"));
    QCOMPARE(SetQtLanguage(number.toStdString()), installed);
    QCOMPARE(QCoreApplication::translate("QFileSystemModel", "Size"), size);
    // Takes the row's language out again, as the translation is shared by the whole application
    // and cleanup() does not touch it.
    SetQtLanguage("044");
    QCOMPARE(QCoreApplication::translate("QFileSystemModel", "Size"), QStringLiteral("Size"));
}

QTEST_MAIN(FormsPlatformTest)
#include "FormsPlatformTest.moc"
