/*
 * Drives the language editor form through its own menu handlers and compares the text shown, the
 * message boxes raised and the bytes written with exact expectations. A test builds a main form
 * over a fixture folder, takes the editor that comes into being with it, fills the text and calls
 * a handler. Message and input boxes are answered from a script in the fixture, while real modal
 * windows are operated by a callback that has to be registered before the call that opens them.
 * The global Translator is shared state: it holds the used keys, the current file name and the
 * scrambling switch that the handlers work on, so tests set it just before acting. Tests with a
 * matching _data slot run once per row, often for both program variants.
 */
#include "Application.h"
#include "BitBtn.h"
#include "CodePage.h"
#include "FileListBox.h"
#include "LSelCos.h"
#include "LanguageFixture.h"
#include "Lgmfor2s.h"
#include "LngCheck.h"
#include "LngEdMemo.h"
#include "LngInps.h"
#include "LngProblemLines.h"
#include "Lngedits.h"
#include "ModalDriver.h"
#include "Printer.h"
#include "QtDialogs.h"
#include "QtLanguage.h"
#include "QtText.h"
#include "ShippedLanguages.h"
#include "VariantScope.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>

namespace {

// A concrete main form with nothing of its own. Creating it is what brings the global LngEditor
// into existence, and its EditLanguage and TranslateForm are called by the tests that need the
// real way into the editor.
class TMain : public TLgMForm2 {
public:
    explicit TMain(QWidget* owner) : TLgMForm2(owner) {}
};

// Default content of the 049 file. "~CANCEL=~CANCEL" has its own key as value, the form that the
// search and the count treat as untranslated.
const std::vector<std::string> kGerman = {"~OK=OK", "~CANCEL=~CANCEL", "~FILE=&Datei"};

// One editor with its fixture folder. The raw pointers are borrowed: the application owns the
// forms and the destructor below has them destroyed. An Editor must therefore not be copied, since
// a second destructor would destroy the components again.
struct Editor {
    LanguageFixture f;
    TMain* main = nullptr;
    TLngEditor* ed = nullptr;
    TLngEdMemo* memo = nullptr;

    // The language file is written before the main form is created, so it is in place while the
    // forms are built. LngEditor is read only after CreateForm, because the global belongs to the
    // forms just created.
    explicit Editor(const std::vector<std::string>& german = kGerman) {
        f.WriteLanguage("049", german);
        main = Application().CreateForm<TMain>();
        ed = LngEditor;
        memo = ed->LngEdMemo();
    }
    // A destructor body runs before the members are destroyed, so the forms go while the fixture
    // f, with its folder and scripted boxes, still exists.
    ~Editor() { Application().DestroyComponents(); }
    // Replaces the whole text through SetLines, taking the strings as code page 1252 bytes. Tests
    // that need other characters call setPlainText on the memo instead.
    void setLines(const std::vector<std::string>& lines) {
        TStringList list;
        for (const auto& l : lines)
            list.Add(l);
        memo->SetLines(list);
    }
    // The selection as code page 1252 bytes, to be compared with byte strings. For characters
    // outside that code page, tests compare textCursor().selectedText() directly.
    std::string selection() const { return AnsiStr(memo->textCursor().selectedText()); }
    // Appends at the end of the text and leaves the existing content alone. Unlike setLines this
    // counts as a user's edit, so it can be undone and marks the text as modified; tests of
    // unsaved changes depend on that. A text starting with "\n" begins a new line.
    void type(const QString& text) {
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(text); // as typed: one undo step, the text changed
    }
    std::string title() const { return ed->windowTitle().toStdString(); }
};

// An editor of one of the two programs (the variant is the program's while it is built).
struct VariantEditor {
    // Members are initialised in the order of their declaration, so the variant is already set
    // when the editor is built. The editor is held by pointer and is destroyed first, while the
    // variant still applies.
    explicit VariantEditor(bool installer)
        : variant(installer ? TVariant::Installer : TVariant::Converter),
          editor(std::make_unique<Editor>()) {}
    TVariantScope variant; // outlives the editor
    std::unique_ptr<Editor> editor;
};

// Shared rows for tests whose only parameter is the program variant. The column name must stay
// "installer", since the tests fetch it by that name.
void variantRows() {
    QTest::addColumn<bool>("installer");
    QTest::newRow("converter") << false;
    QTest::newRow("installer") << true;
}

// The lines the missing-translation search stops on, found by running it.
std::vector<int> searchStops(Editor& e) {
    std::vector<int> stops;
    // The first click starts the search from the top. If nothing is missing it raises the box at
    // once, the loop does not run and the result is empty.
    e.ed->LngEdSearchMissingMenuClick();
    // The search reports its end with a message box, so an empty box list means it stopped on a
    // line. The limit of 1000 ends the loop if the search were to go round without ever reporting.
    // Boxes raised earlier must have been cleared, or the loop would not start.
    while (e.f.Boxes.Boxes().empty() && stops.size() < 1000) {
        // NextLine is where the search will go on, one past the hit. A stop on line index 1 leaves
        // NextLine at 2, so 1 is recorded.
        stops.push_back(e.ed->NextLine - 1);
        e.ed->EdSearchContinueClick();
    }
    // Removes the "nothing found" box, so that a caller counting boxes afterwards does not meet
    // it.
    e.f.Boxes.Clear();
    return stops;
}

// Picks the number in either version of the country dialog and presses OK.
void openNumber(const std::string& file, const std::string& number) {
    // Only registers the callback; it runs when a modal window opens. So openNumber has to be
    // called before LngEdOpenMenuClick. The strings are captured by value because this function
    // has returned by then.
    WhenModal([file, number](QWidget* modal) {
        auto* dlg = qobject_cast<TSelCountryDlg*>(modal);
        QVERIFY(dlg);
        // A null combo box tells the two versions of the dialog apart: one picks from a combo box,
        // the other from a file list with a number field beside it.
        if (QComboBox* combo = dlg->CountryNrComboBox()) {
            const int index = combo->findText(QStr(number));
            combo->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt sends only for a user's choice.
            // Without this the dialog would not see the selection as made by hand.
            emit combo->activated(index); // as a user's choice
        } else {
            // In this version the file and the number are set separately, so both arguments have
            // to name the same language, such as "prog.001" and "01".
            dlg->CountryFileListBox()->SetFileName(FilePath(file));
            dlg->CountryNr()->setText(QStr(number));
        }
        dlg->findChild<QPushButton*>("OKBtn")->click();
    });
}

// Answers the number prompt of Save As. Like openNumber it must be called before the handler. The
// two digits typed become a three-digit extension: "44" leads to prog.044.
void saveAsNumber(const std::string& number) {
    WhenModal([number](QWidget* modal) {
        auto* dlg = qobject_cast<TLngInput*>(modal);
        QVERIFY(dlg);
        dlg->InputEdit()->setText(QStr(number));
        dlg->OkBtn()->click();
    });
}

} // namespace

// QtTest runs the private slots as tests, and a slot named like a test with _data added supplies
// its rows. QVERIFY and QCOMPARE return from the function they stand in when they fail, so
// clean-up has to sit in destructors or come before the comparisons.
class LngEditorTest : public QObject {
    Q_OBJECT
private slots:
    // New turns the used keys into a template with empty values and names it 000, and Save then
    // writes it scrambled with CR LF. The text is filled with two lines first because New
    // overwrites lines that exist and adds none.
    void newThenSaveWritesTheEmptyTemplate() {
        Editor e;
        TStringList used;
        used.Add("~CANCEL=~CANCEL");
        used.Add("~OK=OK");
        Translator->UsedKeys.Assign(used);
        e.memo->SetLines(used);
        e.ed->LngEdNewMenuClick();
        QCOMPARE(e.memo->Lines().Lines(), (std::vector<std::string>{"~CANCEL=", "~OK="}));
        QCOMPARE(Translator->CurrentLanguageFileName, e.f.LanguageFile("000"));
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.000"),
                 ScrambleLine("~CANCEL=") + "\r\n" + ScrambleLine("~OK=") + "\r\n");
    }

    // New writes key i over line i, as far as both lists reach. With three lines and two keys the
    // third line "z" stays; with one line and two keys only "~A=" appears.
    void newWorksInPlace() {
        Editor e;
        TStringList used;
        used.Add("~A=a");
        used.Add("~B=b");
        Translator->UsedKeys.Assign(used);
        e.setLines({"x", "y", "z"});
        e.ed->LngEdNewMenuClick();
        QCOMPARE(e.memo->Lines().Lines(), (std::vector<std::string>{"~A=", "~B=", "z"}));
        e.setLines({"only"});
        e.ed->LngEdNewMenuClick();
        QCOMPARE(e.memo->Lines().Lines(), (std::vector<std::string>{"~A="}));
    }

    void openThenSaveWritesTheOpenedFileUnchanged() {
        Editor e;
        // "\xE9" is e acute in code page 1252. It shows that a byte above 127 comes through
        // descrambling, the text and scrambling unchanged.
        e.f.WriteLanguage("001", {"~OK=Bien", "~FILE=&Fichier \xE9"});
        // Taken before opening, so that the comparison after Save is with the bytes the fixture
        // wrote and not with what the editor made of them.
        const std::string stored = e.f.Dir.Read("prog.001");
        openNumber("prog.001", "01");
        e.ed->LngEdOpenMenuClick();
        QCOMPARE(Translator->CurrentLanguageFileName, e.f.LanguageFile("001"));
        QCOMPARE(e.memo->Lines().Lines(),
                 (std::vector<std::string>{"~OK=Bien", "~FILE=&Fichier \xE9"}));
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.001"), stored);
        // The loaded language's file was not touched.
        QCOMPARE(Translator->LanguageFileName, e.f.LanguageFile("049"));
    }

    // Started fresh, the program has used a few keys only; the editor shows them first and the
    // rest of the file after them. Save without an edit writes the file as it was (its order,
    // its line breaks: diff-clean); after an edit every line stays where the file had it, the
    // edited one changed, and the used keys the file lacked follow at its end, untranslated.
    void editLanguageThenSaveKeepsEveryLine_data() {
        QTest::addColumn<bool>("installer");
        QTest::addColumn<QString>("shipped");
        QTest::newRow("converter, small file") << false << QString();
        QTest::newRow("installer, small file") << true << QString();
        QTest::newRow("converter, vornaxel.049") << false << QStringLiteral("vornaxel.049");
        QTest::newRow("installer, setup.044") << true << QStringLiteral("setup.044");
    }
    // Goes through EditLanguage, as a user does, instead of filling the text by hand. The same
    // open, save and close is run three times: without an edit, with one, and without one again.
    void editLanguageThenSaveKeepsEveryLine() {
        QFETCH(bool, installer);
        QFETCH(QString, shipped);
        TVariantScope variant(installer ? TVariant::Installer : TVariant::Converter);
        struct Restore { // also when a comparison fails: no main window is left behind
            ~Restore() { Application().DestroyComponents(); }
        } restore;
        LanguageFixture f;
        // The small file gathers the cases in which writing back could lose or move a line: a
        // comment, a key named as unused, a key that occurs twice and a value left empty. The
        // shipped files are copied byte for byte under the name prog.049.
        if (shipped.isEmpty())
            f.WriteLanguage("049", {"# a comment", "~UNUSED=nie benutzt", "~OK=&Gut",
                                    "~PROGNAME=Mein Programm", "~UNTRANSLATED=", "~OK=zweites",
                                    "~ZZZ=letzte"});
        else
            WriteFileBytes(f.LanguageFile("049"), ReadFileBytes(std::string(LANGUAGE_PROGRAM_DIR) +
                                                                "/" + shipped.toStdString()));
        const std::string before = f.Dir.Read("prog.049");
        auto* main = Application().CreateForm<TMain>();
        // A precondition of the check below: with no used keys there would be no UsedKeys[0] to
        // compare the first line with.
        QVERIFY(Translator->UsedKeys.Count() > 0);
        std::string edited; // the text's last line, as it was before the edit
        bool shownFirst = false;
        // Runs one editing session. The callback is registered first, then EditLanguage opens the
        // editor, and the callback saves and ends it from inside. The outer variables are captured
        // by reference, so they must outlive the session; edit is taken by value.
        const auto save = [&](bool edit) {
            WhenModal([&, edit](QWidget* modal) {
                auto* editor = qobject_cast<TLngEditor*>(modal);
                QVERIFY(editor);
                TLngEdMemo* memo = editor->LngEdMemo();
                // The used keys come first in the text.
                shownFirst = KeyOfLine(memo->Line(0)) == KeyOfLine(Translator->UsedKeys[0]);
                if (edit) {
                    // Remembered before typing. The text shows the used keys first, so its last
                    // line may stand anywhere in the file; the comparison below uses this string
                    // to recognise it.
                    edited = memo->Line(memo->LineCount() - 1);
                    memo->moveCursor(QTextCursor::End);
                    memo->insertPlainText(QStringLiteral("x")); // as typed
                }
                editor->LngEdSaveMenuClick();
                // End comes after Save, so the text is unmodified by then and no question about
                // unsaved changes gets in the way.
                editor->LngEdEndMenuClick();
            });
            main->EditLanguage();
        };
        save(false);
        QVERIFY(shownFirst);
        QCOMPARE(f.Dir.Read("prog.049"), before);
        save(true);
        const std::string after = f.Dir.Read("prog.049");
        TStringList a, b;
        a.SetText(before);
        b.SetText(after);
        // Cuts out the two bytes at the first line break. With a bare LF the second one would be
        // the first byte of the next line, and the comparison would fail.
        QCOMPARE(after.substr(after.find_first_of("\r\n"), 2), std::string("\r\n"));
        QVERIFY(b.Count() >= a.Count());
        // Compares line by line at the same index, so a moved line would show up as a difference
        // too. Exactly one difference is accepted, and it has to be the edited line with "x"
        // added.
        int changed = 0;
        for (int i = 0; i < a.Count(); ++i) {
            if (a[i] == b[i])
                continue;
            ++changed;
            QCOMPARE(DescrambleLine(a[i]), edited);
            QCOMPARE(DescrambleLine(b[i]), edited + "x");
        }
        QCOMPARE(changed, 1);
        // What follows the file's lines: used keys it lacked, each untranslated.
        for (int i = a.Count(); i < b.Count(); ++i) {
            const std::string plain = DescrambleLine(b[i]);
            // Untranslated covers two forms here, an empty value as in "~A=" and the key itself as
            // in "~A=~A".
            QVERIFY2(ValueOfLine(plain).empty() || ValueOfLine(plain) == KeyOfLine(plain),
                     plain.c_str());
            // A key the file already had must not be appended again, or it would stand there twice
            // with the added line untranslated.
            for (const auto& old : a.Lines())
                QVERIFY(KeyOfLine(DescrambleLine(old)) != KeyOfLine(plain));
        }
        // Saved again without an edit: not a byte moves.
        save(false);
        QCOMPARE(f.Dir.Read("prog.049"), after);
    }

    // Open + Save keeps a file's line breaks (LF stays LF, CR LF stays CR LF), without an edit
    // byte for byte, after one in every other line.
    void openThenSaveKeepsTheLineBreaks_data() {
        QTest::addColumn<QString>("lineBreak");
        QTest::newRow("LF") << QStringLiteral("\n");
        QTest::newRow("CR LF") << QStringLiteral("\r\n");
        QTest::newRow("CR") << QStringLiteral("\r");
    }
    // The file is built by hand with the row's line break, also after its last line. That final
    // break shows as no extra line, so the typed "x" lands on "~B=b" and gives "~B=bx", and the
    // break follows it again on saving.
    void openThenSaveKeepsTheLineBreaks() {
        QFETCH(QString, lineBreak);
        const std::string br = lineBreak.toStdString();
        Editor e;
        const std::string stored = ScrambleLine("~OK=Bien") + br + ScrambleLine("~B=b") + br;
        WriteFileBytes(e.f.LanguageFile("001"), stored);
        openNumber("prog.001", "01");
        e.ed->LngEdOpenMenuClick();
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.001"), stored);
        e.type(QStringLiteral("x"));
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.001"),
                 ScrambleLine("~OK=Bien") + br + ScrambleLine("~B=bx") + br);
    }

    // The editor builds its menus in code: in every shipped language of both programs, no two
    // titles of its menu bar and no two items of one menu share an accelerator letter.
    void menusHaveDistinctAcceleratorsInEveryLanguage_data() {
        QTest::addColumn<QString>("file");
        // One row per combination of language and program, named after the file, so a failure
        // names the language file whose accelerators clash.
        for (const TShippedLanguage& l : ShippedLanguages(LANGUAGE_LIST))
            for (const char* program : {"vornaxel", "setup"}) {
                const QString file = QString::fromLatin1(program) + QStringLiteral(".") +
                                     QString::fromStdString(l.Number);
                QTest::newRow(file.toUtf8().constData()) << file;
            }
    }
    void menusHaveDistinctAcceleratorsInEveryLanguage() {
        QFETCH(QString, file);
        // Finds the accelerator as Qt reads it: the first "&" that is not doubled, with "&&"
        // standing for a literal ampersand. In "Save && &Quit" the pair is skipped and the result
        // is "q". An "&" at the very end marks nothing, hence the bound i + 1. Lower case makes
        // "&S" and "&s" clash.
        const auto letter = [](const QString& text) -> QChar {
            for (int i = 0; i + 1 < text.size(); ++i) {
                if (text[i] != QLatin1Char('&'))
                    continue;
                if (text[i + 1] == QLatin1Char('&')) {
                    ++i;
                    continue;
                }
                return text[i + 1].toLower();
            }
            // A null character stands for no accelerator; the caller skips such items, so several
            // of them do not count as a clash.
            return {};
        };
        const std::vector<std::string> none;
        Editor e(none);
        WriteFileBytes(e.f.LanguageFile("049"),
                       ReadFileBytes(std::string(LANGUAGE_PROGRAM_DIR) + "/" + file.toStdString()));
        // The editor was built with an empty 049 file. That file has now been replaced, so it has
        // to be loaded again and the form translated before the menus carry the texts under test.
        Translator->LoadLanguage();
        e.ed->TranslateForm();
        auto* bar = e.ed->findChild<QMenuBar*>(QStringLiteral("LngEditorMenu"));
        QVERIFY(bar);
        const auto actions = [](const QWidget* w) {
            const QList<QAction*> list = w->actions();
            return std::vector<QAction*>(list.begin(), list.end());
        };
        // Accelerators have to differ only among items seen together. The menu bar's titles form
        // one group and the items of each of its menus another.
        std::vector<std::vector<QAction*>> groups = {actions(bar)};
        for (QAction* title : bar->actions())
            if (title->menu())
                groups.push_back(actions(title->menu()));
        // The bar and at least two menus. Without this the test would pass without comparing
        // anything if the menus were not found.
        QVERIFY(groups.size() >= 3);
        for (const auto& group : groups) {
            std::map<QChar, QString> taken;
            for (QAction* action : group) {
                if (action->isSeparator())
                    continue;
                // A text still starting with "~" is a key for which the language file had no
                // translation.
                QVERIFY2(!action->text().startsWith(QLatin1Char('~')), qPrintable(action->text()));
                const QChar c = letter(action->text());
                if (c.isNull())
                    continue;
                // emplace leaves an existing entry alone. If the letter is taken, fresh is false
                // and at points to the item that had it first, so the message can name both.
                const auto [at, fresh] = taken.emplace(c, action->text());
                QVERIFY2(fresh, qPrintable(file + QStringLiteral(": \"") + action->text() +
                                           QStringLiteral("\" and \"") + at->second +
                                           QStringLiteral("\" share &") + c));
            }
        }
    }

    // Qt's own texts (buttons of its dialogs) follow every shipped language.
    void qtLanguageOfEveryShippedLanguage() {
        const std::vector<TShippedLanguage> languages = ShippedLanguages(LANGUAGE_LIST);
        for (const TShippedLanguage& l : languages)
            // English is Qt's own: nothing to load.
            QCOMPARE(QtLanguageOfCountry(l.Number), l.Code == "en" ? std::string() : l.Code);
        // Keeps the loop from passing on an empty or cut-off list of languages.
        QVERIFY(languages.size() >= 4);
    }

    void openOfAnUnreadableFileReportsAndKeepsTheText() {
        Editor e;
        e.setLines({"~KEEP=1"});
        e.f.WriteLanguage("001", {"~OK=Bien"});
        WhenModal([&e](QWidget* modal) {
            auto* dlg = qobject_cast<TSelCountryDlg*>(modal);
            dlg->CountryFileListBox()->SetFileName(FilePath("prog.001"));
            dlg->CountryNr()->setText("01");
            // The file is removed after it was chosen and before OK, so the dialog still has a
            // selection and the failure comes from reading the file.
            std::filesystem::remove(e.f.LanguageFile("001"));
            dlg->findChild<QPushButton*>("OKBtn")->click();
        });
        e.ed->LngEdOpenMenuClick();
        QCOMPARE(e.memo->Lines().Lines(), std::vector<std::string>{"~KEEP=1"});
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        QCOMPARE(e.f.Boxes.Boxes()[0].Type, mtError);
        // The current name already points to the chosen file although its content was not loaded,
        // while the text is still the old one. A later Save would go by that name.
        QCOMPARE(Translator->CurrentLanguageFileName, e.f.LanguageFile("001"));
    }

    void saveAsAsksBeforeOverwriting() {
        Editor e;
        e.setLines({"~OK=Fine"});
        e.f.WriteLanguage("044", {"~OK=Old"});
        const std::string before = e.f.Dir.Read("prog.044");
        saveAsNumber("44");
        // Scripts the answer to the next box only. Cancel has to leave the file's bytes and the
        // current file name as they were.
        e.f.Boxes.AnswerNext(mrCancel);
        e.ed->LngEdSaveAsMenuClick();
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        QCOMPARE(e.f.Boxes.Boxes()[0].Type, mtConfirmation);
        QCOMPARE(e.f.Boxes.Boxes()[0].Buttons, mbOK | mbCancel);
        QVERIFY(e.f.Boxes.Boxes()[0].Text.find("prog.044") != std::string::npos);
        QCOMPARE(e.f.Dir.Read("prog.044"), before);
        QCOMPARE(Translator->CurrentLanguageFileName, e.f.LanguageFile("049"));
        saveAsNumber("44");
        // No answer is scripted this time. The fixture's own answer lets the write go ahead, and
        // the current name moves to 044 only now.
        e.ed->LngEdSaveAsMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.044"), ScrambleLine("~OK=Fine") + "\r\n");
        QCOMPARE(Translator->CurrentLanguageFileName, e.f.LanguageFile("044"));
        // A new number is written without asking; one digit writes nothing.
        saveAsNumber("33");
        e.ed->LngEdSaveAsMenuClick();
        QVERIFY(FileExists(e.f.LanguageFile("033")));
        // Still two boxes, one for each attempt at 044. Saving as 033 added none, since no such
        // file existed.
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(2));
        saveAsNumber("5");
        e.ed->LngEdSaveAsMenuClick();
        QVERIFY(!FileExists(e.f.LanguageFile("05")));
        QCOMPARE(Translator->CurrentLanguageFileName, e.f.LanguageFile("033"));
    }

    // With Scrambled off, the line is written as plain text, still with CR LF at its end.
    void plainFilesWhenScramblingIsOff() {
        Editor e;
        Translator->Scrambled = false;
        e.setLines({"~OK=Gut"});
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.049"), std::string("~OK=Gut\r\n"));
    }

    // Positions count a line break as two characters. The lines before the first hit give 4 + 2 =
    // 6, and the next line starts at 6 + 3 + 2 = 11. "~A=~a" is passed over because its value
    // differs from the key in case, while an empty line and a line without "=" both count as
    // missing.
    void missingTranslationSearchWrapsAfterNothingFound() {
        Editor e;
        e.setLines({"~A=x", "~A=", "~A=~a", "~A=~A", "", "~B=y", "~NOVALUE"});
        e.ed->LngEdSearchMissingMenuClick();
        QCOMPARE(e.memo->SelStart(), 6); // "~A=x" + CR LF
        QCOMPARE(e.memo->SelLength(), 1);
        QCOMPARE(e.ed->NextLine, 2);
        QCOMPARE(e.ed->NextOffset, 11);
        e.ed->EdSearchContinueClick();
        QCOMPARE(e.memo->SelStart(), 18); // "~A=~A", past "~A=~a"
        e.ed->EdSearchContinueClick();
        QCOMPARE(e.memo->SelStart(), 25); // the empty line
        e.ed->EdSearchContinueClick();
        QCOMPARE(e.selection(), std::string("~"));
        QCOMPARE(e.memo->SelStart(), 33); // "~NOVALUE"
        QVERIFY(e.f.Boxes.Boxes().empty());
        // Past the last hit the search reports once, drops the selection and sets NextLine back to
        // 0, so the next click begins at the top and finds position 6 again.
        e.ed->EdSearchContinueClick();
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        QCOMPARE(e.f.Boxes.Boxes()[0].Type, mtInformation);
        QCOMPARE(e.ed->NextLine, 0);
        QCOMPARE(e.memo->SelLength(), 0);
        e.ed->EdSearchContinueClick();
        QCOMPARE(e.memo->SelStart(), 6);
    }

    void textSearch_data() {
        // Texts are CP1252 bytes.
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<int>("start");
        QTest::addColumn<QByteArray>("selected");
        // Start positions count CR LF as two. "~OK=OK" takes 6 + 2 = 8, and "~FILE=&" takes 7
        // more, so "Datei" starts at 15. The third line starts at 8 + 12 + 2 = 22, its value at
        // 25, and the small e acute seven characters further at 32.
        QTest::newRow("datei") << QByteArray("datei") << 15 << QByteArray("Datei");
        QTest::newRow("u umlaut finds the capital")
            << QByteArray("\xFC") << 25 << QByteArray("\xDC");
        // e acute is not upper-cased, so only the small one is found, not the capital before it.
        QTest::newRow("e acute") << QByteArray("\xE9") << 32 << QByteArray("\xE9");
    }
    void textSearch() {
        QFETCH(QByteArray, typed);
        QFETCH(int, start);
        QFETCH(QByteArray, selected);
        Editor e;
        // The third string is split after "\xDC" because the "b" and "e" that follow are hex
        // digits and would be read as part of the escape.
        e.setLines({"~OK=OK", "~FILE=&Datei",
                    "~X=\xDC"
                    "ber \xC9t\xE9"});
        e.f.Boxes.InputNext(typed.toStdString());
        e.ed->EdSearchDummyMenuClick();
        QCOMPARE(e.f.Boxes.Inputs().size(), size_t(1));
        QCOMPARE(e.f.Boxes.Inputs()[0].Caption, BuiltInMessages[7]);
        QCOMPARE(e.f.Boxes.Inputs()[0].Prompt, BuiltInMessages[8]);
        QCOMPARE(e.memo->SelStart(), start);
        QCOMPARE(e.selection(), selected.toStdString());
    }

    // After a hit the search goes on with the next line, not the next character. The second "ab"
    // of the first line, at 6, is passed over, and the next stop is 8 + 2 + 3 = 13. The text is
    // kept in upper case, which is why 150 times "b" is stored as 100 times "B".
    void textSearchFindsEachLineOnceAndKeepsTheLastText() {
        Editor e;
        e.setLines({"~A=ab ab", "~B=ab"});
        e.f.Boxes.InputNext(std::string("AB"));
        e.ed->EdSearchDummyMenuClick();
        QCOMPARE(e.memo->SelStart(), 3);
        e.ed->EdSearchContinueClick();
        QCOMPARE(e.memo->SelStart(), 13);
        e.ed->EdSearchContinueClick();
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        // A cancelled input box searches for the previous text again.
        e.f.Boxes.InputNext(std::nullopt);
        e.ed->EdSearchDummyMenuClick();
        QCOMPARE(e.f.Boxes.Inputs().back().Default, std::string("AB"));
        QCOMPARE(e.memo->SelStart(), 3);
        // At most 100 characters are searched for.
        e.f.Boxes.InputNext(std::string(150, 'b'));
        e.ed->EdSearchDummyMenuClick();
        QCOMPARE(e.ed->SearchString, std::string(100, 'B'));
    }

    // The search text keeps every character as typed: one that code page 1252 lacks is found
    // as itself and never stands for a "?", and find-next goes on with it.
    void textSearchFindsWhatWasTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("nextLine");
        QTest::addColumn<int>("nextColumn");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("nextSelected");
        const QString mixed = QStringLiteral("~A=why?\n~B=z\u0142o\n~C=ok?\n~D=\u0142");
        QTest::newRow("l stroke, not a question mark")
            << mixed << QStringLiteral("\u0142") << 1 << 4 << 3 << 3 << QStringLiteral("\u0142")
            << QStringLiteral("\u0142");
        QTest::newRow("question mark, not an l stroke")
            << mixed << QStringLiteral("?") << 0 << 6 << 2 << 5 << QStringLiteral("?")
            << QStringLiteral("?");
        QTest::newRow("cjk") << QStringLiteral("~A=?\n~B=\u4E2D\u6587\n~C=x\u4E2D")
                             << QStringLiteral("\u4E2D") << 1 << 3 << 2 << 4
                             << QStringLiteral("\u4E2D") << QStringLiteral("\u4E2D");
        // Outside the basic plane: one character of two positions.
        const QString ext = QString::fromUtf8("\xF0\xA0\x80\x80");
        QTest::newRow("cjk outside the basic plane")
            << QStringLiteral("~A=??\n~B=") + ext + QStringLiteral("?\n~C=?") + ext << ext << 1 << 3
            << 2 << 4 << ext << ext;
        QTest::newRow("u umlaut finds both cases")
            << QStringLiteral("~A=\u00DCber\n~B=?\n~C=gr\u00FCn") << QStringLiteral("\u00FC") << 0
            << 3 << 2 << 5 << QStringLiteral("\u00DC") << QStringLiteral("\u00FC");
        // A nextLine of -1 says there is no second hit, so the test expects the message box
        // instead. The capital typed also shows that ignoring case works together with a letter
        // outside the code page.
        QTest::newRow("l stroke with other text")
            << mixed << QStringLiteral("Z\u0142") << 1 << 3 << -1 << 0 << QStringLiteral("z\u0142")
            << QString();
    }
    void textSearchFindsWhatWasTyped() {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, nextLine);
        QFETCH(int, nextColumn);
        QFETCH(QString, selected);
        QFETCH(QString, nextSelected);
        Editor e;
        e.memo->setPlainText(text);
        e.f.Boxes.InputNextUtf8(typed.toStdString());
        e.ed->EdSearchDummyMenuClick();
        // LineStart turns line and column into a position, so the rows need not count line breaks.
        // Lines and columns in the rows start at 0.
        QCOMPARE(e.memo->SelStart(), e.memo->LineStart(line) + column);
        QCOMPARE(e.memo->textCursor().selectedText(), selected);
        e.ed->EdSearchContinueClick();
        if (nextLine < 0) {
            QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        } else {
            QVERIFY(e.f.Boxes.Boxes().empty());
            QCOMPARE(e.memo->SelStart(), e.memo->LineStart(nextLine) + nextColumn);
            QCOMPARE(e.memo->textCursor().selectedText(), nextSelected);
        }
        // The box proposes the text again with every character, and a cancelled box searches
        // for it from the top.
        e.f.Boxes.InputNextUtf8(std::nullopt);
        e.ed->EdSearchDummyMenuClick();
        // The box proposes the text in the form the search keeps, not as it was typed, so the
        // expectation goes through the same SearchForm.
        QCOMPARE(QString::fromStdString(e.f.Boxes.Inputs().back().DefaultUtf8),
                 TLngEdMemo::SearchForm(typed));
        QCOMPARE(e.memo->SelStart(), e.memo->LineStart(line) + column);
    }

    // The limit counts characters, whatever their script.
    void textSearchKeepsAtMost100Characters_data() {
        QTest::addColumn<QString>("character");
        QTest::newRow("cjk") << QStringLiteral("\u4E2D");
        QTest::newRow("outside the basic plane") << QString::fromUtf8("\xF0\xA0\x80\x80");
        QTest::newRow("l stroke") << QStringLiteral("\u0142");
    }
    void textSearchKeepsAtMost100Characters() {
        QFETCH(QString, character);
        Editor e;
        e.f.Boxes.InputNextUtf8(character.repeated(150).toStdString());
        e.ed->EdSearchDummyMenuClick();
        // The limit is neither bytes nor QString positions: 100 characters outside the basic plane
        // are 200 positions and 400 bytes of UTF-8. Cutting by either would keep fewer or split a
        // character.
        QCOMPARE(QString::fromStdString(e.ed->SearchString), character.repeated(100));
    }

    void printingKeepsEveryLineOnItsPage_data() {
        QTest::addColumn<bool>("installer");
        QTest::newRow("converter") << false;
        QTest::newRow("installer") << true;
    }
    // Prints 71 lines to a recording printer with a page of 7000 by 9900 and a line height of 120.
    // The variant changes only the title and the way the font size is set; the layout checks are
    // the same for both.
    void printingKeepsEveryLineOnItsPage() {
        QFETCH(bool, installer);
        TVariantScope variant(installer ? TVariant::Installer : TVariant::Converter);
        Editor e;
        std::vector<std::string> lines;
        for (int i = 0; i < 71; ++i)
            lines.push_back("~LINE" + std::to_string(i) + "=x");
        e.setLines(lines);
        TPrintRecord record;
        TPrintRecord* printer = &record;
        SetPrinterFactory([&record](const FilePath&, bool& pdf) {
            // Clearing pdf tells the caller that this printer is not the PDF fallback.
            pdf = false;
            return std::unique_ptr<TPrinter>(
                std::make_unique<TRecordingPrinter>(record, 7000, 9900, 120));
        });
        e.ed->LngEdPrintItemClick();
        // Reset before the first comparison. The factory refers to the local record, and a failing
        // check would leave the test with it still installed.
        SetPrinterFactory(nullptr);
        QVERIFY(printer->Begun && printer->Ended);
        QCOMPARE(printer->Title, std::string(installer ? "Language-File" : "Tolve-Language-File"));
        QCOMPARE(printer->FontName, std::string("Arial"));
        QCOMPARE(installer ? printer->FontPointSize : printer->FontHeight, installer ? 9 : 56);
        QCOMPARE(printer->Pages.size(), size_t(2));
        int drawn = 0;
        for (const auto& page : printer->Pages) {
            // The first line of a page starts a twenty-fifth of the height down, 9900 / 25 = 396,
            // and the left margin is a twentieth of the width, 7000 / 20 = 350.
            QCOMPARE(page.front().Y, 9900 / 25);
            for (const auto& t : page) {
                QCOMPARE(t.X, 7000 / 20);
                // The whole height of the line has to fit, not just its top edge.
                QVERIFY(t.Y + 120 <= 9900);
                ++drawn;
            }
        }
        QCOMPARE(drawn, 71);
        // Integer division gives 141. At that spacing a page holds 67 lines, since 396 + 66 * 141
        // + 120 = 9822 still fits and one more would end at 9963. So 71 lines need the second
        // page.
        QCOMPARE(printer->Pages[0][1].Y - printer->Pages[0][0].Y, 9900 / 70);
        QVERIFY(e.f.Boxes.Boxes().empty());
    }

    // A PDF that cannot be written (a folder in its place; root cannot write there either) is a
    // print error, never "printed", and what was in the way stays.
    void printingThatCannotWriteItsPdfSaysSo() {
        Editor e;
        e.setLines({"~LINE=x"});
        const FilePath pdf = PrintFallbackPath(e.f.LanguageFile("049"));
        // A PDF left by an earlier run would keep the folder from being created under this name.
        std::filesystem::remove(pdf.c_str());
        std::filesystem::create_directory(pdf.c_str());
        e.ed->LngEdPrintItemClick();
        // Removes the folder before the comparisons, so that a failing check does not leave it in
        // the way of later printing. It works because filesystem::remove deletes an empty folder.
        std::filesystem::remove(pdf.c_str());
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        const auto& box = e.f.Boxes.Boxes()[0];
        QCOMPARE(box.Type, mtError);
        // rfind with position 0 tests for a prefix: the box starts with the message key, and the
        // system's reason follows on a later line.
        QVERIFY(box.Text.rfind("~PRINT_ERROR\n", 0) == 0);
        QVERIFY(box.Text.find("Is a directory") != std::string::npos);
    }

    void printingWithoutPrinterWritesAPdf() {
        Editor e;
        std::vector<std::string> lines;
        for (int i = 0; i < 71; ++i)
            lines.push_back("~LINE" + std::to_string(i) + "=x");
        e.setLines(lines);
        // No printer factory is installed, so printing takes the fallback and writes a PDF.
        e.ed->LngEdPrintItemClick();
        // Named so that no language mask matches it, in the user's folders, not the program's.
        const FilePath pdf = PrintFallbackPath(e.f.LanguageFile("049"));
        QCOMPARE(ExtractFileName(pdf).Bytes(), std::string("prog-049.pdf"));
        QVERIFY(pdf.Bytes().rfind(QDir::homePath().toStdString() + "/", 0) == 0);
        QVERIFY(FileExists(pdf));
        QVERIFY(!FileExists(e.f.LanguageFile("049") + ".pdf"));
        // "prog-049.pdf" has 12 characters, so this compares the end of the last box's text with
        // the file name.
        QCOMPARE(e.f.Boxes.Boxes().back().Text.substr(e.f.Boxes.Boxes().back().Text.size() - 12),
                 std::string("prog-049.pdf"));
        const std::string bytes = ReadFileBytes(pdf.Bytes());
        int pages = 0;
        // Counts page objects in the raw PDF. "/Type /Page" is also the start of "/Type /Pages",
        // the page tree, so a match that goes on to those 12 characters is left out.
        for (size_t at = bytes.find("/Type /Page"); at != std::string::npos;
             at = bytes.find("/Type /Page", at + 1))
            if (bytes.compare(at, 12, "/Type /Pages") != 0)
                ++pages;
        QCOMPARE(pages, 2);
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        QVERIFY(e.f.Boxes.Boxes()[0].Text.find(ShowPath(pdf)) != std::string::npos);
    }

    void installerEditorLimitsTypingUntilAFileIsOpened() {
        // The installer's editor; the variant is the installer's only while it is built.
        Editor e = [] {
            TVariantScope installer(TVariant::Installer);
            // The object is built directly in the caller's variable, so no temporary is destroyed
            // and the forms survive the return. The variant ends here, and the limit tested below
            // was fixed while the editor was built.
            return Editor();
        }();
        QCOMPARE(e.memo->MaxLength(), TLngEditor::InstallerMaxLength);
        e.memo->setPlainText(QString(TLngEditor::InstallerMaxLength, 'x'));
        e.memo->moveCursor(QTextCursor::End);
        // Real key presses, because the limit concerns typing. The text is already full, so both
        // letters are dropped.
        QTest::keyClicks(e.memo, "yz");
        QCOMPARE(e.memo->toPlainText().size(), TLngEditor::InstallerMaxLength);
        e.f.WriteLanguage("001", {"~OK=Bien"});
        openNumber("prog.001", "01");
        e.ed->LngEdOpenMenuClick();
        // 0 means no limit; opening a file lifts it for this editor.
        QCOMPARE(e.memo->MaxLength(), 0);
    }

    // A file of the UTF-8 form (Polish, Russian): Open shows every letter, Save without an edit
    // gives the same bytes, an edit in any script is saved in the file's form; a code page 1252
    // file stays one (the check refuses what it cannot hold, see saveChecksTheText).
    void utf8FileOpensAndSavesInItsForm_data() {
        QTest::addColumn<bool>("installer");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("typed");
        for (const bool installer : {false, true}) {
            const char* program = installer ? "installer" : "converter";
            QTest::addRow("%s polish", program)
                << installer << "48" << QString::fromUtf8("~END=Za&ko\u0144cz")
                << QString::fromUtf8("~NEW=Nowy \u0142\u00f3d\u017a");
            QTest::addRow("%s russian", program)
                << installer << "07" << QString::fromUtf8("~FILE=&\u0424\u0430\u0439\u043b")
                << QString::fromUtf8("~NEW=\u0416\u0451\u043b\u0442\u044b\u0439");
        }
    }
    // Open must recognise the form from the file, and the two saves must keep it: first byte for
    // byte, then with one line added in the language's own script.
    void utf8FileOpensAndSavesInItsForm() {
        QFETCH(bool, installer);
        QFETCH(QString, number);
        QFETCH(QString, line);
        QFETCH(QString, typed);
        VariantEditor v(installer);
        Editor& e = *v.editor;
        const std::string file = "prog.0" + number.toStdString();
        // The byte order mark stands in front unscrambled, and the lines are scrambled as UTF-8
        // bytes. The last one holds an a umlaut, which must come back as one letter and not as
        // two.
        const std::string stored = "\xEF\xBB\xBF" + ScrambleLine("~OK=OK") + "\r\n" +
                                   ScrambleLine(line.toStdString()) + "\r\n" +
                                   ScrambleLine("~DE=W\xC3\xA4hlen") + "\r\n";
        e.f.Dir.Write(file, stored);
        openNumber(file, number.toStdString());
        e.ed->LngEdOpenMenuClick();
        QCOMPARE(e.ed->FileForm(), TLngFileForm::Utf8);
        QCOMPARE(e.memo->toPlainText(),
                 QStringLiteral("~OK=OK\n") + line + QString::fromUtf8("\n~DE=W\u00e4hlen"));
        e.ed->LngEdSaveMenuClick();
        QVERIFY(e.f.Boxes.Boxes().empty());
        QCOMPARE(e.f.Dir.Read(file), stored);
        // The text ends without an empty line although the file ends with a line break, so the
        // leading "\n" puts the typed text on a line of its own. On disk it is simply added after
        // the old bytes.
        e.type(QStringLiteral("\n") + typed);
        e.ed->LngEdSaveMenuClick();
        QVERIFY(e.f.Boxes.Boxes().empty());
        QCOMPARE(e.f.Dir.Read(file), stored + ScrambleLine(typed.toStdString()) + "\r\n");
        QVERIFY(!e.ed->IsModified());
    }

    // The language dialog shows each language's name in the language itself beside its number.
    void languageDialogShowsOwnNames_data() { variantRows(); }
    void languageDialogShowsOwnNames() {
        QFETCH(bool, installer);
        VariantEditor v(installer);
        Editor& e = *v.editor;
        e.f.Dir.Write("prog.048", "\xEF\xBB\xBF" + ScrambleLine("~OK=OK") + "\r\n");
        e.f.Dir.Write("prog.007", "\xEF\xBB\xBF" + ScrambleLine("~OK=OK") + "\r\n");
        QStringList shown;
        WhenModal([&shown](QWidget* modal) {
            auto* dlg = qobject_cast<TSelCountryDlg*>(modal);
            QVERIFY(dlg);
            // Takes the list of whichever version of the dialog is open; both are item views, so
            // the rows can be read in the same way.
            QAbstractItemView* view =
                dlg->CountryNrComboBox()
                    ? dlg->CountryNrComboBox()->view()
                    : static_cast<QAbstractItemView*>(dlg->CountryFileListBox());
            for (int i = 0; i < view->model()->rowCount(); ++i) {
                const QModelIndex index = view->model()->index(i, 0);
                // Asks the delegate for the text, since that is what gets painted. The model's own
                // data would not show what the delegate makes of it.
                shown << static_cast<QStyledItemDelegate*>(view->itemDelegate())
                             ->displayText(index.data(), QLocale());
            }
            dlg->findChild<QPushButton*>("CancelBtn")->click();
        });
        e.ed->LngEdOpenMenuClick();
        const QString polish = QString::fromUtf8("Polski");
        const QString russian = QString::fromUtf8("\u0420\u0443\u0441\u0441\u043a\u0438\u0439");
        if (installer) {
            QVERIFY2(shown.contains(QStringLiteral("48   ") + polish), qPrintable(shown.join('|')));
            QVERIFY(shown.contains(QStringLiteral("07   ") + russian));
            QVERIFY(shown.contains(QStringLiteral("49   Deutsch")));
        } else {
            QVERIFY2(shown.contains(QStringLiteral("prog.048   ") + polish),
                     qPrintable(shown.join('|')));
            QVERIFY(shown.contains(QStringLiteral("prog.007   ") + russian));
            QVERIFY(shown.contains(QStringLiteral("prog.049   Deutsch")));
        }
    }

    // Undo after Open never reaches the stored form: Open, undo, Save writes the same bytes.
    void openUndoSaveKeepsTheFile_data() { variantRows(); }
    // Filling the text must leave no undo step behind. If it did, enough undos would bring back an
    // earlier state of the text, and Save would write that into the file.
    void openUndoSaveKeepsTheFile() {
        QFETCH(bool, installer);
        VariantEditor v(installer);
        Editor& e = *v.editor;
        e.f.WriteLanguage("001", {"~DISTRIBUTION:=Vertrieb:", "~OK=Bien", "~FILE=&Fichier"});
        const std::string stored = e.f.Dir.Read("prog.001");
        openNumber("prog.001", "01");
        e.ed->LngEdOpenMenuClick();
        QVERIFY(!e.memo->document()->isUndoAvailable());
        // More undos than there could be a reason for; with nothing to undo they must change
        // nothing.
        for (int i = 0; i < 5; ++i)
            e.memo->undo();
        QCOMPARE(e.memo->Line(0), std::string("~DISTRIBUTION:=Vertrieb:"));
        QVERIFY(!e.ed->IsModified());
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.001"), stored);
        // An edit is undone back to the opened text, not beyond it.
        e.type("x");
        // The first undo takes back the "x". The second has nothing left and must stop at the
        // opened text.
        e.memo->undo();
        e.memo->undo();
        QCOMPARE(
            e.memo->Lines().Lines(),
            (std::vector<std::string>{"~DISTRIBUTION:=Vertrieb:", "~OK=Bien", "~FILE=&Fichier"}));
        // New fills the template: undo does not go back into the file's lines either.
        Translator->UsedKeys.Clear();
        Translator->UsedKeys.Add("~OK=OK");
        e.ed->LngEdNewMenuClick();
        QVERIFY(!e.memo->document()->isUndoAvailable());
    }

    // A final line break is no line: nothing more is saved, the search does not stop after it.
    void finalLineBreakAddsNoLine() {
        // Scrambling is off, so the bytes compared are the text itself. One "\n" at the end closes
        // the last line. A second one makes a real empty line, which is then saved as a further CR
        // LF.
        Editor e;
        Translator->Scrambled = false;
        e.memo->setPlainText(QStringLiteral("~A=a\n~B=b\n"));
        QCOMPARE(e.memo->LineCount(), 2);
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.049"), std::string("~A=a\r\n~B=b\r\n"));
        QVERIFY(searchStops(e).empty());
        e.type("\n");
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.049"), std::string("~A=a\r\n~B=b\r\n\r\n"));
    }

    // Each problem line of the shared table: Save names it and lets the user go to it or save
    // anyway; a character code page 1252 lacks is never saved.
    void saveChecksTheText_data() {
        QTest::addColumn<bool>("installer");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<int>>("kinds");
        for (const bool installer : {false, true})
            for (const auto& row : LngProblemLines()) {
                QList<int> kinds;
                // Missing translations raise no box on saving, so they are left out of the
                // expected kinds. A row with nothing else becomes one that has to save without a
                // question.
                for (const auto k : row.Kinds)
                    if (k != TLngProblemKind::MissingTranslation) // templates are saved freely
                        kinds << static_cast<int>(k);
                QTest::addRow("%s %s", installer ? "installer" : "converter", row.Name)
                    << installer << QString::fromStdString(row.Line) << kinds;
            }
    }
    void saveChecksTheText() {
        QFETCH(bool, installer);
        QFETCH(QString, line);
        QFETCH(QList<int>, kinds);
        VariantEditor v(installer);
        Editor& e = *v.editor;
        const std::string before = e.f.Dir.Read("prog.049");
        e.memo->setPlainText(QStringLiteral("~OK=OK\n"));
        e.type(line);
        if (kinds.isEmpty()) {
            e.ed->LngEdSaveMenuClick();
            QVERIFY(e.f.Boxes.Boxes().empty());
            QVERIFY(e.f.Dir.Read("prog.049") != before);
            return;
        }
        // Checked before the other kinds because it overrides them: the box is an error without a
        // choice to save, the file stays as it was, and the offending character is selected. The
        // text also remains modified.
        if (kinds.contains(static_cast<int>(TLngProblemKind::NotInCodePage))) {
            e.ed->LngEdSaveMenuClick();
            QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
            const auto& box = e.f.Boxes.Boxes()[0];
            QCOMPARE(box.Type, mtError);
            // Messages appear as their keys because the fixture's language file has no texts for
            // them. Here the line is given together with the column and the code point.
            QVERIFY(box.Text.find(
                        "~EDITOR_LINE 2, ~EDITOR_COLUMN 5: ~CHECK_NOT_IN_CODE_PAGE (U+0141)") !=
                    std::string::npos);
            QCOMPARE(e.f.Dir.Read("prog.049"), before);
            QCOMPARE(e.memo->textCursor().selectedText(), QString(QChar(0x141)));
            QVERIFY(e.ed->IsModified());
            return;
        }
        // The three answers are tried in turn on the same text. No and Cancel leave the file
        // alone, so each following Save meets the same problems again; only Yes writes.
        e.f.Boxes.AnswerNext(mrNo); // go to the line
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        const auto box = e.f.Boxes.Boxes()[0];
        QCOMPARE(box.Type, mtWarning);
        QCOMPARE(box.Buttons, mbYes | mbNo | mbCancel);
        for (const int k : kinds)
            QVERIFY2(box.Text.find(std::string("~EDITOR_LINE 2: ") +
                                   LngProblemKey(static_cast<TLngProblemKind>(k))) !=
                         std::string::npos,
                     box.Text.c_str());
        QCOMPARE(e.f.Dir.Read("prog.049"), before);
        QCOMPARE(e.memo->SelStart(), 8); // "~OK=OK" + CR LF
        e.f.Boxes.AnswerNext(mrCancel);
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.049"), before);
        e.f.Boxes.AnswerNext(mrYes); // save anyway
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.049"),
                 ScrambleLine("~OK=OK") + "\r\n" + ScrambleLine(AnsiStr(line)) + "\r\n");
        QVERIFY(!e.ed->IsModified());
    }

    // A long list of problems shows the first ones and how many more there are.
    void saveListsTheFirstProblems() {
        Editor e;
        std::vector<std::string> lines;
        for (int i = 0; i < 10; ++i)
            lines.push_back("NOTILDE" + std::to_string(i) + "=x");
        e.setLines(lines);
        e.f.Boxes.AnswerNext(mrCancel);
        e.ed->LngEdSaveMenuClick();
        const std::string text = e.f.Boxes.Boxes().at(0).Text;
        QVERIFY(text.find("~EDITOR_LINE 6: ") != std::string::npos);
        QVERIFY(text.find("~EDITOR_LINE 7: ") == std::string::npos);
        QVERIFY(text.find("~CHECK_MORE 4") != std::string::npos);
        QVERIFY(text.find("~SAVE_ANYWAY 1.") != std::string::npos);
    }

    // The title names the file (or a new one) and marks unsaved changes.
    void titleNamesTheFileAndMarksChanges() {
        Editor e;
        // The name and the text are set by hand here, so TextLoaded has to be called after them:
        // it takes the present text as unmodified and rebuilds the title.
        Translator->CurrentLanguageFileName = e.f.LanguageFile("049");
        e.ed->TextLoaded();
        QCOMPARE(e.title(), std::string("~LANGUAGE_EDITOR - prog.049"));
        e.type("x");
        QCOMPARE(e.title(), std::string("~LANGUAGE_EDITOR - prog.049 *"));
        // The mark follows the document's state, not the mere fact of typing, so undoing back to
        // the loaded text removes it.
        e.memo->undo();
        QCOMPARE(e.title(), std::string("~LANGUAGE_EDITOR - prog.049"));
        // A well-formed line, so that Save goes through without a warning box.
        e.type("~Y=y");
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.title(), std::string("~LANGUAGE_EDITOR - prog.049"));
        Translator->UsedKeys.Clear();
        Translator->UsedKeys.Add("~OK=OK");
        e.ed->LngEdNewMenuClick();
        QCOMPARE(e.title(), std::string("~LANGUAGE_EDITOR - ~EDITOR_NEW_FILE"));
        saveAsNumber("33");
        e.ed->LngEdSaveAsMenuClick();
        QCOMPARE(e.title(), std::string("~LANGUAGE_EDITOR - prog.033"));
        e.f.WriteLanguage("001", {"~OK=Bien"});
        openNumber("prog.001", "01");
        e.ed->LngEdOpenMenuClick();
        QCOMPARE(e.title(), std::string("~LANGUAGE_EDITOR - prog.001"));
    }

    // Whatever would drop unsaved changes asks first: Yes saves, No drops, Cancel keeps them.
    void changesAreNotLostWithoutAsking_data() {
        QTest::addColumn<bool>("installer");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn"); // the action happens
        QTest::addColumn<bool>("saved");
        for (const bool installer : {false, true})
            for (const char* action : {"end", "close box", "new", "open", "show again"}) {
                const char* variant = installer ? "installer" : "converter";
                QTest::addRow("%s %s yes", variant, action)
                    << installer << action << int(mrYes) << true << true;
                QTest::addRow("%s %s no", variant, action)
                    << installer << action << int(mrNo) << true << false;
                QTest::addRow("%s %s cancel", variant, action)
                    << installer << action << int(mrCancel) << false << false;
            }
    }
    // Sets up one unsaved line, scripts the answer and runs the action named by the row. goesOn
    // says whether the action takes effect, saved whether the file on disk changes. Only Yes does
    // both, while Cancel does neither.
    void changesAreNotLostWithoutAsking() {
        QFETCH(bool, installer);
        QFETCH(QString, action);
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QFETCH(bool, saved);
        VariantEditor v(installer);
        Editor& e = *v.editor;
        e.f.WriteLanguage("001", {"~OK=Bien"});
        Translator->UsedKeys.Clear();
        Translator->UsedKeys.Add("~OK=OK");
        Translator->CurrentLanguageFileName = e.f.LanguageFile("049");
        e.setLines({"~OK=Gut"});
        // Marks the loaded line as unmodified, so the line typed next is the only change the
        // question can be about.
        e.ed->TextLoaded();
        e.type("\n~NEU=neu");
        const std::string before = e.f.Dir.Read("prog.049");
        e.f.Boxes.AnswerNext(answer);
        bool closed = false;
        if (action == "end" || action == "close box") {
            WhenModal([&e, &action, &closed](QWidget* modal) {
                QCOMPARE(modal, static_cast<QWidget*>(e.ed));
                if (action == "end")
                    e.ed->LngEdEndMenuClick();
                else
                    e.ed->close();
                closed = !e.ed->isVisible();
                // After Cancel the editor is still open and ShowModal would not return. Close ends
                // it without another question, so the box count below stays at one.
                if (!closed)
                    e.ed->Close(); // without changes asked about no more: the test goes on
            });
            e.ed->ShowModal();
            QCOMPARE(closed, goesOn);
        } else if (action == "new") {
            e.ed->LngEdNewMenuClick();
            QCOMPARE(e.memo->Line(0) == "~OK=", goesOn);
        } else if (action == "open") {
            // With Cancel the country dialog does not open. A callback registered here would be
            // left waiting and would catch some later modal window.
            if (goesOn)
                openNumber("prog.001", "01");
            e.ed->LngEdOpenMenuClick();
            QCOMPARE(e.memo->Line(0) == "~OK=Bien", goesOn);
        } else {
            WhenModal([&e](QWidget*) { e.ed->Close(); });
            e.main->EditLanguage();
            QCOMPARE(e.memo->Line(1) == "~NEU=neu", !goesOn);
        }
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        QCOMPARE(e.f.Boxes.Boxes()[0].Type, mtConfirmation);
        QCOMPARE(e.f.Boxes.Boxes()[0].Buttons, mbYes | mbNo | mbCancel);
        QVERIFY(e.f.Boxes.Boxes()[0].Text.find("~SAVE_CHANGES prog.049?") != std::string::npos);
        // Compares whether the bytes changed at all. For Yes, the check that follows also makes
        // sure the typed line was written.
        QCOMPARE(e.f.Dir.Read("prog.049") != before, saved);
        if (saved)
            QVERIFY(e.f.Dir.Read("prog.049").find(ScrambleLine("~NEU=neu")) != std::string::npos);
        // Unchanged, nothing asks.
        e.f.Boxes.Clear();
        e.ed->TextLoaded();
        QVERIFY(e.ed->MayDiscardChanges());
        QVERIFY(e.f.Boxes.Boxes().empty());
    }

    void shortcuts_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("keys");
        QTest::newRow("new") << "LngEdNewMenu"
                             << "Ctrl+N";
        QTest::newRow("open") << "LngEdOpenMenu"
                              << "Ctrl+O";
        QTest::newRow("save") << "LngEdSaveMenu"
                              << "Ctrl+S";
        QTest::newRow("print") << "LngEdPrintItem"
                               << "Ctrl+P";
        QTest::newRow("find") << "EdSearchDummyMenu"
                              << "Ctrl+F";
        QTest::newRow("find next") << "EdSearchContinue"
                                   << "F3";
    }
    void shortcuts() {
        QFETCH(QString, item);
        QFETCH(QString, keys);
        Editor e;
        QAction* action = e.ed->Item(item.toLatin1().constData());
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(keys));
        // Pressed in the text, the key reaches its command.
        bool triggered = false;
        QObject::connect(action, &QAction::triggered, [&triggered] { triggered = true; });
        // Cuts only the connection to the editor, so the command does not open a dialog. The
        // lambda connected above has no receiver object and stays connected.
        action->disconnect(e.ed); // only see that the key arrives
        e.ed->show();
        QApplication::setActiveWindow(e.ed);
        e.memo->setFocus();
        // Qt hands shortcuts to the active window only, so the key is sent after the window is
        // known to be active and the text has the focus.
        QVERIFY(QTest::qWaitForWindowActive(e.ed));
        QTest::keySequence(e.memo, QKeySequence(keys));
        QVERIFY(triggered);
        e.ed->hide();
    }

    // The count and the list show exactly the lines the missing-translation search stops on;
    // a line of the list takes the search there.
    void untranslatedLinesAtAGlance_data() { variantRows(); }
    void untranslatedLinesAtAGlance() {
        QFETCH(bool, installer);
        VariantEditor v(installer);
        Editor& e = *v.editor;
        // Untranslated are the lines with index 1, 3, 4, 6 and 7: an empty value, the key as its
        // own value, an empty line, no "=" at all, and a value of blanks only. "~C=~c" counts as
        // translated because the case differs.
        e.setLines({"~A=x", "~B=", "~C=~c", "~D=~D", "", "~E=y", "~NOVALUE", "  ~F =  "});
        // Updates the count at once; after typing it otherwise follows only when the text has
        // rested.
        e.ed->RefreshUntranslated();
        const std::vector<int> stops = searchStops(e);
        QCOMPARE(e.ed->UntranslatedLines(), stops);
        QCOMPARE(stops, (std::vector<int>{1, 3, 4, 6, 7}));
        QCOMPARE(e.ed->StatusLabel()->text(), QStringLiteral("~UNTRANSLATED_COUNT 5"));
        QVERIFY(e.ed->UntranslatedList()->isHidden());
        e.ed->LngEdUntranslatedMenuClick();
        QVERIFY(!e.ed->UntranslatedList()->isHidden());
        QAbstractItemModel* model = e.ed->UntranslatedList()->model();
        QCOMPARE(model->rowCount(), 5);
        // The list numbers lines from 1, so index 3 is shown as 4.
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("4: ~D=~D"));
        emit e.ed->UntranslatedList()->activated(model->index(3, 0));
        QCOMPARE(e.memo->SelStart(), e.memo->LineStart(6));
        e.ed->EdSearchContinueClick();
        QCOMPARE(e.memo->SelStart(), e.memo->LineStart(7));
        // Typing a translation updates the count once the text rests.
        e.memo->moveCursor(QTextCursor::Start);
        e.memo->moveCursor(QTextCursor::Down);
        e.memo->moveCursor(QTextCursor::EndOfLine);
        e.memo->insertPlainText("b");
        // Filling in "~B=" brings the count from 5 to 4. The update is delayed, so the comparison
        // is repeated until it holds or times out.
        QTRY_COMPARE(e.ed->StatusLabel()->text(), QStringLiteral("~UNTRANSLATED_COUNT 4"));
    }

    // A search for "?" does not stop on characters code page 1252 lacks, and positions count
    // characters of the text.
    void searchDoesNotTakeForeignCharactersForQuestionMarks() {
        Editor e;
        // The first line has an L stroke and an emoji, which takes two positions in a QString.
        // Counting it as one, or as its UTF-8 bytes, would put the selection beside "ok".
        e.memo->setPlainText(QString::fromUtf8("~A=\xC5\x81\xF0\x9F\x98\x80 ok\n~B=why?"));
        e.f.Boxes.InputNext(std::string("?"));
        e.ed->EdSearchDummyMenuClick();
        QCOMPARE(e.memo->textCursor().selectedText(), QStringLiteral("?"));
        e.f.Boxes.InputNext(std::string("ok"));
        e.ed->EdSearchDummyMenuClick();
        QCOMPARE(e.memo->textCursor().selectedText(), QStringLiteral("ok"));
    }

    // With LNGEDITOR_SCREENSHOT_DIR set (and a real display), saves the editor in German and
    // English with a search hit selected, from the program's real language files.
    void editorShowsALanguageFileWithAHit() {
        const QByteArray dir = qgetenv("LNGEDITOR_SCREENSHOT_DIR");
        const QByteArray langDir = qgetenv("LNGEDITOR_LANG_DIR");
        if (dir.isEmpty() || langDir.isEmpty())
            QSKIP("set LNGEDITOR_SCREENSHOT_DIR and LNGEDITOR_LANG_DIR (the built vornaxel.0NN "
                  "files)");
        for (const char* number : {"049", "044"}) {
            Editor e({"~X=x"});
            WriteFileBytes(e.f.LanguageFile(number),
                           ReadFileBytes(langDir.toStdString() + "/vornaxel." + number));
            // The editor was built with a placeholder file. The real one is named first, then the
            // forms are translated from it, and CommitLanguage comes last.
            Translator->LanguageFileName = e.f.LanguageFile(number);
            e.main->TranslateForm();
            Translator->CommitLanguage();
            TStringList lines;
            lines.LoadFromFile(e.f.LanguageFile(number));
            // LoadFromFile yields the lines as stored, so they are descrambled one by one before
            // they go into the text.
            for (int i = 0; i < lines.Count(); ++i)
                lines.Put(i, DescrambleLine(lines[i]));
            e.memo->SetLines(lines);
            e.f.Boxes.InputNext(std::string("save_as"));
            e.ed->resize(640, 420);
            e.ed->show();
            e.ed->EdSearchDummyMenuClick();
            QVERIFY(e.memo->SelLength() > 0);
            QVERIFY(QTest::qWaitForWindowExposed(e.ed));
            QVERIFY(e.ed->grab().save(QString::fromLatin1(dir) + "/lngeditor-" + number + ".png"));
            e.ed->hide();
            e.ed->LngEdPrintItemClick();
            const FilePath pdf = PrintFallbackPath(e.f.LanguageFile(number));
            QVERIFY(FileExists(pdf));
            WriteFileBytes(dir.toStdString() + "/lngeditor-" + number + ".pdf",
                           ReadFileBytes(pdf.Bytes()));
        }
    }

    // With the same variables set: the editor with a problem file, its untranslated list and
    // the boxes Save shows, as the user sees them (Qt's boxes, not the scripted ones).
    void editorShowsProblemsAndTheUntranslatedList() {
        const QByteArray dir = qgetenv("LNGEDITOR_SCREENSHOT_DIR");
        const QByteArray langDir = qgetenv("LNGEDITOR_LANG_DIR");
        if (dir.isEmpty() || langDir.isEmpty())
            QSKIP("set LNGEDITOR_SCREENSHOT_DIR and LNGEDITOR_LANG_DIR");
        const std::vector<std::pair<const char*, bool>> shots = {
            {"049", false}, {"044", false}, {"049", true}};
        for (const auto& [number, installer] : shots) {
            // The init capture is needed because C++17 does not let a lambda capture a structured
            // binding by name. As the variant lives only inside, it applies just while the editor
            // is built.
            Editor e = [installer = installer] {
                TVariantScope variant(installer ? TVariant::Installer : TVariant::Converter);
                return Editor({"~X=x"});
            }();
            WriteFileBytes(e.f.LanguageFile(number),
                           ReadFileBytes(langDir.toStdString() + "/vornaxel." + number));
            Translator->LanguageFileName = e.f.LanguageFile(number);
            e.main->TranslateForm();
            Translator->CommitLanguage();
            Translator->CurrentLanguageFileName = e.f.LanguageFile(number);
            TStringList lines;
            lines.LoadFromFile(e.f.LanguageFile(number));
            for (int i = 0; i < lines.Count(); ++i)
                lines.Put(i, DescrambleLine(lines[i]));
            lines.Put(3, KeyOfLine(lines[3]) + "=");
            lines.Put(9, KeyOfLine(lines[9]) + "=" + KeyOfLine(lines[9]));
            lines.Insert(6, "NOTILDE=x");
            lines.Insert(8, lines[2]);
            lines.Insert(12, "=Wert");
            e.memo->SetLines(lines);
            e.ed->TextLoaded();
            e.ed->resize(760, 460);
            e.ed->show();
            // Typed after TextLoaded, so the window is shown with unsaved changes and one more
            // untranslated line.
            e.type("\n~NEU=");
            e.ed->LngEdUntranslatedMenuClick();
            e.ed->GoToLine(3);
            QVERIFY(QTest::qWaitForWindowExposed(e.ed));
            const QString base =
                QString::fromLatin1(dir) + (installer ? "/lngeditor-setup-" : "/lngeditor-");
            QVERIFY(e.ed->grab().save(base + "list-" + number + ".png"));
            qInfo() << "title:" << e.ed->windowTitle(); // a grab shows no title bar
            // Real message boxes replace the scripted ones for the pictures. The object is local
            // to this pass of the loop, so the fixture's boxes have to be put back before it ends.
            QtDialogs qt;
            SetDialogs(&qt);
            const auto grabBox = [](const QString& file) {
                // Waits until the box is painted, grabs it and then dismisses it, because Save
                // would otherwise not return. Cancel is preferred where the box has it, so nothing
                // is written; a box without that button is closed.
                WhenModal([file](QWidget* modal) {
                    QVERIFY(QTest::qWaitForWindowExposed(modal));
                    modal->grab().save(file);
                    auto* box = qobject_cast<QMessageBox*>(modal);
                    if (box && box->button(QMessageBox::Cancel))
                        box->button(QMessageBox::Cancel)->click();
                    else
                        modal->close();
                });
            };
            grabBox(base + "problems-" + number + ".png");
            e.ed->LngEdSaveMenuClick();
            // The L stroke and the z with acute are not in code page 1252, so the next Save shows
            // the error box instead of the list of problems. The literal is split because "d" is a
            // hex digit and would extend the escape before it.
            e.memo->insertPlainText(QString::fromUtf8("\xC5\x81\xC3\xB3"
                                                      "d\xC5\xBA"));
            grabBox(base + "charset-" + number + ".png");
            e.ed->LngEdSaveMenuClick();
            // Lets pending repaints happen, so that the picture shows the editor as Save left it.
            QCoreApplication::processEvents();
            QVERIFY(e.ed->grab().save(base + "charset-editor-" + number + ".png"));
            SetDialogs(&e.f.Boxes);
            // Marks the text as unmodified before the editor is hidden and torn down.
            e.ed->TextLoaded();
            e.ed->hide();
        }
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(LngEditorTest)
#include "LngEditorTest.moc"
