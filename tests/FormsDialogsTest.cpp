// The two language dialogs driven as a user drives them: typing, clicking, double-clicking,
// Enter and Escape; and their layout in German and English.
#include "BitBtn.h"
#include "FileListBox.h"
#include "LSelCos.h"
#include "LTrans.h"
#include "LanguageFixture.h"
#include "Lform2s.h"
#include "LngInps.h"
#include "ModalDriver.h"
#include "QtText.h"
#include "VariantScope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

// The texts are compared exactly as shown, blanks included.
QStringList items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList items(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Item views take mouse events on their viewport, and the rectangle of an item is given in
// viewport coordinates.
void clickRow(QListWidget* list, int row) {
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void doubleClickRow(QListWidget* list, int row) {
    const QRect rect = list->visualItemRect(list->item(row));
    // What the window system sends (QTest's double click on a widget is the second press only).
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// The language lines of the project's sources for the shared windows.
std::vector<std::string> sourceLines(const std::string& number) {
    // Reads the language lines of both areas for one number, the translator's first. A carriage
    // return at the end is cut, so both kinds of line ends give the same result; empty lines and
    // those starting with # are left out. A file that cannot be opened adds nothing, which the
    // caller notices by the number of lines.
    std::vector<std::string> lines;
    for (const char* area : {"translator", "forms"}) {
        std::ifstream in(std::string(FORMS_LANG_DIR) + "/" + area + "." + number, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line[0] != '#')
                lines.push_back(line);
        }
    }
    return lines;
}

} // namespace

// The tests set up in a fixed order: variant if needed, language fixture, files, translator, form.
// RunModal then shows the form, runs the given script against it and returns the modal result. A
// failed check inside a script leaves just that script and not the test function, so values taken
// there are often compared after the dialog has closed.
class FormsDialogsTest : public QObject {
    Q_OBJECT
private slots:

    void converterListsFilesAndTakesTheNumber();
    void converterDoubleClickAccepts();
    void converterKeyboard();
    void converterRefusesNumbersNotOfTwoCharacters();
    void converterWithoutFilesOnlyCancels();
    void converterKeepsNumberButNotSelection();
    void installerOffersEachNumberOnce();
    void installerSelectsLastChoiceWhileItsFileExists();
    void installerTyping();
    void countryNrOfFile_data();
    void countryNrOfFile();
    void inputTakesTwoDigitsOnly();
    void inputButtons();
    void inputAcceptsKey_data();
    void inputAcceptsKey();
    void dialogsShowTheirTextsUnclipped_data();
    void dialogsShowTheirTextsUnclipped();
};

void FormsDialogsTest::converterListsFilesAndTakesTheNumber() {
    LanguageFixture fx("VORNAXEL.EXE");
    // Besides two language files of the program there is one of another program, one without a
    // number and one hidden file.
    for (const char* name : {"VORNAXEL.001", "VORNAXEL.049", "README.044", "notes.txt", ".hid.033"})
        fx.Dir.Write(name, "x");
    // A directory with a number as its extension must not be offered either.
    std::filesystem::create_directory(fx.Dir.File("folder.055"));
    CreateTranslator();
    auto dlg = MakeForm<TSelCountryDlg>();
    // This variant has a read-only field for the number and no combo box at all, not even a hidden
    // one.
    QVERIFY(dlg->CountryNr());
    QVERIFY(!dlg->CountryNrComboBox());
    QVERIFY(dlg->findChild<QComboBox*>(QStringLiteral("CountryNrComboBox")) == nullptr);
    QVERIFY(dlg->CountryNr()->isReadOnly());
    QCOMPARE(dlg->OKBtn()->text(), QString());
    QCOMPARE(dlg->CancelBtn()->text(), QString());
    // No language has been loaded, so the title still shows its key.
    QCOMPARE(dlg->windowTitle(), QStringLiteral("~SELECT_COUNTRY"));

    // Starts with the opposite of the expected value, so the check after the run also fails if the
    // script never got that far.
    bool enabledWhenShown = true;
    QStringList listed;
    const int result = RunModal(*dlg, [&] {
        TFileListBox* list = dlg->CountryFileListBox();
        listed = items(list);
        enabledWhenShown = dlg->OKBtn()->isEnabled();
        clickRow(list, static_cast<int>(listed.indexOf(QStringLiteral("VORNAXEL.001"))));
        // The number is the extension without its first character: .001 gives 01.
        QCOMPARE(dlg->CountryNr()->text(), QStringLiteral("01"));
        QVERIFY(dlg->OKBtn()->isEnabled());
        QTest::mouseClick(dlg->OKBtn(), Qt::LeftButton);
    });
    // Only the program's own files: README.044 has no texts of this program.
    QCOMPARE(listed, (QStringList{"VORNAXEL.001", "VORNAXEL.049"}));
    QVERIFY(!enabledWhenShown);
    QCOMPARE(result, int(mrOk));
    // The number can still be read after the dialog has closed, which is how a caller gets at it.
    QCOMPARE(dlg->CountryNumber(), std::string("01"));
}

void FormsDialogsTest::converterDoubleClickAccepts() {
    LanguageFixture fx;
    fx.Dir.Write("prog.044", "x");
    fx.Dir.Write("prog.049", "x");
    CreateTranslator();
    auto dlg = MakeForm<TSelCountryDlg>();
    // Row 1 is prog.049. The double click both selects the row and accepts it, without a click on
    // OK.
    const int result = RunModal(*dlg, [&] { doubleClickRow(dlg->CountryFileListBox(), 1); });
    QCOMPARE(result, int(mrOk));
    QCOMPARE(dlg->CountryNumber(), std::string("49"));
}

void FormsDialogsTest::converterKeyboard() {
    LanguageFixture fx;
    fx.Dir.Write("prog.044", "x");
    fx.Dir.Write("prog.049", "x");
    CreateTranslator();
    auto dlg = MakeForm<TSelCountryDlg>();
    // Enter does nothing while OK is disabled; arrows pick a file; Enter then accepts.
    int result = RunModal(*dlg, [&] {
        TFileListBox* list = dlg->CountryFileListBox();
        list->setFocus();
        // No file is selected yet, so OK is disabled and Enter must not close the dialog.
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(dlg->IsModalShowing());
        // The first Down selects row 0 and the second one row 1, which is prog.049.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(dlg->CountryNr()->text(), QStringLiteral("49"));
        QTest::keyClick(list, Qt::Key_Return);
    });
    QCOMPARE(result, int(mrOk));
    QCOMPARE(dlg->CountryNumber(), std::string("49"));

    // The same form is run a second time. A file is selected before Escape, so cancelling is
    // tested with an acceptable number present.
    result = RunModal(*dlg, [&] {
        QTest::keyClick(dlg->CountryFileListBox(), Qt::Key_Down);
        QTest::keyClick(dlg->CountryFileListBox(), Qt::Key_Escape);
    });
    QCOMPARE(result, int(mrCancel));
    result = RunModal(*dlg, [&] { QTest::mouseClick(dlg->CancelBtn(), Qt::LeftButton); });
    QCOMPARE(result, int(mrCancel));
}

void FormsDialogsTest::converterRefusesNumbersNotOfTwoCharacters() {
    LanguageFixture fx;
    fx.Dir.Write("prog.0", "x");
    fx.Dir.Write("prog.01", "x");
    fx.Dir.Write("prog.0123", "x");
    CreateTranslator();
    auto dlg = MakeForm<TSelCountryDlg>();
    const int result = RunModal(*dlg, [&] {
        TFileListBox* list = dlg->CountryFileListBox();
        // All three match the mask of the list, although just the last one gives a number of two
        // characters.
        QCOMPARE(items(list), (QStringList{"prog.0", "prog.01", "prog.0123"}));
        // prog.0 gives an empty number and prog.01 gives "1". Neither the OK button nor a double
        // click may accept them.
        for (int row : {0, 1}) {
            clickRow(list, row);
            QTest::mouseClick(dlg->OKBtn(), Qt::LeftButton);
            QVERIFY(dlg->IsModalShowing());
            doubleClickRow(list, row);
            QVERIFY(dlg->IsModalShowing());
        }
        // Left over from row 1: a number that is too short is still displayed, it just cannot be
        // accepted.
        QCOMPARE(dlg->CountryNr()->text(), QStringLiteral("1"));
        clickRow(list, 2); // the two characters after ".0"
        QCOMPARE(dlg->CountryNr()->text(), QStringLiteral("12"));
        QTest::mouseClick(dlg->OKBtn(), Qt::LeftButton);
    });
    QCOMPARE(result, int(mrOk));
}

void FormsDialogsTest::converterWithoutFilesOnlyCancels() {
    LanguageFixture fx;
    fx.Dir.Write("prog.txt", "x");
    CreateTranslator();
    auto dlg = MakeForm<TSelCountryDlg>();
    const int result = RunModal(*dlg, [&] {
        // prog.txt is not a language file, so the list stays empty and OK can never become
        // enabled.
        QCOMPARE(dlg->CountryFileListBox()->count(), 0);
        QVERIFY(!dlg->OKBtn()->isEnabled());
        // Neither Enter nor a click on the disabled button ends the dialog; Escape is the way out.
        QTest::keyClick(dlg->CountryFileListBox(), Qt::Key_Return);
        QTest::mouseClick(dlg->OKBtn(), Qt::LeftButton);
        QVERIFY(dlg->IsModalShowing());
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
    });
    QCOMPARE(result, int(mrCancel));
}

void FormsDialogsTest::converterKeepsNumberButNotSelection() {
    LanguageFixture fx;
    fx.Dir.Write("prog.044", "x");
    CreateTranslator();
    auto dlg = MakeForm<TSelCountryDlg>();
    // The first run accepts prog.044, so the form now remembers a number.
    QCOMPARE(RunModal(*dlg, [&] { doubleClickRow(dlg->CountryFileListBox(), 0); }), int(mrOk));
    // These start with values the second run must not produce, which shows that the script has
    // really set them.
    bool enabled = true;
    int row = 0;
    QString number;
    RunModal(*dlg, [&] {
        enabled = dlg->OKBtn()->isEnabled();
        row = dlg->CountryFileListBox()->ItemIndex();
        number = dlg->CountryNr()->text();
        dlg->Close();
    });
    QVERIFY(!enabled);
    // On reopening nothing is selected and OK is disabled, while the field still shows the number
    // of the last run.
    QCOMPARE(row, -1);
    QCOMPARE(number, QStringLiteral("44"));
}

void FormsDialogsTest::installerOffersEachNumberOnce() {
    // Comes before the form is made, because the variant decides which controls the form creates.
    // The scope object holds for the rest of the test.
    TVariantScope variant(TVariant::Installer);
    LanguageFixture fx;
    // Names differing in case only give one number each.
    for (const char* name : {"prog.001", "prog.049", "PROG.001", "Prog.0X1", "prog.0x1"})
        fx.Dir.Write(name, "x");
    CreateTranslator();
    auto dlg = MakeForm<TSelCountryDlg>();
    // Here it is the other way round: an editable combo box and no separate field for the number.
    QVERIFY(!dlg->CountryNr());
    QVERIFY(dlg->findChild<QLineEdit*>(QStringLiteral("CountryNr")) == nullptr);
    QComboBox* combo = dlg->CountryNrComboBox();
    QVERIFY(combo && combo->isEditable());
    QStringList offered;
    bool listVisible = true;
    bool okEnabled = true;
    const int result = RunModal(*dlg, [&] {
        offered = items(combo);
        listVisible = dlg->CountryFileListBox()->isVisible();
        okEnabled = dlg->OKBtn()->isEnabled();
        QCOMPARE(combo->currentText(), QString());
        combo->setFocus();
        // The box opens empty, so the first Down gives 01 and the second 49.
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QStringLiteral("49"));
        QVERIFY(dlg->OKBtn()->isEnabled());
        QTest::mouseClick(dlg->OKBtn(), Qt::LeftButton);
    });
    // Five files give three numbers: 01 comes from two files, and 0X1 and 0x1 both give X1,
    // offered in upper case.
    QCOMPARE(offered, (QStringList{"01", "49", "X1"}));
    // The file list still exists in this variant and can be asked, but it is not shown.
    QVERIFY(!listVisible);
    QVERIFY(!okEnabled);
    QCOMPARE(result, int(mrOk));
    QCOMPARE(dlg->CountryNumber(), std::string("49"));
}

void FormsDialogsTest::installerSelectsLastChoiceWhileItsFileExists() {
    TVariantScope variant(TVariant::Installer);
    LanguageFixture fx;
    for (const char* name : {"prog.001", "prog.049", "PROG.001"})
        fx.Dir.Write(name, "x");
    CreateTranslator();
    auto dlg = MakeForm<TSelCountryDlg>();
    QComboBox* combo = dlg->CountryNrComboBox();
    QCOMPARE(RunModal(*dlg,
                      [&] {
                          // Two files give the number 01, but it is one entry, so the second Down
                          // already reaches 49.
                          QTest::keyClick(combo, Qt::Key_Down);
                          QTest::keyClick(combo, Qt::Key_Down);
                          QTest::keyClick(combo, Qt::Key_Return);
                      }),
             int(mrOk));
    QCOMPARE(dlg->CountryNumber(), std::string("49"));

    // Reopened: 49 is chosen again and Enter accepts it.
    int index = -1;
    // Starts as false, so that the second run has to prove OK is enabled without any key being
    // pressed.
    bool enabled = false;
    QCOMPARE(RunModal(*dlg,
                      [&] {
                          index = combo->currentIndex();
                          enabled = dlg->OKBtn()->isEnabled();
                          QTest::keyClick(combo, Qt::Key_Return);
                      }),
             int(mrOk));
    QCOMPARE(index, 1);
    QVERIFY(enabled);
    QCOMPARE(dlg->CountryNumber(), std::string("49"));

    // Its only file gone: 49 is no longer offered, nothing is chosen, OK is disabled.
    std::filesystem::remove(fx.Dir.File("prog.049"));
    QStringList offered;
    // The expected text is empty, so it starts with something else to tell an empty box from a
    // script that did not run.
    QString text = QStringLiteral("unset");
    QCOMPARE(RunModal(*dlg,
                      [&] {
                          // The numbers are collected again each time the dialog is shown;
                          // otherwise the removed file would still be offered here.
                          offered = items(combo);
                          text = combo->currentText();
                          enabled = dlg->OKBtn()->isEnabled();
                          QTest::keyClick(combo, Qt::Key_Escape);
                      }),
             int(mrCancel));
    QCOMPARE(offered, QStringList{"01"});
    QCOMPARE(text, QString());
    QVERIFY(!enabled);
}

void FormsDialogsTest::installerTyping() {
    TVariantScope variant(TVariant::Installer);
    LanguageFixture fx;
    fx.Dir.Write("prog.001", "x");
    fx.Dir.Write("prog.049", "x");
    CreateTranslator();
    auto dlg = MakeForm<TSelCountryDlg>();
    QComboBox* combo = dlg->CountryNrComboBox();
    const int result = RunModal(*dlg, [&] {
        // A chosen entry is left once the user types: OK waits for an offered number.
        QTest::keyClick(combo, Qt::Key_Down);
        QVERIFY(dlg->OKBtn()->isEnabled());
        // With the whole text selected the next key replaces it instead of adding to it.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, QStringLiteral("7"));
        QCOMPARE(combo->currentText(), QStringLiteral("7"));
        // Typing takes the box off the entry it was on. Index -1 means that the text belongs to no
        // entry.
        QCOMPARE(combo->currentIndex(), -1);
        QVERIFY(!dlg->OKBtn()->isEnabled());
        QTest::keyClicks(combo, QStringLiteral("7"));
        QTest::keyClick(combo, Qt::Key_Return);
        QVERIFY(dlg->IsModalShowing()); // 77 is not offered
        // An editable QComboBox adds typed text to its list on Enter unless told otherwise, and
        // that must not happen here.
        QCOMPARE(combo->count(), 2);    // and not added
        // Typing an offered number and Enter chooses that entry and accepts it.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, QStringLiteral("49"));
        // A complete, offered number alone does not enable OK; it is Enter that looks up the
        // entry, selects it and accepts.
        QVERIFY(!dlg->OKBtn()->isEnabled());
        QTest::keyClick(combo, Qt::Key_Return);
    });
    QCOMPARE(result, int(mrOk));
    QCOMPARE(dlg->CountryNumber(), std::string("49"));
    QCOMPARE(combo->currentIndex(), 1);
}

// The number consists of the second and third character of the extension, as far as they exist:
// .049 gives 49, .01234 gives 12 and .01 just 1. The length is not checked here; refusing short
// numbers is left to the dialog.
void FormsDialogsTest::countryNrOfFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("number");
    QTest::newRow("language file") << "/x/VORNAXEL.049"
                                   << "49";
    // The function looks at the extension alone and takes any program's file; choosing the right
    // files is the list's task.
    QTest::newRow("any file") << "README.044"
                              << "44";
    QTest::newRow("long extension") << "a.01234"
                                    << "12";
    QTest::newRow("short") << "a.01"
                           << "1";
    QTest::newRow("bare") << "a.0"
                          << "";
    // The dot belongs to the folder, so the name has no extension and no number.
    QTest::newRow("no extension") << "/x.y/name"
                                  << "";
}

void FormsDialogsTest::countryNrOfFile() {
    QFETCH(QString, file);
    QFETCH(QString, number);
    // A static function, so this test needs neither a form nor a translator.
    QCOMPARE(QStr(TSelCountryDlg::CountryNrOfFile(FilePath(AnsiStr(file)))), number);
}

void FormsDialogsTest::inputTakesTwoDigitsOnly() {
    LanguageFixture fx;
    CreateTranslator();
    auto dlg = MakeForm<TLngInput>();
    QLineEdit* edit = dlg->InputEdit();
    QCOMPARE(edit->text(), QString());
    QCOMPARE(dlg->OkBtn()->text(), QString());
    const int result = RunModal(*dlg, [&] {
        edit->setFocus();
        // The letter is swallowed and the digits around it are kept.
        QTest::keyClicks(edit, QStringLiteral("4a9"));
        QCOMPARE(edit->text(), QStringLiteral("49"));
        // The field holds two characters, so a third digit is dropped and does not replace one.
        QTest::keyClicks(edit, QStringLiteral("1"));
        QCOMPARE(edit->text(), QStringLiteral("49"));
        // Backspace arrives as a control character and must get through the digit filter.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("4"));
        QTest::keyClicks(edit, QStringLiteral(" -x"));
        // The umlaut is sent as a key together with its text, as a keyboard having that letter
        // would do.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Adiaeresis, QString(QChar(0xE4)),
                            Qt::NoModifier);
        QCOMPARE(edit->text(), QStringLiteral("4"));
        // Control keys pass: the paste key inserts the clipboard, up to the length limit.
        edit->clear();
        QApplication::clipboard()->setText(QStringLiteral("x123"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // The filter judges typed keys and not pasted text, so the x stays. The length limit does
        // apply and cuts x123 to x1.
        QCOMPARE(edit->text(), QStringLiteral("x1"));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("7"));
        QTest::keyClick(edit, Qt::Key_Return); // one digit: OK all the same
    });
    QCOMPARE(result, int(mrOk));
    // The caller reads the field after the dialog has closed, so its text must survive.
    QCOMPARE(edit->text(), QStringLiteral("7"));
}

void FormsDialogsTest::inputButtons() {
    LanguageFixture fx;
    CreateTranslator();
    auto dlg = MakeForm<TLngInput>();
    QLineEdit* edit = dlg->InputEdit();
    QCOMPARE(RunModal(*dlg,
                      [&] {
                          QTest::keyClicks(edit, QStringLiteral("44"));
                          // Cancelling does not undo what was typed: the next run finds 44 still
                          // in the field.
                          QTest::keyClick(edit, Qt::Key_Escape);
                      }),
             int(mrCancel));
    // The field is emptied only when the dialog is created.
    QString shown;
    QCOMPARE(RunModal(*dlg,
                      [&] {
                          shown = edit->text();
                          QTest::mouseClick(dlg->OkBtn(), Qt::LeftButton);
                      }),
             int(mrOk));
    QCOMPARE(shown, QStringLiteral("44"));
    // The Cancel button gives the same result as Escape.
    QCOMPARE(RunModal(*dlg, [&] { QTest::mouseClick(dlg->CancelBtn(), Qt::LeftButton); }),
             int(mrCancel));
}

void FormsDialogsTest::inputAcceptsKey_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << int('0') << true;
    QTest::newRow("9") << int('9') << true;
    // Control characters from 1 to 31 are accepted, so that editing keys and shortcuts keep
    // working.
    QTest::newRow("backspace") << 8 << true;
    QTest::newRow("ctrl-a") << 1 << true;
    QTest::newRow("unit separator") << 31 << true;
    // Zero lies just below that range and is refused.
    QTest::newRow("nul") << 0 << false;
    QTest::newRow("blank") << int(' ') << false;
    // Slash (47) and colon (58) are the direct neighbours of the digits 48 to 57 and catch a range
    // that is one too wide.
    QTest::newRow("slash") << int('/') << false;
    QTest::newRow("colon") << int(':') << false;
    QTest::newRow("letter") << int('a') << false;
    // 127 is a control character too, but it lies outside the low range and is refused.
    QTest::newRow("delete") << 127 << false;
    // Unicode gives this character and the next one a digit value, so a test by Unicode properties
    // could let them in. Just the ASCII digits count.
    QTest::newRow("superscript two") << 0xB2 << false;
    QTest::newRow("arabic-indic three") << 0x663 << false;
}

void FormsDialogsTest::inputAcceptsKey() {
    QFETCH(int, code);
    QFETCH(bool, accepted);
    QCOMPARE(TLngInput::AcceptsKey(QChar(code)), accepted);
}

void FormsDialogsTest::dialogsShowTheirTextsUnclipped_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("installer");
    QTest::addColumn<QString>("number");
    // Two languages with four dialogs each make eight rows. The country dialog appears twice
    // because its controls differ between the variants; for the other two the converter variant is
    // used.
    for (const char* number : {"049", "044"}) {
        QTest::addRow("country converter %s", number) << "country" << false << number;
        QTest::addRow("country installer %s", number) << "country" << true << number;
        QTest::addRow("input %s", number) << "input" << false << number;
        QTest::addRow("template %s", number) << "template" << false << number;
    }
}

// Every label and button shows its whole text with the project's own language sources; with
// FORMS_SCREENSHOT_DIR set, each dialog is also saved as a picture there.
void FormsDialogsTest::dialogsShowTheirTextsUnclipped() {
    QFETCH(QString, dialog);
    QFETCH(bool, installer);
    QFETCH(QString, number);
    // Set before the form is made, as in the other tests; rows without the installer flag name the
    // converter explicitly.
    TVariantScope variant(installer ? TVariant::Installer : TVariant::Converter);
    LanguageFixture fx("vornaxel");
    const std::vector<std::string> lines = sourceLines(AnsiStr(number));
    // Catches a wrong source folder: without its files there would be no lines, and the dialogs
    // would be measured with keys instead of texts.
    QVERIFY(lines.size() > 10);
    fx.WriteLanguage(AnsiStr(number), lines);
    // Gives the country dialog a numbered file besides the language file itself.
    fx.Dir.Write("vornaxel.001", "x");
    CreateTranslator();
    // LoadLanguage reads the file named here, so the name must be set first. The form is made
    // after loading, so that it is created with the translated texts.
    Translator->LanguageFileName = fx.LanguageFile(AnsiStr(number));
    QVERIFY(Translator->LoadLanguage());

    std::unique_ptr<TForm> form;
    if (dialog == QLatin1String("country"))
        form = MakeForm<TSelCountryDlg>();
    else if (dialog == QLatin1String("input"))
        form = MakeForm<TLngInput>();
    else
        form = MakeForm<TLForm2>();
    QVERIFY(form->windowTitle() != QStringLiteral("~SELECT_COUNTRY"));
    // A key that found no text keeps its leading ~, so this holds for the titles of all three
    // dialogs.
    QVERIFY(!form->windowTitle().startsWith(u'~'));
    form->show();
    // Sizes and positions are final only after the window has been laid out and shown, so
    // measuring waits for that.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->width() >= form->minimumSizeHint().width());
    QVERIFY(form->height() >= form->minimumSizeHint().height());
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Hidden widgets need no room, for example the file list in the installer variant.
        if (!w->isVisible())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else
            continue;
        // The object name goes into the message because a row checks many widgets and the failing
        // line alone would not tell which.
        QVERIFY2(!text.startsWith(u'~'), qPrintable(w->objectName() + ": " + text));
        // The size hint is the room the widget asks for to show its whole text, so anything
        // narrower would cut it off.
        QVERIFY2(w->width() >= w->sizeHint().width(),
                 qPrintable(w->objectName() + " too narrow for \"" + text + "\""));
        // The position is converted to the form's coordinates first, since a widget may lie inside
        // other containers. A part that sticks out on any side fails.
        QVERIFY2(form->rect().contains(QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size())),
                 qPrintable(w->objectName() + " outside the window"));
    }
    const QByteArray dir = qgetenv("FORMS_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        // The row's name becomes the file name, with blanks replaced: "country installer 049" is
        // saved as country_installer_049.png.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        QVERIFY(form->grab().save(QString::fromLocal8Bit(dir) + u'/' + name + ".png"));
    }
}

// The dialogs need a running application object, which this macro creates before it runs the
// slots.
QTEST_MAIN(FormsDialogsTest)
#include "FormsDialogsTest.moc"
