// The help viewer: the HTML page beside the named help file, its topic, the missing-file box.
#include "HelpViewer.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"

#include <QApplication>
#include <QTextBrowser>
#include <QtTest>

class HelpViewerTest : public QObject {
    Q_OBJECT
private slots:
    void helpFileIsFoundAsHtmlBesideTheNamedFile() {
        TempDir dir;
        dir.Write("HELP049.html", "<html><body><a name=\"Vornaxel\">x</a></body></html>");
        dir.Write("direct.htm", "<!DOCTYPE html><html></html>");
        dir.Write("notes.HLP", "not html");
        QCOMPARE(ResolveHelpFile(FilePath(dir.File("HELP049.HLP"))), dir.File("HELP049.html"));
        // The name is matched without regard to case: help049.hlp still finds HELP049.html.
        QCOMPARE(ResolveHelpFile(FilePath(dir.File("help049.hlp"))), dir.File("HELP049.html"));
        QCOMPARE(ResolveHelpFile(FilePath(dir.File("direct.htm"))), dir.File("direct.htm"));
        // The named file exists, but it holds no HTML and has no page beside it, so the result is
        // empty.
        QCOMPARE(ResolveHelpFile(FilePath(dir.File("notes.HLP"))), std::string());
        QCOMPARE(ResolveHelpFile(FilePath()), std::string());
    }

    void viewerShowsTheTopicOrReportsAMissingFile() {
        TempDir dir;
        dir.Write("HELP044.html", "<html><head><title>Help</title></head><body><h1>Top</h1>"
                                  "<a name=\"Vornaxel\">Vornaxel topic</a></body></html>");
        // Collects the message boxes of the whole test, so the expected count goes from 0 over 1
        // to 2.
        ScriptedDialogs boxes;
        QVERIFY(ShowHelpFile(dir.File("HELP044.HLP"), "Vornaxel"));
        QTextBrowser* browser = nullptr;
        // ShowHelpFile returns only success or failure, so the window is looked up by its object
        // name among the visible top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "HelpViewer" && w->isVisible())
                browser = w->findChild<QTextBrowser*>("HelpBrowser");
        QVERIFY(browser);
        QVERIFY(browser->toPlainText().contains("Vornaxel topic"));
        QCOMPARE(browser->source().toLocalFile().toStdString(), dir.File("HELP044.html"));
        QVERIFY(boxes.Boxes().empty());
        // Neither HELP001.HLP nor its HTML page was written, so the call fails with one error box.
        QVERIFY(!ShowHelpFile(dir.File("HELP001.HLP"), ""));
        QCOMPARE(boxes.Boxes().size(), size_t(1));
        QCOMPARE(boxes.Boxes()[0].Type, mtError);
        // The message names the file it looked for.
        QVERIFY(boxes.Boxes()[0].Text.find("HELP001.html") != std::string::npos);
        // Only the first line is compared, as the path after the line break changes with the
        // temporary folder.
        QCOMPARE(boxes.Boxes()[0].Text.substr(0, boxes.Boxes()[0].Text.find('\n')),
                 std::string("Help file not found:"));
        // In the program's language, and an HTML name as it was asked for.
        SetPlatformTexts([](const std::string& key) {
            return key == "~HELP_FILE_NOT_FOUND" ? std::string("Hilfedatei nicht gefunden:") : key;
        });
        // The hook translates one key and hands every other key back unchanged. A name ending in
        // .htm stays as it is in the message, while HELP001.HLP was reported as HELP001.html.
        QVERIFY(!ShowHelpFile(dir.File("hilfe.htm"), ""));
        // Taken out before the comparisons, because a failing QCOMPARE leaves the slot at once and
        // would skip this line.
        SetPlatformTexts(nullptr);
        QCOMPARE(boxes.Boxes().size(), size_t(2));
        QCOMPARE(boxes.Boxes()[1].Text,
                 "Hilfedatei nicht gefunden:\n" + ShowPath(FilePath(dir.File("hilfe.htm"))));
        // The viewer from the first call is still open here.
        browser->window()->close();
    }
};

QTEST_MAIN(HelpViewerTest)
#include "HelpViewerTest.moc"
