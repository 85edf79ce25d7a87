// The installer's window: construction, settings, default source and target, hints, the info
// box, the source switch, Cancel, the language files and a change of language.
#include "DirectoryListBox.h"
#include "DriveComboBox.h"
#include "LSelCos.h"
#include "LTrans.h"
#include "ModalDriver.h"
#include "Panel.h"
#include "SetupFixture.h"
#include "Setupgl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

namespace {

// The sixteen keys of the original list keep their entries; the installer's own follow.
const char* const kFixedKeys[] = {"~INI_FILE_ERROR",
                                  "~SOME_FILES_DONT_EXIST_IN_TARGET",
                                  "~NEW_DIRECTORY_MISSING",
                                  "~START_COPY_FUNKTION_TO_DIRECTORY",
                                  "~CREATED",
                                  "~CANNOT_BE_CREATED",
                                  "~ALREADY_EXITS",
                                  "~NOW_A_GROUP_IS_CREATED",
                                  "~SETUP_SUCCESSFULLY_FINISHED",
                                  "~GROUP_COULD_NOT_BE_CREATED",
                                  "~COPY_ERROR",
                                  "~SOME_FILES_DONT_EXIST_IN_SOURCE",
                                  "~INSERT_DISK_NR",
                                  "~DATE_FILE_WAS_NOT_WRITTEN_OVER",
                                  "~DATES",
                                  "~QUILM",
                                  "~ERROR_STANDARD_PROGRAM_DIRECTORY_NOT_FOUND"};

// Every key of the window's message list, by entry: the base's, then the installer's table.
const std::vector<std::string> kKeys = [] {
    // Entry 0 is added by hand because SetupMessageKeys holds only what follows it. An index into
    // kKeys is meant to be the same index in the window's Messages, and the tests below compare
    // the two lists by position.
    std::vector<std::string> keys{"~INI_FILE_ERROR"};
    for (const auto& entry : SetupMessageKeys)
        keys.push_back(entry.Key);
    return keys;
}();

// The value of a key in a stored language file.
std::string valueIn(const std::string& languageFile, const std::string& key) {
    // The file is kept as raw bytes here. Each line is scrambled on its own, so the text is split
    // at the line ends first and descrambled line by line afterwards.
    std::string stored = ReadFileBytes(languageFile);
    std::size_t start = 0;
    while (start < stored.size()) {
        std::size_t end = stored.find("\r\n", start);
        // A last line without a line end still counts; it runs to the end of the file.
        if (end == std::string::npos)
            end = stored.size();
        const std::string line = DescrambleLine(stored.substr(start, end - start));
        // The first line with the key wins; later duplicates are not looked at.
        if (KeyOfLine(line) == key)
            return ValueOfLine(line);
        // Skips the two bytes of the line end. After an unterminated last line this puts start
        // past the size, which ends the loop.
        start = end + 2;
    }
    // A missing key gives a marker, not an empty string, so it can be told from a key whose text
    // is empty. languageFilesTranslateEveryKey searches for this marker.
    return "(missing " + key + ")";
}

// Picks that number in the installer's country dialog and presses OK.
void chooseCountry(const std::string& number) {
    // Must be called before the command that opens the dialog, since that command does not return
    // until the dialog closes. The number is captured by value because the handler runs after this
    // function has returned, when the caller's temporary string is gone.
    WhenModal([number](QWidget* modal) {
        auto* dlg = qobject_cast<TSelCountryDlg*>(modal);
        QVERIFY(dlg && dlg->CountryNrComboBox());
        QComboBox* combo = dlg->CountryNrComboBox();
        const int index = combo->findText(QStr(number));
        // findText gives -1 for a number that is not in the list, which would otherwise clear the
        // selection.
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        // Setting the index in code does not send activated, which Qt keeps for a choice by the
        // user, so it is sent by hand.
        emit combo->activated(index);
        dlg->findChild<QPushButton*>("OKBtn")->click();
    });
}

// Reads the Active group even for a disabled control, so the colours before and after a click on
// the source switch are compared in the same group.
QColor baseColour(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::Base);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one named before it. Each test builds its own SetupFixture, prepares files, folders or global
// settings, and only then calls Create, because construction already reads them. Message boxes are
// recorded in f.Watch.Boxes, so an empty list means that no box came up.
class SetupFormTest : public QObject {
    Q_OBJECT
private slots:
    void constructionBuildsTheWindowInOrder() {
        SetupFixture f;
        TSetupForm* form = f.Create();
        QCOMPARE(SetupForm.data(), form);
        QVERIFY(SetupInfoForm);
        // The keys follow entry 0 and were translated with it.
        QCOMPARE(form->Messages.Count(), int(std::size(kKeys)));
        // Pins the places of the first 17 entries, 0 to 16, because messages are also addressed by
        // number. Entry 14, for example, must stay "~DATES"; SetupInstallTest replaces the title
        // of the appointments item there.
        for (int i = 0; i < int(std::size(kFixedKeys)); ++i)
            QCOMPARE(kKeys[i], std::string(kFixedKeys[i]));
        const TestPath german = f.Lang.LanguageFile("049");
        // The expected texts come from the language file itself, so rewording a translation does
        // not break the test, while a shifted or untranslated entry does.
        for (int i = 0; i < int(std::size(kKeys)); ++i)
            QCOMPARE(form->Messages[i], valueIn(german, kKeys[i]));
        QCOMPARE(form->Caption(), std::string("Setup Dadeviz"));
        QCOMPARE(AnsiStr(form->NewDirEd()->text()), ProgName);
        QCOMPARE(AnsiStr(form->StartBtn()->text()), valueIn(german, "~START"));
        QCOMPARE(AnsiStr(form->StartBtn()->toolTip()), valueIn(german, "~STARTS_SETUP"));
        // Initial states.
        QVERIFY(form->CopyCheckBox()->isChecked());
        QVERIFY(form->NewDirCheckBox()->isChecked());
        QVERIFY(form->AutoQuilmCeckBox()->isChecked());
        QVERIFY(!form->ChangeSourceCheckBox()->isChecked());
        QVERIFY(!form->SourceDrive()->isEnabled());
        QVERIFY(!form->SourceDirectory()->isEnabled());
        QVERIFY(form->TargetDirectory()->isEnabled());
        // isHidden, not !isVisible: the window has not been shown yet, so none of its children is
        // visible. Only isHidden tells that the gauge was hidden on purpose.
        QVERIFY(form->Gauge()->isHidden());
        QCOMPARE(form->Gauge()->Progress(), 0);
        QVERIFY(form->FileNameEd()->isReadOnly());
        QVERIFY(form->FileNameEd()->text().isEmpty());
        QVERIFY(!form->Timer()->isActive());
        // In milliseconds, so a running timer ticks twice a second.
        QCOMPARE(form->Timer()->interval(), 500);
        QVERIFY(form->StartBtn()->isDefault());
        QVERIFY(form->Menu() && form->Menu()->objectName() == "MainMenu");
        // Default source: the program's folder; default target: the folder for programs.
        QCOMPARE(form->SourceDirectory()->Directory(), f.Lang.Dir.Path());
        QCOMPARE(form->TargetDirectory()->Directory(), StandardProgramDirs.Others);
        // Each drive box must steer the list on its own side; crossed links would let a change of
        // the source drive move the target.
        QCOMPARE(form->TargetDrive()->DirList(), form->TargetDirectory());
        QCOMPARE(form->SourceDrive()->DirList(), form->SourceDirectory());
        QVERIFY(f.Watch.Boxes.empty());
        QCOMPARE(form->State.NumberOfDisks, 1);
        // The window is built: nothing is written.
        QVERIFY(!FileExists(ChangeFileExt(f.Lang.Program, ".049.bak")));
        QVERIFY(!f.Link->IsOpen());
    }

    // The box column follows NUMBEROFDISKS alone: it must be a whole number in [DEFAULT],
    // otherwise the error box appears and the count is 0. Missing program or archive names raise
    // no box, and names that are present are kept even when the count is bad.
    void settingsAreReadOnce_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("box");
        QTest::addColumn<int>("disks");
        QTest::addColumn<QString>("unzip");
        QTest::addColumn<QString>("zip");
        QTest::newRow("all three")
            << "[DEFAULT]\nUNZIPPROGNAME= unz.exe\nZIPFILE=daten.zip\nNUMBEROFDISKS=3\n"
            << false << 3 << "unz.exe"
            << "daten.zip";
        QTest::newRow("disks missing") << "[DEFAULT]\nUNZIPPROGNAME=unz\nZIPFILE=z.zip\n"
                                       << true << 0 << "unz"
                                       << "z.zip";
        QTest::newRow("only 2 disks") << "[DEFAULT]\nNUMBEROFDISKS=2\n"
                                      << false << 2 << ""
                                      << "";
        QTest::newRow("not a number") << "[DEFAULT]\nNUMBEROFDISKS=zwei\nZIPFILE=z\n"
                                      << true << 0 << ""
                                      << "z";
        // The value must be a number to its end: "2x" gives 0 and the box, not 2.
        QTest::newRow("number and text") << "[DEFAULT]\nNUMBEROFDISKS=2x\n"
                                         << true << 0 << ""
                                         << "";
        // A key without a value counts as a missing one.
        QTest::newRow("empty") << "[DEFAULT]\nNUMBEROFDISKS=\n"
                               << true << 0 << ""
                               << "";
        // The same key in another section is not found, so this row ends like a missing count.
        QTest::newRow("other section") << "[SETUP]\nNUMBEROFDISKS=2\n"
                                       << true << 0 << ""
                                       << "";
        QTest::newRow("no file") << "" << true << 0 << ""
                                 << "";
    }
    void settingsAreReadOnce() {
        QFETCH(QString, ini);
        QFETCH(bool, box);
        QFETCH(int, disks);
        QFETCH(QString, unzip);
        QFETCH(QString, zip);
        SetupFixture f(ini.toStdString());
        TSetupForm* form = f.Create();
        if (box) {
            // Exactly one box, however many of the three settings are missing.
            QCOMPARE(f.Watch.Boxes.size(), size_t(1));
            QCOMPARE(f.Watch.Boxes[0].Text, form->Messages[msgIniFileError]);
            QCOMPARE(f.Watch.Boxes[0].Type, mtError);
            QCOMPARE(f.Watch.Boxes[0].Buttons, TMsgDlgButtons(mbOK));
            // Together with the text comparison above, this shows that the messages were
            // translated before the settings were read. Otherwise the box would show the bare key.
            QVERIFY(form->Messages[msgIniFileError] != "~INI_FILE_ERROR");
        } else {
            QVERIFY(f.Watch.Boxes.empty());
        }
        QCOMPARE(form->State.NumberOfDisks, disks);
        // Read as they stand; the run trims them.
        QCOMPARE(QStr(form->State.UnzipProgName), unzip);
        QCOMPARE(QStr(form->State.ZipFileName), zip);
        // The window opens normally.
        QCOMPARE(form->TargetDirectory()->Directory(), StandardProgramDirs.Others);
    }

    // Only the last digit of the language number decides: 001 and 031 take the EndingIn1 folder,
    // while 010 contains a 1 but ends in 0 and takes the other.
    void defaultTargetFollowsTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("endingIn1");
        QTest::newRow("049") << "049" << false;
        QTest::newRow("044") << "044" << false;
        QTest::newRow("001") << "001" << true;
        QTest::newRow("031") << "031" << true;
        QTest::newRow("010") << "010" << false;
    }
    void defaultTargetFollowsTheLanguage() {
        QFETCH(QString, language);
        QFETCH(bool, endingIn1);
        SetupFixture f("[DEFAULT]\nNUMBEROFDISKS=1\nLANGUAGE=" + language.toStdString() + "\n");
        // A language without a file of its own borrows the English one under its number. That is
        // enough here, because the choice of folder depends on the number and not on the texts.
        // The copy must exist before Create.
        if (!FileExists(f.Lang.LanguageFile(language.toStdString())))
            std::filesystem::copy_file(f.Lang.LanguageFile("044"),
                                       f.Lang.LanguageFile(language.toStdString()));
        TSetupForm* form = f.Create();
        QVERIFY(f.Watch.Boxes.empty());
        QCOMPARE(form->TargetDirectory()->Directory(),
                 endingIn1 ? StandardProgramDirs.EndingIn1 : StandardProgramDirs.Others);
        // On this platform both names are the folder for add-on programs.
        QCOMPARE(TStandardProgramDirs{}.Others, std::string("/opt"));
        // A newly built TStandardProgramDirs shows the built-in defaults, whatever the global
        // StandardProgramDirs holds during the test.
        QCOMPARE(TStandardProgramDirs{}.EndingIn1, std::string("/opt"));
    }

    void missingDefaultTargetShowsTheProgramsFolder() {
        SetupFixture f;
        // Removed before Create, because the window looks for its default target while it is being
        // built. The fixture's language 049 does not end in 1, so Others is the folder it wants.
        std::filesystem::remove(StandardProgramDirs.Others.c_str());
        TSetupForm* form = f.Create();
        // Comparing the whole list also proves that there was just one box, so the index 0 below
        // is valid.
        QCOMPARE(f.Texts(), std::vector<std::string>{form->Messages[smNoStandardProgramDir]});
        QCOMPARE(f.Watch.Boxes[0].Type, mtError);
        QCOMPARE(f.Watch.Boxes[0].Buttons, TMsgDlgButtons(mbOK));
        QCOMPARE(
            form->Messages[smNoStandardProgramDir],
            valueIn(f.Lang.LanguageFile("049"), "~ERROR_STANDARD_PROGRAM_DIRECTORY_NOT_FOUND"));
        // After the error the target list falls back to the program's folder, the same one the
        // source list shows.
        QCOMPARE(form->TargetDirectory()->Directory(), f.Lang.Dir.Path());
        QCOMPARE(form->SourceDirectory()->Directory(), f.Lang.Dir.Path());
    }

    void hintsAreTickedInTheMenu_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << "[DEFAULT]\nNUMBEROFDISKS=1\nHINTS=1\n" << true;
        QTest::newRow("off") << "[DEFAULT]\nNUMBEROFDISKS=1\nHINTS=0\n" << false;
        // Without a HINTS entry the hints are on; only the row with 0 turns them off.
        QTest::newRow("missing") << "[DEFAULT]\nNUMBEROFDISKS=1\n" << true;
    }
    void hintsAreTickedInTheMenu() {
        QFETCH(QString, ini);
        QFETCH(bool, on);
        SetupFixture f(ini.toStdString());
        // Application outlives the rows, so the opposite value is set first. Without this, a
        // window that ignored the setting could pass on what the last row left behind.
        Application().SetShowHint(!on);
        TSetupForm* form = f.Create();
        QAction* item = form->HintItem();
        QVERIFY(item->isCheckable());
        QCOMPARE(item->isChecked(), on);
        QCOMPARE(Application().ShowHint(), on);
        // Choosing the item as a user does switches both.
        item->trigger();
        QCOMPARE(item->isChecked(), !on);
        QCOMPARE(Application().ShowHint(), !on);
        // A second choice must lead back to the start, which shows that the item toggles and does
        // not just set one state.
        item->trigger();
        QCOMPARE(item->isChecked(), on);
        QCOMPARE(Application().ShowHint(), on);
    }

    void hintsAppearInTheStatusPanel() {
        SetupFixture f;
        TSetupForm* form = f.Create();
        form->show();
        QCOMPARE(form->StatusPanel()->Caption(), std::string());
        // The mouse enters the Start button: its translated hint shows.
        QEvent enter(QEvent::Enter);
        // sendEvent delivers at once and needs no real mouse, so the panel can be checked on the
        // next line.
        QApplication::sendEvent(form->StartBtn(), &enter);
        QCOMPARE(form->StatusPanel()->Caption(),
                 valueIn(f.Lang.LanguageFile("049"), "~STARTS_SETUP"));
        // A control without a hint of its own shows its group's.
        QApplication::sendEvent(form->TargetDirectory(), &enter);
        QCOMPARE(form->StatusPanel()->Caption(),
                 valueIn(f.Lang.LanguageFile("049"), "~TARGET_HINT"));
        // The panel follows the application's hint itself, so a hint set from code appears there
        // too, without any mouse movement.
        Application().SetHint("Anderer Hinweis");
        QCOMPARE(form->StatusPanel()->Caption(), std::string("Anderer Hinweis"));
    }

    void infoCommandShowsTheVersion() {
        SetupFixture f;
        TSetupForm* form = f.Create();
        // Leftover text in the label proves that the command writes the version each time it opens
        // the box.
        SetupInfoForm->InfoLab()->setText("left over");
        QString shown;
        QString caption;
        QString okText;
        QSize icon;
        // The values are copied out while the box is open and compared after it has closed.
        // Capturing by reference is sound because trigger returns only when the box is done, so
        // the locals are still alive.
        WhenModal([&](QWidget* modal) {
            QCOMPARE(modal, static_cast<QWidget*>(SetupInfoForm.data()));
            shown = SetupInfoForm->InfoLab()->text();
            caption = SetupInfoForm->windowTitle();
            okText = SetupInfoForm->OKBtn()->text();
            icon = SetupInfoForm->Image()->pixmap().size();
            QVERIFY(SetupInfoForm->OKBtn()->isDefault());
            // Ends the modal loop; without this click the trigger below would not return.
            SetupInfoForm->OKBtn()->click();
        });
        // The menu-bar item itself is the command.
        QAction* info = form->findChild<QAction*>("HelpIMenue");
        // The action sits directly in the menu bar, not in a submenu, so triggering it is the same
        // as clicking the bar.
        QVERIFY(info && form->Menu()->actions().contains(info));
        info->trigger();
        QCOMPARE(shown, QStringLiteral("Version 3.60 (32 Bit)"));
        QCOMPARE(caption, QStringLiteral("Setup Dadeviz"));
        QCOMPARE(AnsiStr(okText), valueIn(f.Lang.LanguageFile("049"), "~OK"));
        QCOMPARE(icon, QSize(32, 32));
        QCOMPARE(SetupInfoForm->ModalResult(), int(mrOk));
        QVERIFY(f.Watch.Boxes.empty());
    }

    void sourceCanBeChangedOnlyWhileTheSwitchIsOn() {
        SetupFixture f;
        TSetupForm* form = f.Create();
        const QColor face = form->palette().color(QPalette::Active, QPalette::Button);
        const QColor window = form->palette().color(QPalette::Active, QPalette::Base);
        // If the theme gave both roles the same colour, the checks below could not tell the two
        // states apart.
        QVERIFY(face != window);
        QCOMPARE(baseColour(form->SourceDirectory()), face);
        QCOMPARE(baseColour(form->SourceDrive()), face);
        // click goes the way of a user's click and sends the check box's signals, which enable the
        // controls and recolour them together.
        form->ChangeSourceCheckBox()->click();
        QVERIFY(form->SourceDrive()->isEnabled());
        QVERIFY(form->SourceDirectory()->isEnabled());
        QCOMPARE(baseColour(form->SourceDirectory()), window);
        QCOMPARE(baseColour(form->SourceDrive()), window);
        form->ChangeSourceCheckBox()->click();
        QVERIFY(!form->SourceDrive()->isEnabled());
        QVERIFY(!form->SourceDirectory()->isEnabled());
        QCOMPARE(baseColour(form->SourceDirectory()), face);
    }

    // Cancel closes the window, and with the main window the program's message loop ends.
    void cancelEndsTheProgram() {
        SetupFixture f;
        TSetupForm* form = f.Create();
        // A zero timer fires only once the message loop is running, so the click reaches Cancel
        // inside Run.
        QTimer::singleShot(0, form->CancelBtn(), &QPushButton::click);
        bool timedOut = false;
        // Ends the loop after five seconds if Cancel does not, so that a failure is reported and
        // the test does not hang.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&timedOut] {
            timedOut = true;
            QCoreApplication::quit();
        });
        guard.start(5000);
        QCOMPARE(Application().Run(), 0);
        // The return value cannot tell the two endings apart, since quit also makes Run return 0.
        // Only this flag shows that Cancel ended the loop.
        QVERIFY(!timedOut);
        QVERIFY(!form->isVisible());
        QVERIFY(f.Watch.Boxes.empty());
    }

    void helpKeyOpensTheHelpOfTheLanguage() {
        SetupFixture f;
        TSetupForm* form = f.Create();
        std::vector<THelpRequest> requests;
        Application().SetHelpHandler([&requests](const THelpRequest& r) {
            requests.push_back(r);
            return true;
        });
        form->show();
        form->activateWindow();
        // A shortcut works only in the active window, so the key must wait for the activation.
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_F1);
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].Command, HELP_CONTENTS);
        // The file name is built from the number of the current language, 049 here, and lies in
        // the program's folder.
        QCOMPARE(requests[0].HelpFile, f.Lang.Dir.Path() + "/HELP049.HLP");
        // The item is in no menu.
        QAction* help = form->findChild<QAction*>("HelpItem");
        // F1 works without a menu entry because the action is attached to the window itself.
        QVERIFY(help && help->associatedObjects().contains(form));
        // Looks at the bar's own items and one level of submenus below them.
        for (QAction* top : form->Menu()->actions())
            QVERIFY(top != help && (!top->menu() || !top->menu()->actions().contains(help)));
    }

    void languageChangeTranslatesWindowInfoBoxAndMessages() {
        SetupFixture f;
        TSetupForm* form = f.Create();
        const TestPath english = f.Lang.LanguageFile("044");
        // The answer is prepared first, because the trigger on the next line opens the modal
        // dialog and waits for it.
        chooseCountry("44");
        form->findChild<QAction*>("ChangeLngItem")->trigger();
        QCOMPARE(Translator->LanguageFileName, english);
        // The 17 entries whose places kFixedKeys pins, now compared with the English file.
        for (int i = 0; i < 17; ++i)
            QCOMPARE(form->Messages[i], valueIn(english, kKeys[i]));
        QCOMPARE(AnsiStr(form->CopyCheckBox()->text()), valueIn(english, "~COPY_MODE"));
        QCOMPARE(AnsiStr(form->findChild<QAction*>("HintItem")->text()),
                 valueIn(english, "~HINTS"));
        // The info box has not been opened here, yet it must change with the main window, since it
        // is built once and reused.
        QCOMPARE(AnsiStr(SetupInfoForm->OKBtn()->text()), valueIn(english, "~OK"));
        // The name typed for the new folder is no text of the window; it stays.
        QCOMPARE(AnsiStr(form->NewDirEd()->text()), ProgName);
        QVERIFY(f.Watch.Boxes.empty());
    }

    // Every key the windows use has a text in both built language files.
    void languageFilesTranslateEveryKey_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << "049";
        QTest::newRow("English") << "044";
        QTest::newRow("Polish") << "048";
        QTest::newRow("Russian") << "007";
    }
    void languageFilesTranslateEveryKey() {
        QFETCH(QString, language);
        SetupFixture f("[DEFAULT]\nNUMBEROFDISKS=1\nLANGUAGE=" + language.toStdString() + "\n");
        const std::string file = f.Lang.LanguageFile(language.toStdString());
        // A language the fixture does not supply is taken from the built files, before Create
        // looks for it.
        if (!std::filesystem::exists(file))
            std::filesystem::copy_file(
                std::string(SETUP_PROGRAM_DIR) + "/setup." + language.toStdString(), file);
        TSetupForm* form = f.Create();
        QVERIFY(f.Watch.Boxes.empty());
        Translator->CommitLanguage();
        // Guards the loop below, which would pass without checking anything if the list were
        // empty.
        QVERIFY(Translator->UsedKeys.Count() > 60);
        for (const std::string& line : Translator->UsedKeys.Lines()) {
            QVERIFY2(!ValueOfLine(line).empty(), line.c_str());
            // An untranslated text would be the key itself, which begins with a tilde. A tilde
            // further inside the text is allowed.
            QVERIFY2(ValueOfLine(line).find('~') != 0, line.c_str());
        }
        // Also the keys of the items no menu shows.
        for (const char* key : {"~HELP", "~SHOWS_HELP", "~SHOWS_PROGRAM_INFO"})
            QVERIFY(valueIn(f.Lang.LanguageFile(language.toStdString()), key).find("(missing") ==
                    std::string::npos);
        // Stricter than the check in the loop: the title may not contain a tilde anywhere.
        QVERIFY(form->Caption().find('~') == std::string::npos);
    }
};

QTEST_MAIN(SetupFormTest)
#include "SetupFormTest.moc"
