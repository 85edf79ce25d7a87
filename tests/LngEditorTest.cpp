#include "Application.h"
#include "BitBtn.h"
#include "CodePage.h"
#include "FileListBox.h"
#include "LSelCos.h"
#include "LanguageFixture.h"
#include "Lgmfor2s.h"
#include "LngEdMemo.h"
#include "LngInps.h"
#include "Lngedits.h"
#include "ModalDriver.h"
#include "Printer.h"
#include "QtText.h"
#include "Variant.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

namespace {

class TMain : public TLgMForm2 {
public:
    explicit TMain(QWidget* owner) : TLgMForm2(owner) {}
};

const std::vector<std::string> kGerman = {"~OK=OK", "~CANCEL=~CANCEL", "~FILE=&Datei"};

struct Editor {
    LanguageFixture f;
    TMain* main = nullptr;
    TLngEditor* ed = nullptr;
    TLngEdMemo* memo = nullptr;

    explicit Editor(const std::vector<std::string>& german = kGerman) {
        f.WriteLanguage("049", german);
        main = Application().CreateForm<TMain>();
        ed = LngEditor;
        memo = ed->LngEdMemo();
    }
    ~Editor() { Application().DestroyComponents(); }
    void setLines(const std::vector<std::string>& lines) {
        TStringList list;
        for (const auto& l : lines)
            list.Add(l);
        memo->SetLines(list);
    }
    std::string selection() const { return AnsiStr(memo->textCursor().selectedText()); }
};

// Picks the number in either version of the country dialog and presses OK.
void openNumber(const std::string& file, const std::string& number) {
    WhenModal([file, number](QWidget* modal) {
        auto* dlg = qobject_cast<TSelCountryDlg*>(modal);
        QVERIFY(dlg);
        if (QComboBox* combo = dlg->CountryNrComboBox()) {
            const int index = combo->findText(QStr(number));
            combo->setCurrentIndex(index);
            emit combo->activated(index); // as a user's choice
        } else {
            dlg->CountryFileListBox()->SetFileName(FilePath(file));
            dlg->CountryNr()->setText(QStr(number));
        }
        dlg->findChild<QPushButton*>("OKBtn")->click();
    });
}

void saveAsNumber(const std::string& number) {
    WhenModal([number](QWidget* modal) {
        auto* dlg = qobject_cast<TLngInput*>(modal);
        QVERIFY(dlg);
        dlg->InputEdit()->setText(QStr(number));
        dlg->OkBtn()->click();
    });
}

} // namespace

class LngEditorTest : public QObject {
    Q_OBJECT
private slots:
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
        e.f.WriteLanguage("001", {"~OK=Bien", "~FILE=&Fichier \xE9"});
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

    void openOfAnUnreadableFileReportsAndKeepsTheText() {
        Editor e;
        e.setLines({"~KEEP=1"});
        e.f.WriteLanguage("001", {"~OK=Bien"});
        WhenModal([&e](QWidget* modal) {
            auto* dlg = qobject_cast<TSelCountryDlg*>(modal);
            dlg->CountryFileListBox()->SetFileName(FilePath("prog.001"));
            dlg->CountryNr()->setText("01");
            std::filesystem::remove(e.f.LanguageFile("001"));
            dlg->findChild<QPushButton*>("OKBtn")->click();
        });
        e.ed->LngEdOpenMenuClick();
        QCOMPARE(e.memo->Lines().Lines(), std::vector<std::string>{"~KEEP=1"});
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        QCOMPARE(e.f.Boxes.Boxes()[0].Type, mtError);
        QCOMPARE(Translator->CurrentLanguageFileName, e.f.LanguageFile("001"));
    }

    void saveAsAsksBeforeOverwriting() {
        Editor e;
        e.setLines({"~OK=Fine"});
        e.f.WriteLanguage("044", {"~OK=Old"});
        const std::string before = e.f.Dir.Read("prog.044");
        saveAsNumber("44");
        e.f.Boxes.AnswerNext(mrCancel);
        e.ed->LngEdSaveAsMenuClick();
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        QCOMPARE(e.f.Boxes.Boxes()[0].Type, mtConfirmation);
        QCOMPARE(e.f.Boxes.Boxes()[0].Buttons, mbOK | mbCancel);
        QCOMPARE(e.f.Dir.Read("prog.044"), before);
        QCOMPARE(Translator->CurrentLanguageFileName, e.f.LanguageFile("049"));
        saveAsNumber("44");
        e.ed->LngEdSaveAsMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.044"), ScrambleLine("~OK=Fine") + "\r\n");
        QCOMPARE(Translator->CurrentLanguageFileName, e.f.LanguageFile("044"));
        // A new number is written without asking; one digit writes nothing.
        saveAsNumber("33");
        e.ed->LngEdSaveAsMenuClick();
        QVERIFY(FileExists(e.f.LanguageFile("033")));
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(2));
        saveAsNumber("5");
        e.ed->LngEdSaveAsMenuClick();
        QVERIFY(!FileExists(e.f.LanguageFile("05")));
        QCOMPARE(Translator->CurrentLanguageFileName, e.f.LanguageFile("033"));
    }

    void plainFilesWhenScramblingIsOff() {
        Editor e;
        Translator->Scrambled = false;
        e.setLines({"~OK=Gut"});
        e.ed->LngEdSaveMenuClick();
        QCOMPARE(e.f.Dir.Read("prog.049"), std::string("~OK=Gut\r\n"));
    }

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

    void printingKeepsEveryLineOnItsPage_data() {
        QTest::addColumn<bool>("installer");
        QTest::newRow("converter") << false;
        QTest::newRow("installer") << true;
    }
    void printingKeepsEveryLineOnItsPage() {
        QFETCH(bool, installer);
        SetVariant(installer ? TVariant::Installer : TVariant::Converter);
        Editor e;
        std::vector<std::string> lines;
        for (int i = 0; i < 71; ++i)
            lines.push_back("~LINE" + std::to_string(i) + "=x");
        e.setLines(lines);
        TPrintRecord record;
        TPrintRecord* printer = &record;
        SetPrinterFactory([&record](const FilePath&, bool& pdf) {
            pdf = false;
            return std::unique_ptr<TPrinter>(
                std::make_unique<TRecordingPrinter>(record, 7000, 9900, 120));
        });
        e.ed->LngEdPrintItemClick();
        SetPrinterFactory(nullptr);
        SetVariant(TVariant::Converter);
        QVERIFY(printer->Begun && printer->Ended);
        QCOMPARE(printer->Title, std::string(installer ? "Language-File" : "Tolve-Language-File"));
        QCOMPARE(printer->FontName, std::string("Arial"));
        QCOMPARE(installer ? printer->FontPointSize : printer->FontHeight, installer ? 9 : 56);
        QCOMPARE(printer->Pages.size(), size_t(2));
        int drawn = 0;
        for (const auto& page : printer->Pages) {
            QCOMPARE(page.front().Y, 9900 / 25);
            for (const auto& t : page) {
                QCOMPARE(t.X, 7000 / 20);
                QVERIFY(t.Y + 120 <= 9900);
                ++drawn;
            }
        }
        QCOMPARE(drawn, 71);
        QCOMPARE(printer->Pages[0][1].Y - printer->Pages[0][0].Y, 9900 / 70);
        QVERIFY(e.f.Boxes.Boxes().empty());
    }

    // A PDF that cannot be written (a folder in its place; root cannot write there either) is a
    // print error, never "printed", and what was in the way stays.
    void printingThatCannotWriteItsPdfSaysSo() {
        Editor e;
        e.setLines({"~LINE=x"});
        const FilePath pdf = PrintFallbackPath(e.f.LanguageFile("049"));
        std::filesystem::remove(pdf.c_str());
        std::filesystem::create_directory(pdf.c_str());
        e.ed->LngEdPrintItemClick();
        std::filesystem::remove(pdf.c_str());
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        const auto& box = e.f.Boxes.Boxes()[0];
        QCOMPARE(box.Type, mtError);
        QVERIFY(box.Text.rfind("~PRINT_ERROR\n", 0) == 0);
        QVERIFY(box.Text.find("Is a directory") != std::string::npos);
    }

    void printingWithoutPrinterWritesAPdf() {
        Editor e;
        std::vector<std::string> lines;
        for (int i = 0; i < 71; ++i)
            lines.push_back("~LINE" + std::to_string(i) + "=x");
        e.setLines(lines);
        e.ed->LngEdPrintItemClick();
        // Named so that no language mask matches it, in the user's folders, not the program's.
        const FilePath pdf = PrintFallbackPath(e.f.LanguageFile("049"));
        QCOMPARE(ExtractFileName(pdf).Bytes(), std::string("prog-049.pdf"));
        QVERIFY(pdf.Bytes().rfind(QDir::homePath().toStdString() + "/", 0) == 0);
        QVERIFY(FileExists(pdf));
        QVERIFY(!FileExists(e.f.LanguageFile("049") + ".pdf"));
        QCOMPARE(e.f.Boxes.Boxes().back().Text.substr(e.f.Boxes.Boxes().back().Text.size() - 12),
                 std::string("prog-049.pdf"));
        const std::string bytes = ReadFileBytes(pdf.Bytes());
        int pages = 0;
        for (size_t at = bytes.find("/Type /Page"); at != std::string::npos;
             at = bytes.find("/Type /Page", at + 1))
            if (bytes.compare(at, 12, "/Type /Pages") != 0)
                ++pages;
        QCOMPARE(pages, 2);
        QCOMPARE(e.f.Boxes.Boxes().size(), size_t(1));
        QVERIFY(e.f.Boxes.Boxes()[0].Text.find(ShowPath(pdf)) != std::string::npos);
    }

    void installerEditorLimitsTypingUntilAFileIsOpened() {
        SetVariant(TVariant::Installer);
        Editor e;
        SetVariant(TVariant::Converter);
        QCOMPARE(e.memo->MaxLength(), TLngEditor::InstallerMaxLength);
        e.memo->setPlainText(QString(TLngEditor::InstallerMaxLength, 'x'));
        e.memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(e.memo, "yz");
        QCOMPARE(e.memo->toPlainText().size(), TLngEditor::InstallerMaxLength);
        e.f.WriteLanguage("001", {"~OK=Bien"});
        openNumber("prog.001", "01");
        e.ed->LngEdOpenMenuClick();
        QCOMPARE(e.memo->MaxLength(), 0);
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
            Translator->LanguageFileName = e.f.LanguageFile(number);
            e.main->TranslateForm();
            Translator->CommitLanguage();
            TStringList lines;
            lines.LoadFromFile(e.f.LanguageFile(number));
            for (int i = 0; i < lines.Count(); ++i)
                lines.Put(i, DescrambleLine(lines[i]));
            e.memo->SetLines(lines);
            e.f.Boxes.InputNext(std::string("save_as"));
            e.ed->resize(640, 420);
            e.ed->show();
            e.ed->EdSearchDummyMenuClick();
            QVERIFY(e.memo->SelLength() > 0);
            QTest::qWait(200);
            QVERIFY(e.ed->grab().save(QString::fromLatin1(dir) + "/lngeditor-" + number + ".png"));
            e.ed->hide();
            e.ed->LngEdPrintItemClick();
            const FilePath pdf = PrintFallbackPath(e.f.LanguageFile(number));
            QVERIFY(FileExists(pdf));
            WriteFileBytes(dir.toStdString() + "/lngeditor-" + number + ".pdf", ReadFileBytes(pdf.Bytes()));
        }
    }
};

QTEST_MAIN(LngEditorTest)
#include "LngEditorTest.moc"
