/*
 * Tests the main language form against real files: a LanguageFixture supplies a program directory
 * with language files, an INI path and message boxes that record instead of showing. A typical
 * test writes those files first, then creates the form through Application(), because creation is
 * when language and settings are read. Modal dialogs are answered by a handler handed to WhenModal
 * before the call that opens them. Results are read back from captions, the Messages list, the INI
 * file, the recorded boxes and globals such as Translator. The forms and those globals outlive a
 * single test body, so they are destroyed after every test.
 */
#include "Application.h"
#include "BitBtn.h"
#include "FileListBox.h"
#include "LSelCos.h"
#include "LanguageFixture.h"
#include "LgForms.h"
#include "Lgmfor2s.h"
#include "LngEdMemo.h"
#include "LngInps.h"
#include "Lngedits.h"
#include "ModalDriver.h"
#include "QtDialogs.h"
#include "QtText.h"
#include "Variant.h"
#include "VariantScope.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

namespace {

// A main window whose creation handler adds three keys.
class TTestMainForm : public TLgMForm2 {
public:
    explicit TTestMainForm(QWidget* owner) : TLgMForm2(owner) {}
    // Starts as true so that a creation handler that never ran fails the check for false, just as
    // one that ran too late would.
    bool translatorAtCreate = true;
    int createCalls = 0;
    int hintCalls = 0;

protected:
    // Adds bare keys, with no translator present yet. The form replaces them with texts later in
    // its construction, so the tests see "Eins" where "~MSG_ONE" was added.
    void FormCreate() override {
        ++createCalls;
        translatorAtCreate = Translator != nullptr;
        Messages.Add("~MSG_ONE");
        Messages.Add("~MSG_TWO");
        Messages.Add("~MSG_MISSING");
    }
    void ShowHint(QObject*) override { ++hintCalls; }
};

// Another language form of the application; counts its translations.
class TCountingForm : public TLgForm {
public:
    explicit TCountingForm(QWidget* owner) : TLgForm(owner) { SetCaption("~OTHER"); }
    // Counts before handing on to the base class, which does the translating. Translations during
    // creation count too, so a test must compare with a value taken beforehand.
    void TranslateForm() override {
        ++translations;
        TLgForm::TranslateForm();
    }
    int translations = 0;
};

// Lines have the form key=text. ~MSG_MISSING is in neither list, so that key has to come through
// untranslated in both languages.
const std::vector<std::string> kGerman = {"~PROGNAME=Programm", "~INI_FILE_ERROR=INI-Fehler",
                                          "~MSG_ONE=Eins", "~MSG_TWO=Zwei", "~OTHER=Anderes"};
const std::vector<std::string> kEnglish = {"~PROGNAME=Program", "~INI_FILE_ERROR=INI error",
                                           "~MSG_ONE=One", "~MSG_TWO=Two", "~OTHER=Other"};

// Puts a bar behind every entry, so that order, number and empty entries all show in one
// comparison: "One" and "Two" give "One|Two|".
std::string messages(const TLgMForm2& form) {
    std::string out;
    for (const auto& m : form.Messages.Lines())
        out += m + "|";
    return out;
}

// Picks the file of that number in the converter's country dialog and presses OK.
void chooseCountry(const std::string& file, const std::string& number, bool ok = true) {
    // Must be called before the dialog opens. The strings are captured by copy because the handler
    // runs after this function has returned, when its parameters are gone.
    WhenModal([file, number, ok](QWidget* modal) {
        auto* dlg = qobject_cast<TSelCountryDlg*>(modal);
        QVERIFY(dlg);
        dlg->CountryFileListBox()->SetFileName(FilePath(file));
        // The number goes in without its leading zero: for prog.044 the tests pass "44", and the
        // INI file afterwards holds "044".
        dlg->CountryNr()->setText(QStr(number));
        if (ok)
            dlg->findChild<QPushButton*>("OKBtn")->click();
        else
            dlg->findChild<QPushButton*>("CancelBtn")->click();
    });
}

} // namespace

// Qt Test runs each private slot as a test, except cleanup() and the slots ending in _data, which
// supply the rows for the slot of the same name.
class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and every data row, even when a failed check left the test early. The
    // test's own fixture is already gone by then.
    void cleanup() { Application().DestroyComponents(); }

    void constructionRunsInOrder() {
        LanguageFixture f;
        f.WriteLanguage("049", kGerman);
        auto* form = Application().CreateForm<TTestMainForm>();
        QCOMPARE(form->createCalls, 1);
        // The translator does not exist while FormCreate runs, but does once CreateForm has
        // returned.
        QVERIFY(!form->translatorAtCreate);
        QVERIFY(Translator);
        // The first entry was not added by FormCreate: the form puts its own INI error text ahead
        // of them. A key without a text stays as it is.
        QCOMPARE(messages(*form), std::string("INI-Fehler|Eins|Zwei|~MSG_MISSING|"));
        QCOMPARE(form->Caption(), std::string("Programm"));
        QVERIFY(LngEditor && SelCountryDlg && LngInput);
        // As children of the form the three dialogs are deleted together with it, so none of them
        // needs deleting on its own.
        QCOMPARE(LngEditor->parent(), form);
        QCOMPARE(SelCountryDlg->parent(), form);
        QCOMPARE(LngInput->parent(), form);
        QCOMPARE(form->ProgramDir, f.Dir.Path() + "/");
        QCOMPARE(form->IniFileName, f.Ini());
        // Starting writes nothing.
        QVERIFY(!FileExists(f.Ini()));
        QVERIFY(f.Boxes.Boxes().empty());
        // The hint handler is the window's, dispatched virtually.
        Application().SetHint("some hint");
        QCOMPARE(form->hintCalls, 1);
    }

    void changeOfLanguageRetranslatesEverything() {
        LanguageFixture f;
        f.WriteLanguage("049", kGerman);
        f.WriteLanguage("044", kEnglish);
        auto* form = Application().CreateForm<TTestMainForm>();
        // Created after the main form, so the translator is already there and the caption "~OTHER"
        // is translated by the time CreateForm returns.
        auto* other = Application().CreateForm<TCountingForm>();
        QCOMPARE(other->Caption(), std::string("Anderes"));
        // Taken after creation, which may translate as well; only what the change of language adds
        // is of interest.
        const int before = other->translations;
        chooseCountry("prog.044", "44");
        form->SelectLanguage();
        QCOMPARE(form->Caption(), std::string("Program"));
        QCOMPARE(other->Caption(), std::string("Other"));
        // Exactly one more: the change reaches the other form, and does not translate it twice.
        QCOMPARE(other->translations, before + 1);
        // The list held "Eins" and now holds "One", so the second translation has to start from
        // the keys and not from the texts shown.
        QCOMPARE(messages(*form), std::string("INI error|One|Two|~MSG_MISSING|"));
        // Read through a new TIniFile with an empty default, so a missing entry would fail here
        // instead of passing for a number.
        QCOMPARE(TIniFile(f.Ini()).ReadString("DEFAULT", "LANGUAGE", ""), std::string("044"));
        QCOMPARE(Translator->LanguageFileName, f.LanguageFile("044"));
        // And back.
        chooseCountry("prog.049", "49");
        form->SelectLanguage();
        QCOMPARE(messages(*form), std::string("INI-Fehler|Eins|Zwei|~MSG_MISSING|"));
        QCOMPARE(TIniFile(f.Ini()).ReadString("DEFAULT", "LANGUAGE", ""), std::string("049"));
    }

    void cancelledChangeChangesNothing() {
        LanguageFixture f;
        f.WriteLanguage("049", kGerman);
        f.WriteLanguage("044", kEnglish);
        auto* form = Application().CreateForm<TTestMainForm>();
        chooseCountry("prog.044", "44", false);
        form->SelectLanguage();
        QCOMPARE(form->Caption(), std::string("Programm"));
        QCOMPARE(Translator->LanguageFileName, f.LanguageFile("049"));
        // Starting writes no INI file either, so its absence shows that the cancelled dialog
        // recorded nothing.
        QVERIFY(!FileExists(f.Ini()));
    }

    // A language file saved as UTF-8: said once, in the file's own language, with its name.
    void utf8LanguageFileIsReportedOnce() {
        LanguageFixture f;
        // The texts are UTF-8 bytes: C3 BC and C3 A4 are two bytes for one letter each. The box is
        // expected to hold the single byte E4 for the second, so the text is converted before it
        // is shown.
        f.WriteLanguage("049", {"~PROGNAME=Programm f\xC3\xBCr alle",
                                "~LANGUAGE_FILE_IS_UTF8=Die Sprachdatei ist UTF-8 (\xC3\xA4):"});
        auto* form = Application().CreateForm<TTestMainForm>();
        QCOMPARE(f.Boxes.Boxes().size(), size_t(1));
        QCOMPARE(f.Boxes.Boxes()[0].Type, mtWarning);
        QCOMPARE(f.Boxes.Boxes()[0].Text,
                 "Die Sprachdatei ist UTF-8 (\xE4):\n" + ShowPath(f.LanguageFile("049")));
        // Also guards the repeated case: a change of settings or language translates again, and
        // must not bring the box up each time.
        form->TranslateForm(); // loaded again: not said again
        QCOMPARE(f.Boxes.Boxes().size(), size_t(1));
    }

    // A plain (unscrambled) file where the stored form belongs: said once, with the text the
    // plain file holds and its name, instead of raw keys without a word.
    void unscrambledLanguageFileIsReportedOnce() {
        LanguageFixture f;
        // The last argument, passed in this test alone, asks for the plain form of the file. The
        // warning is taken from the same file, which therefore has to be readable despite its
        // form.
        f.WriteLanguage(
            "049", {"~PROGNAME=Programm", "~LANGUAGE_FILE_NOT_SCRAMBLED=Nicht verschl\xFCsselt:"},
            true);
        auto* form = Application().CreateForm<TTestMainForm>();
        QCOMPARE(f.Boxes.Boxes().size(), size_t(1));
        QCOMPARE(f.Boxes.Boxes()[0].Type, mtWarning);
        QCOMPARE(f.Boxes.Boxes()[0].Text,
                 "Nicht verschl\xFCsselt:\n" + ShowPath(f.LanguageFile("049")));
        form->TranslateForm(); // loaded again: not said again
        QCOMPARE(f.Boxes.Boxes().size(), size_t(1));
    }

    // A stored file is not taken for a plain one.
    void storedLanguageFileIsNotReported() {
        LanguageFixture f;
        f.WriteLanguage("049", {"~PROGNAME=Programm", "~OK=&Gut"});
        Application().CreateForm<TTestMainForm>();
        QCOMPARE(f.Boxes.Boxes().size(), size_t(0));
    }

    // Only the program's own language files are offered: another program's file beside it
    // has no texts of this program.
    void languageDialogOffersOnlyOwnFiles() {
        for (bool installer : {false, true}) {
            // Set before the form is created, since the dialog differs between the variants.
            // Declared outside the inner block, it is still in force while the fixture is taken
            // down.
            TVariantScope variant(installer ? TVariant::Installer : TVariant::Converter);
            {
                LanguageFixture f;
                f.WriteLanguage("049", kGerman);
                f.WriteLanguage("044", kEnglish);
                // Scrambled like a proper language file, so only its name tells it apart from the
                // program's own. If it were offered, 33 would appear in the list.
                WriteFileBytes(f.Dir.File("other.033"), ScrambleLine("~PROGNAME=Autre") + "\r\n");
                Application().CreateForm<TTestMainForm>();
                QStringList offered;
                WhenModal([&offered, installer](QWidget* modal) {
                    auto* dlg = qobject_cast<TSelCountryDlg*>(modal);
                    QVERIFY(dlg);
                    // The installer's combo box holds the numbers themselves; the converter's list
                    // box holds files, from which the number is worked out, such as 44 from
                    // prog.044.
                    if (installer)
                        for (int i = 0; i < dlg->CountryNrComboBox()->count(); ++i)
                            offered << dlg->CountryNrComboBox()->itemText(i);
                    else
                        for (int i = 0; i < dlg->CountryFileListBox()->Count(); ++i)
                            offered << QString::fromStdString(TSelCountryDlg::CountryNrOfFile(
                                dlg->CountryFileListBox()->Item(i)));
                    dlg->CancelBtn()->click();
                });
                SelCountryDlg->ShowModal();
                // Only the set of numbers matters here, not the order in which the dialog lists
                // them.
                offered.sort();
                QCOMPARE(offered, (QStringList{"44", "49"}));
                // Needed inside the loop: cleanup() comes only after both rounds, and the form has
                // to go while its fixture still exists and before the next main form is created.
                Application().DestroyComponents();
            }
        }
    }

    void missingLanguageFileKeepsTheTexts() {
        LanguageFixture f;
        f.WriteLanguage("049", kGerman);
        f.WriteLanguage("044", kEnglish);
        auto* form = Application().CreateForm<TTestMainForm>();
        // Takes the file away while the dialog is open, after it was picked and before OK. The
        // reference to the fixture is valid because SelectLanguage returns only once the dialog is
        // closed.
        WhenModal([&f](QWidget* modal) {
            auto* dlg = qobject_cast<TSelCountryDlg*>(modal);
            dlg->CountryFileListBox()->SetFileName(FilePath("prog.044"));
            dlg->CountryNr()->setText("44");
            std::filesystem::remove(f.LanguageFile("044"));
            dlg->findChild<QPushButton*>("OKBtn")->click();
        });
        form->SelectLanguage();
        QCOMPARE(f.Boxes.Boxes().size(), size_t(1));
        QCOMPARE(f.Boxes.Boxes()[0].Type, mtError);
        // The box shows the bare key because the German list has no text for it.
        QCOMPARE(f.Boxes.Boxes()[0].Text, std::string("~COUNTRY_NUMBER_FILE_DOES_NOT_EXIST"));
        QCOMPARE(form->Caption(), std::string("Programm"));
        QCOMPARE(messages(*form), std::string("INI-Fehler|Eins|Zwei|~MSG_MISSING|"));
        // A number without its file is not recorded: the next start would show raw keys.
        QCOMPARE(TIniFile(f.Ini()).ReadString("DEFAULT", "LANGUAGE", ""), std::string());
        QCOMPARE(Translator->LanguageFileName, f.LanguageFile("049"));
    }

    void hintsFollowTheSetting_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << "[DEFAULT]\nHINTS=1\n" << true;
        // Together the rows fix how the value is read: "1x" counts as on, while an entry that is
        // present but empty counts as off. Only an entry that is missing altogether falls back to
        // on.
        QTest::newRow("1x") << "[DEFAULT]\nHINTS=1x\n" << true;
        QTest::newRow("0") << "[DEFAULT]\nHINTS=0\n" << false;
        QTest::newRow("empty") << "[DEFAULT]\nHINTS=\n" << false;
        QTest::newRow("missing") << "[DEFAULT]\nLANGUAGE=049\n" << true;
    }
    void hintsFollowTheSetting() {
        QFETCH(QString, ini);
        QFETCH(bool, on);
        LanguageFixture f;
        f.WriteLanguage("049", kGerman);
        f.WriteIni(ini.toStdString());
        // Starts from the opposite value, so that the expected one can only come from creating the
        // form and not from an earlier test.
        Application().SetShowHint(!on);
        auto* form = Application().CreateForm<TTestMainForm>();
        QCOMPARE(Application().ShowHint(), on);
        form->ToggleHints();
        QCOMPARE(Application().ShowHint(), !on);
        form->ToggleHints();
        QCOMPARE(Application().ShowHint(), on);
        QVERIFY(f.Boxes.Boxes().empty());
    }

    void unreadableIniSwitchesHintsOffWithAMessage() {
        LanguageFixture f;
        f.WriteLanguage("049", kGerman);
        // A directory in the place of the INI file: the path exists, yet it cannot be read as a
        // file.
        std::filesystem::create_directory(f.Ini());
        Application().SetShowHint(true);
        Application().CreateForm<TTestMainForm>();
        QVERIFY(!Application().ShowHint());
        // Two boxes, in this order: the one about the country number shows its bare key, as the
        // German list lacks it, and the INI error is in German, so the 049 file was loaded all the
        // same.
        QCOMPARE(f.Boxes.Boxes().size(), size_t(2));
        QCOMPARE(f.Boxes.Boxes()[0].Text, std::string("~PRGR_INI_FILE_HAS_NO_COUNTRY_NUMBER"));
        QCOMPARE(f.Boxes.Boxes()[1].Text, std::string("INI-Fehler"));
        QCOMPARE(f.Boxes.Boxes()[1].Type, mtError);
    }

    // The three characters before the first dot give way to the language file's extension,
    // provided there are three such characters and the extension has three digits. Otherwise the
    // name stays as it is.
    void helpFileNames_data() {
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default 001") << "HELP049.HLP"
                                     << "/p/x.001"
                                     << "HELP001.HLP";
        QTest::newRow("hilfe 044") << "HILFE000.HLP"
                                   << "/p/x.044"
                                   << "HILFE044.HLP";
        // The three characters need not be digits: "UAL" in MANUAL.HLP is replaced, which leaves
        // MAN001.HLP.
        QTest::newRow("manual") << "MANUAL.HLP"
                                << "/p/x.001"
                                << "MAN001.HLP";
        QTest::newRow("no dot") << "HELPFILE"
                                << "/p/x.044"
                                << "HELPFILE";
        QTest::newRow("short") << "AB.HLP"
                               << "/p/x.044"
                               << "AB.HLP";
        QTest::newRow("short number") << "HELP049.HLP"
                                      << "/p/x.01"
                                      << "HELP049.HLP";
        // Only the first dot counts. It stands behind a single character here, so nothing is
        // replaced, although 049 stands before the last dot.
        QTest::newRow("first dot") << "H.E.L.P049.HLP"
                                   << "/p/x.044"
                                   << "H.E.L.P049.HLP";
        // The shortest name that still changes: the first dot is at index 3, so all of "ABC" is
        // replaced.
        QTest::newRow("dot after 3") << "ABC.D.HLP"
                                     << "/p/x.044"
                                     << "044.D.HLP";
    }
    void helpFileNames() {
        QFETCH(QString, helpFile);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(HelpFileOfLanguage(helpFile.toStdString(), FilePath(language.toStdString())),
                 expected.toStdString());
    }

    void showHelpOpensTheContentsOfTheLanguagesHelpFile() {
        LanguageFixture f;
        f.WriteLanguage("044", kEnglish);
        // Written before the form is created, as the language is chosen from it at that point.
        f.WriteIni("[DEFAULT]\nLANGUAGE=044\n");
        auto* form = Application().CreateForm<TTestMainForm>();
        std::vector<THelpRequest> requests;
        Application().SetHelpHandler([&](const THelpRequest& r) {
            requests.push_back(r);
            return true;
        });
        form->ShowHelp();
        QCOMPARE(Application().HelpFile(), f.Dir.Path() + "/HELP044.HLP");
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].Command, HELP_CONTENTS);
        // Written between two calls on the same form, so the next ShowHelp has to read the setting
        // afresh. HILFE000.HLP then becomes HILFE044.HLP.
        TIniFile(f.Ini()).WriteString("DEFAULT", "HELPFILE", "HILFE000.HLP");
        form->ShowHelp();
        QCOMPARE(Application().HelpFile(), f.Dir.Path() + "/HILFE044.HLP");
        // A failed read of the setting: the INI error box and no help file.
        std::filesystem::remove(f.Ini());
        // The file has to be removed first, since a directory cannot be created under the name of
        // an existing file.
        std::filesystem::create_directory(f.Ini());
        form->ShowHelp();
        QCOMPARE(Application().HelpFile(), std::string());
        QCOMPARE(f.Boxes.Boxes().back().Text, std::string("INI error"));
        // Still the two requests from before: after the failed read no help is asked for.
        QCOMPARE(requests.size(), size_t(2));
    }

    void editLanguageShowsTheUsedKeysOfTheLoadedLanguage() {
        for (bool installer : {false, true}) {
            TVariantScope variant(installer ? TVariant::Installer : TVariant::Converter);
            LanguageFixture f;
            f.WriteLanguage("049", kGerman);
            auto* form = Application().CreateForm<TTestMainForm>();
            // A wrong name on purpose of the check below: EditLanguage has to set it back to the
            // loaded file before the editor opens on it.
            Translator->CurrentLanguageFileName = FilePath("elsewhere");
            QStringList shown;
            WhenModal([&shown](QWidget* modal) {
                auto* editor = qobject_cast<TLngEditor*>(modal);
                QVERIFY(editor);
                shown = editor->LngEdMemo()->toPlainText().split('\n');
                editor->LngEdEndMenuClick();
            });
            form->EditLanguage();
            QCOMPARE(Translator->CurrentLanguageFileName, f.LanguageFile("049"));
            // The used keys first, then the lines of the file the program did not use.
            const int used = Translator->UsedKeys.Count();
            QVERIFY(shown.size() >= used);
            const QStringList usedShown = shown.mid(0, used);
            QVERIFY(usedShown.contains("~MSG_ONE=Eins"));
            // A key that was used but has no text is listed as well, with nothing behind the
            // equals sign.
            QVERIFY(usedShown.contains("~MSG_MISSING="));
            for (const auto& line : kGerman) // every line of the file, once
                QCOMPARE(shown.count(QString::fromStdString(line)), 1);
            // The used keys plus those file lines not already among them. With 10 used keys and 4
            // of the 5 lines among them, that makes 10 + 5 - 4 = 11 lines.
            QCOMPARE(shown.size(),
                     used + static_cast<int>(kGerman.size()) -
                         static_cast<int>(std::count_if(
                             kGerman.begin(), kGerman.end(), [&usedShown](const std::string& line) {
                                 return usedShown.contains(QString::fromStdString(line));
                             })));
            // The commit sorted the used keys.
            QVERIFY(std::is_sorted(usedShown.begin(), usedShown.end(),
                                   [](const QString& a, const QString& b) {
                                       return a.compare(b, Qt::CaseInsensitive) < 0;
                                   }));
            Application().DestroyComponents();
        }
    }

    void boxButtonsSpeakTheProgramsLanguage() {
        LanguageFixture f;
        f.WriteLanguage("049", {"~OK=&Gut", "~CANCEL=&Abbrechen", "~YES=&Ja", "~NO=&Nein",
                                "~INI_FILE_ERROR=INI-Fehler"});
        Application().CreateForm<TTestMainForm>();
        // Real Qt message boxes in place of the recording ones, because the captions can only be
        // read from actual buttons.
        QtDialogs qtBoxes;
        SetDialogs(&qtBoxes);
        QStringList captions;
        WhenModal([&captions](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
            box->button(QMessageBox::Cancel)->click();
        });
        const int answer = MessageDlg("?", mtConfirmation, mbOK | mbCancel, 0);
        // Put back straight after the call: qtBoxes is a local that is destroyed before the
        // fixture, so it must not stay installed.
        SetDialogs(&f.Boxes);
        QCOMPARE(answer, int(mrCancel));
        captions.sort();
        QCOMPARE(captions, QStringList({"&Abbrechen", "&Gut"}));
        // Yes and No too, as the language editor asks with them.
        captions.clear();
        WhenModal([&captions](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
            box->button(QMessageBox::No)->click();
        });
        SetDialogs(&qtBoxes);
        const int no = MessageDlg("?", mtConfirmation, mbYes | mbNo | mbCancel, 0);
        SetDialogs(&f.Boxes);
        QCOMPARE(no, int(mrNo));
        captions.sort();
        QCOMPARE(captions, QStringList({"&Abbrechen", "&Ja", "&Nein"}));
        // Taken back at the end, so that the captions of this test's language do not carry over
        // into later tests.
        SetButtonCaptions(nullptr);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
