// One installation run as a user starts it with Start: the source test, group-only mode, the
// new folder's name, the confirmation, the target folder, the copy disk by disk with its
// status line and gauge, the appointment data file, the unpacking step, the group question and
// the link to the program-group service; and the ends of the program on copy errors.
#include "AAUT1.h"
#include "DirectoryListBox.h"
#include "Installation.h"
#include "LTrans.h"
#include "SetupFixture.h"
#include "SetupManifest.h"
#include "SetupMessages.h"
#include "SetupUninstall.h"
#include "Setupgl.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::vector<int> progressOf(const std::vector<SetupCopy>& copies) {
    std::vector<int> progress;
    for (const auto& copy : copies)
        progress.push_back(copy.GaugeProgress);
    return progress;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The names in a folder; the installation's record (checked on its own) is left out.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "setup.manifest")
            names.push_back(entry.path().filename().string());
    return sorted(names);
}

// Entries the run must leave alone: hidden files, folders, a link to a folder, a pipe.
void addNonPlainEntries(const std::string& folder) {
    WriteFileBytes(folder + "/.hidden", "h");
    fs::create_directory(folder + "/sub");
    WriteFileBytes(folder + "/sub/inner.txt", "i");
    fs::create_directory_symlink(folder + "/sub", folder + "/link-to-sub");
    QCOMPARE(::mkfifo((folder + "/pipe").c_str(), 0644), 0);
}

void setMTime(const std::string& path, time_t seconds) {
    const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(::utimes(path.c_str(), times), 0);
}

time_t mTime(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

std::string probeOutput(const TempDir& dir) {
    return dir.File("probe.out");
}

// Every occurrence of from in text replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// What a run did to its target and the group service, the target's name replaced by "<T>".
struct RunTrace {
    std::vector<std::string> Texts;
    std::vector<std::string> Files;   // name and content
    std::vector<std::string> Journal; // the record's files, or "no record"
    std::vector<std::string> Commands;
    bool Succeeded = false;
};

RunTrace traceOf(const std::string& target, std::vector<std::string> texts,
                 const TFakeProgmanLink& link, bool succeeded) {
    RunTrace trace;
    for (auto& text : texts)
        trace.Texts.push_back(replaced(text, target, "<T>"));
    if (fs::is_directory(target)) {
        for (const auto& name : namesIn(target))
            trace.Files.push_back(name + "=" + ReadFileBytes(target + "/" + name));
        try {
            const TSetupManifest record = ReadManifest(FilePath(target));
            trace.Journal.push_back(record.Running ? "running" : "ended");
            for (const auto& file : record.Files)
                trace.Journal.push_back(file.Bytes());
            for (const auto& entry : record.Entries)
                trace.Journal.push_back("entry " + entry.Bytes());
        } catch (const EInOutError&) {
            trace.Journal.push_back("no record");
        }
    }
    for (const auto& command : link.Commands())
        trace.Commands.push_back(replaced(command, target, "<T>"));
    trace.Succeeded = succeeded;
    return trace;
}

} // namespace

class SetupRunTest : public QObject {
    Q_OBJECT
private slots:
    // Source and target folders as Linux has them: the files of the source reach a new folder
    // in the target, named as typed.
    void foldersOfAnyName_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("typed");
        QTest::newRow("cjk source, polish target")
            << QByteArray("Quelle-\xE6\x97\xA5\xE6\x9C\xAC")
            << QByteArray("Ziel-\xC5\x81\xC3\xB3\x64\xC5\xBA")
            << QString::fromUtf8("\u0414\u043E\u043C");
        QTest::newRow("latin1 bytes, blanks and commas")
            << QByteArray("M\xFCller Quelle") << QByteArray("Programme, Tools")
            << QString("Neu, \"x\"");
    }
    void foldersOfAnyName() {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, target);
        QFETCH(QString, typed);
        SetupFixture f;
        TSetupForm* form = f.Create();
        const std::string from =
            f.Folder(source.toStdString(), {{"setup.exe", "s"}, {"daten.dat", "d"}});
        const std::string into = f.Folder(target.toStdString());
        f.Use(from, into);
        form->NewDirEd()->setText(typed);
        f.Lang.Boxes.AnswerNext(mrOk);     // the target
        f.Lang.Boxes.AnswerNext(mrCancel); // no program group
        form->StartBtnClick();
        const std::string made = into + "/" + typed.toStdString();
        QCOMPARE(form->State.TargetPath.Bytes(), made);
        QCOMPARE(ReadFileBytes(made + "/daten.dat"), std::string("d"));
        QCOMPARE(ReadFileBytes(made + "/setup.exe"), std::string("s"));
    }

    // What makes a folder an installation source: "setup.exe" in any case, or the program file.
    void sourceMarker_data() {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("setup.exe") << "setup.exe"
                                   << "file" << true;
        QTest::newRow("SETUP.EXE") << "SETUP.EXE"
                                   << "file" << true;
        QTest::newRow("program file setup") << "setup"
                                            << "file" << true;
        QTest::newRow("link to a file") << "setup.exe"
                                        << "link" << true;
        QTest::newRow("none") << ""
                              << "file" << false;
        QTest::newRow("setup.exe.txt") << "setup.exe.txt"
                                       << "file" << false;
        QTest::newRow("hidden .setup.exe") << ".setup.exe"
                                           << "file" << false;
        QTest::newRow("folder setup.exe") << "setup.exe"
                                          << "folder" << false;
        QTest::newRow("dangling link") << "setup"
                                       << "dangling" << false;
    }
    void sourceMarker() {
        QFETCH(QString, marker);
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        SetupFixture f;
        TSetupForm* form = f.Create();
        const std::string source = f.Folder("quelle", {{"Dadeviz", "#!/bin/sh\n"}});
        const std::string path = source + "/" + marker.toStdString();
        WriteFileBytes(f.Work.File("elsewhere"), "x");
        if (marker.isEmpty())
            ;
        else if (kind == "folder")
            fs::create_directory(path);
        else if (kind == "link")
            fs::create_symlink(f.Work.File("elsewhere"), path);
        else if (kind == "dangling")
            fs::create_symlink(f.Work.File("nowhere"), path);
        else
            WriteFileBytes(path, "marker");
        const std::string target = f.Folder("ziel");
        f.Use(source, target);
        f.Lang.Boxes.AnswerNext(mrCancel);
        form->StartBtn()->click();
        if (accepted) {
            QCOMPARE(f.Texts(), std::vector<std::string>{form->Messages[smStartCopy] + " " +
                                                         target + "/Dadeviz"});
        } else {
            QCOMPARE(f.Texts(),
                     std::vector<std::string>{form->Messages[smSomeFilesMissingInSource] + " (" +
                                              source + "/Dadeviz.exe)"});
            QCOMPARE(f.Watch.Boxes[0].Type, mtInformation);
            QCOMPARE(f.Watch.Boxes[0].Buttons, TMsgDlgButtons(mbOK));
        }
        QVERIFY(namesIn(target).empty());
        QCOMPARE(form->State.SourcePath, source);
    }

    // Group-only mode copies nothing; it asks for the group when the program is in the target.
    void groupOnlyMode_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("found");
        QTest::newRow("Dadeviz.exe") << "Dadeviz.exe" << true;
        QTest::newRow("dadeviz.EXE") << "dadeviz.EXE" << true;
        QTest::newRow("program file Dadeviz") << "Dadeviz" << true;
        QTest::newRow("program file dadeviz") << "dadeviz" << true;
        QTest::newRow("missing") << "" << false;
        QTest::newRow("Dadeviz.exe folder") << "Dadeviz.exe/" << false;
    }
    void groupOnlyMode() {
        QFETCH(QString, program);
        QFETCH(bool, found);
        SetupFixture f("[DEFAULT]\nNUMBEROFDISKS=1\nUNZIPPROGNAME=unz\nZIPFILE=z.zip\n");
        TSetupForm* form = f.Create();
        const std::string source = f.Folder("quelle", {{"setup.exe", ""}, {"a.txt", "a"}});
        const std::string parent = f.Folder("ziel");
        const std::string target = f.Folder("ziel/Dadeviz");
        if (program.endsWith('/'))
            fs::create_directory(target + "/" + program.chopped(1).toStdString());
        else if (!program.isEmpty())
            WriteFileBytes(target + "/" + program.toStdString(), "x");
        const auto before = namesIn(target);
        f.Use(source, parent);
        form->CopyCheckBox()->setChecked(false);
        // The name is not checked in this mode.
        form->NewDirEd()->setText("Dadeviz");
        f.Lang.Boxes.AnswerNext(mrCancel); // the group question
        form->StartBtn()->click();
        if (found) {
            // Cancel at the group question: the window closes without the success box.
            QCOMPARE(f.Texts(), (std::vector<std::string>{form->Messages[smGroupQuestion]}));
            QCOMPARE(f.Watch.Boxes[0].Type, mtInformation);
            QCOMPARE(f.Watch.Boxes[0].Buttons, TMsgDlgButtons(mbOK | mbCancel));
            QVERIFY(!form->Succeeded());
            QVERIFY(form->isHidden());
        } else {
            QCOMPARE(f.Texts(),
                     std::vector<std::string>{form->Messages[smSomeFilesMissingInTarget] + " (" +
                                              target + "/Dadeviz.exe)"});
            QCOMPARE(f.Watch.Boxes[0].Type, mtInformation);
        }
        // Nothing copied, nothing unpacked, no link.
        QCOMPARE(namesIn(target), before);
        QVERIFY(!f.Link->IsOpen());
        QCOMPARE(f.Link->OpenCount(), 0);
        QCOMPARE(form->State.TargetPath, target);
    }

    void emptyNameIsRefusedInCopyModeOnly() {
        SetupFixture f;
        TSetupForm* form = f.Create();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        const std::string source = f.Folder("quelle", {{"setup.exe", ""}});
        const std::string target = f.Folder("ziel");
        f.Use(source, target);
        form->NewDirEd()->clear();
        form->StartBtn()->setFocus();
        form->StartBtn()->click();
        QCOMPARE(f.Texts(), std::vector<std::string>{form->Messages[smNewDirectoryMissing]});
        QCOMPARE(f.Watch.Boxes[0].Type, mtError);
        QCOMPARE(f.Watch.Boxes[0].Buttons, TMsgDlgButtons(mbOK));
        QVERIFY(form->NewDirEd()->hasFocus());
        QVERIFY(namesIn(target).empty());
        // Without the new-folder switch the empty name does not matter.
        form->NewDirCheckBox()->setChecked(false);
        f.Lang.Boxes.AnswerNext(mrCancel);
        form->StartBtn()->click();
        QCOMPARE(f.Watch.Boxes.back().Text, form->Messages[smStartCopy] + " " + target);
    }

    // The new folder's name is trimmed; a cancelled confirmation ends the run untouched.
    void confirmationNamesTheTarget_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Dadeviz"
                               << "/Dadeviz";
        QTest::newRow("blanks around") << "  Dadeviz  "
                                       << "/Dadeviz";
        QTest::newRow("blank inside") << " Mein Dadeviz "
                                      << "/Mein Dadeviz";
        QTest::newRow("umlaut") << "Termin\xC3\xBC"
                                << "/Termin\xC3\xBC";
        QTest::newRow("blanks only") << "   "
                                     << "/";
    }
    void confirmationNamesTheTarget() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        SetupFixture f;
        TSetupForm* form = f.Create();
        const std::string source = f.Folder("quelle", {{"setup.exe", ""}});
        const std::string parent = f.Folder("ziel");
        f.Use(source, parent + "/");
        form->NewDirEd()->setText(typed);
        f.Lang.Boxes.AnswerNext(mrCancel);
        form->StartBtn()->click();
        const std::string path = parent + AnsiStr(expected);
        QCOMPARE(f.Texts(), std::vector<std::string>{form->Messages[smStartCopy] + " " + path});
        QCOMPARE(f.Watch.Boxes[0].Type, mtConfirmation);
        QCOMPARE(f.Watch.Boxes[0].Buttons, TMsgDlgButtons(mbOK | mbCancel));
        // The name as typed reaches the system as UTF-8; the box shows it as CP1252 text.
        QCOMPARE(form->State.TargetPath.Bytes(), parent + expected.toStdString());
        QVERIFY(namesIn(parent).empty());
        QCOMPARE(Screen().Cursor(), crDefault);
        QVERIFY(form->FileNameEd()->text().isEmpty());
    }

    // The target folder: created, found, or impossible to create (the run ends there).
    void targetFolder_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("entry");
        QTest::newRow("missing") << "missing" << 4;
        QTest::newRow("exists") << "exists" << 6;
        QTest::newRow("parent missing") << "parent missing" << 5;
        QTest::newRow("a file") << "a file" << 5;
        QTest::newRow("blanks only name") << "blanks" << 6;
    }
    void targetFolder() {
        QFETCH(QString, state);
        QFETCH(int, entry);
        SetupFixture f;
        TSetupForm* form = f.Create();
        const std::string source = f.Folder("quelle", {{"setup.exe", "s"}, {"b.txt", "bb"}});
        const std::string parent = f.Folder("ziel");
        std::string target = parent + "/Dadeviz";
        if (state == "exists")
            fs::create_directory(target);
        if (state == "a file")
            WriteFileBytes(target, "no folder");
        if (state == "parent missing") {
            target = parent + "/gibt es nicht/Dadeviz";
            form->NewDirEd()->setText("gibt es nicht/Dadeviz");
        }
        if (state == "blanks") {
            target = parent + "/";
            form->NewDirEd()->setText("  ");
        }
        f.Use(source, parent);
        QStringList statuses;
        connect(form->FileNameEd(), &QLineEdit::textChanged,
                [&statuses](const QString& text) { statuses << text; });
        form->StartBtn()->click();
        QVERIFY(!statuses.isEmpty());
        QCOMPARE(AnsiStr(statuses[0]), target + " " + form->Messages[entry == 5 ? 4 : entry]);
        if (entry == 5) {
            QCOMPARE(statuses.size(), 2);
            QCOMPARE(AnsiStr(statuses[1]), target + " " + form->Messages[smCannotBeCreated]);
            // The status line says it, and an error box names the folder and the reason; no
            // copy, default cursor.
            QCOMPARE(f.Watch.Boxes.size(), size_t(2));
            QCOMPARE(f.Watch.Boxes[1].Type, mtError);
            const std::string named = target + " " + form->Messages[smCannotBeCreated] + ": ";
            QCOMPARE(f.Watch.Boxes[1].Text.substr(0, named.size()), named);
            QVERIFY(f.Watch.Boxes[1].Text.size() > named.size());
            QCOMPARE(f.Watch.Boxes[1].Cursor, crDefault);
            QCOMPARE(AnsiStr(form->FileNameEd()->text()),
                     target + " " + form->Messages[smCannotBeCreated]);
            QVERIFY(form->Gauge()->isHidden());
        } else {
            const std::string folder = state == "blanks" ? parent : target;
            QCOMPARE(form->State.TargetPath, folder);
            QCOMPARE(namesIn(folder), (std::vector<std::string>{"b.txt", "setup.exe"}));
            // The journal lists the copied files with what was written (the run goes on into
            // the registration, so they are still the run's own).
            const TSetupManifest record = ReadManifest(FilePath(folder));
            QVERIFY(record.Running);
            for (const char* name : {"b.txt", "setup.exe"}) {
                QVERIFY(record.Run.Done.count(FilePath(name)) == 1);
                QVERIFY(record.Run.Done.at(FilePath(name)) ==
                        MarkOfFile(FilePath(folder + "/" + name)));
            }
            QCOMPARE(ReadFileBytes(folder + "/b.txt"), std::string("bb"));
            QCOMPARE(f.Watch.Boxes.back().Text, form->Messages[smGroupQuestion]);
            // After the copy: gauge hidden, status line empty.
            QVERIFY(form->Gauge()->isHidden());
            QVERIFY(form->FileNameEd()->text().isEmpty());
            QCOMPARE(AnsiStr(statuses.last()), std::string());
            // The run enters a folder that exists; a folder it makes is not entered.
            QCOMPARE(fs::current_path().string() == folder, state != "missing");
        }
        QCOMPARE(Screen().Cursor(), crDefault);
    }

    // Every plain file once, with the gauge at n * 100 div count; a link to a file is one.
    void gaugeCountsThePlainFiles_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("progress");
        QTest::newRow("1 file") << 1 << QList<int>{100};
        QTest::newRow("3 files") << 3 << QList<int>{33, 66, 100};
        QTest::newRow("7 files") << 7 << QList<int>{14, 28, 42, 57, 71, 85, 100};
    }
    // A long copy: the window is drawn as it goes on, while timers (and input) wait.
    void windowIsDrawnDuringTheCopy() {
        SetupFixture f;
        TSetupForm* form = f.Create();
        Files files{{"setup.exe", "marker"}};
        for (int i = 1; i <= 4; ++i)
            files.push_back({"file" + std::to_string(i) + ".dat", std::string(1000, 'x')});
        const std::string source = f.Folder("quelle", files);
        f.Use(source, f.Folder("ziel"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));

        struct PaintCounter : QObject {
            int Paints = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                Paints += event->type() == QEvent::Paint;
                return false;
            }
        } counter;
        form->Gauge()->installEventFilter(&counter);
        int ticks = 0;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start();
        // Slow media: each read takes longer than the window waits between two drawings.
        struct SlowIo final : IFileLowIo {
            PaintCounter* Counter = nullptr;
            int* Ticks = nullptr;
            std::vector<std::pair<int, int>> Seen; // paints, timer ticks at each read
            QString Status;
            ssize_t Read(int fd, void* buffer, std::size_t size) override {
                // At the first read of each file.
                if (SetupForm->FileNameEd()->text() != Status) {
                    Status = SetupForm->FileNameEd()->text();
                    Seen.emplace_back(Counter->Paints, *Ticks);
                }
                ::usleep(50000);
                return ::read(fd, buffer, size);
            }
            ssize_t Write(int fd, const void* buffer, std::size_t size) override {
                return ::write(fd, buffer, size);
            }
        } io;
        io.Counter = &counter;
        io.Ticks = &ticks;
        SetFileLowIo(&io);
        form->StartBtn()->click();
        SetFileLowIo(nullptr);
        QVERIFY(io.Seen.size() >= 5);
        // Drawn between the reads of every file after the first; no timer tick in between.
        for (std::size_t i = 1; i < io.Seen.size(); ++i) {
            QVERIFY(io.Seen[i].first > io.Seen[i - 1].first);
            QCOMPARE(io.Seen[i].second, io.Seen[0].second);
        }
    }

    void gaugeCountsThePlainFiles() {
        QFETCH(int, count);
        QFETCH(QList<int>, progress);
        SetupFixture f;
        TSetupForm* form = f.Create();
        Files files{{"setup.exe", "marker"}};
        for (int i = 2; i < count; ++i)
            files.push_back({"file" + std::to_string(i) + ".dat", std::string(1000 * i, 'x')});
        const std::string source = f.Folder("quelle", files);
        if (count > 1) {
            WriteFileBytes(f.Work.File("outside.txt"), "outside");
            fs::create_symlink(f.Work.File("outside.txt"), source + "/link-to-file");
            files.push_back({"link-to-file", "outside"});
        }
        addNonPlainEntries(source);
        const std::string target = f.Folder("ziel");
        f.Use(source, target);
        form->NewDirCheckBox()->setChecked(false);
        WatchingIo io;
        form->StartBtn()->click();
        QCOMPARE(progressOf(io.Copies), std::vector<int>(progress.begin(), progress.end()));
        std::vector<std::string> statuses;
        for (const auto& copy : io.Copies) {
            QVERIFY(copy.GaugeVisible);
            QCOMPARE(copy.Cursor, crHourGlass);
            statuses.push_back(copy.Status);
        }
        std::vector<std::string> wanted;
        std::vector<std::string> names;
        for (const auto& [name, content] : files) {
            wanted.push_back(target + "/" + name);
            names.push_back(name);
            QCOMPARE(ReadFileBytes(target + "/" + name), content);
        }
        QCOMPARE(sorted(statuses), sorted(wanted));
        // Hidden files, folders, the link to a folder and the pipe stay behind.
        QCOMPARE(namesIn(target), sorted(names));
        QVERIFY(!form->Gauge()->isVisible());
        QCOMPARE(f.Watch.Boxes.back().Text, form->Messages[smGroupQuestion]);
    }

    // The folder emptied between the source test and the copy: no copy and no division.
    void emptySourceLeavesTheGaugeAtZero() {
        SetupFixture f("[DEFAULT]\nNUMBEROFDISKS=2\n");
        TSetupForm* form = f.Create();
        const std::string source = f.Folder("quelle", {{"setup", "program"}});
        addNonPlainEntries(source);
        const std::string target = f.Folder("ziel");
        f.Use(source, target);
        form->NewDirCheckBox()->setChecked(false);
        f.Watch.OnBox = [&](const SetupBox& box) {
            if (box.Text.rfind(form->Messages[smStartCopy], 0) == 0)
                fs::remove(source + "/setup");
        };
        WatchingIo io;
        form->StartBtn()->click();
        QVERIFY(io.Copies.empty());
        // Two disks: one prompt, the gauge shown at 0 and never moved.
        QCOMPARE(f.Watch.Boxes.at(1).Text, form->Messages[smInsertDisk] + " 2");
        QVERIFY(f.Watch.Boxes[1].GaugeVisible);
        QCOMPARE(f.Watch.Boxes[1].GaugeProgress, 0);
        QCOMPARE(f.Watch.Boxes.back().Text, form->Messages[smGroupQuestion]);
        QVERIFY(namesIn(target).empty());
    }

    // Three disks: the source copied three times, two prompts between, the gauge from 0 each time.
    void disksArePromptedBetweenThePasses() {
        SetupFixture f("[DEFAULT]\nNUMBEROFDISKS=3\n");
        TSetupForm* form = f.Create();
        const std::string source = f.Folder("quelle", {{"setup.exe", "s"}, {"disk.txt", "1"}});
        const std::string target = f.Folder("ziel");
        f.Use(source, target);
        int disk = 1;
        // The user puts in the next disk while the prompt is open.
        f.Watch.OnBox = [&](const SetupBox& box) {
            if (box.Text.rfind(form->Messages[smInsertDisk], 0) == 0)
                WriteFileBytes(source + "/disk.txt", std::to_string(++disk));
        };
        WatchingIo io;
        form->StartBtn()->click();
        const std::vector<std::string> texts = f.Texts();
        QCOMPARE(texts.size(), size_t(4));
        QCOMPARE(texts[1], form->Messages[smInsertDisk] + " 2");
        QCOMPARE(texts[2], form->Messages[smInsertDisk] + " 3");
        QCOMPARE(texts[3], form->Messages[smGroupQuestion]);
        for (int i : {1, 2}) {
            QCOMPARE(f.Watch.Boxes[i].Type, mtConfirmation);
            QCOMPARE(f.Watch.Boxes[i].Buttons, TMsgDlgButtons(mbOK));
            QCOMPARE(f.Watch.Boxes[i].Cursor, crHourGlass);
            QVERIFY(f.Watch.Boxes[i].GaugeVisible);
            QCOMPARE(f.Watch.Boxes[i].GaugeProgress, 100);
        }
        QCOMPARE(f.Watch.Boxes[3].Cursor, crDefault);
        QVERIFY(!f.Watch.Boxes[3].GaugeVisible);
        QCOMPARE(progressOf(io.Copies), (std::vector<int>{50, 100, 50, 100, 50, 100}));
        QCOMPARE(ReadFileBytes(target + "/Dadeviz/disk.txt"), std::string("3"));
    }

    // The appointment data file in the target is never replaced, once per disk that holds it.
    void dataFileIsKept_data() {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QString>("targetName");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same name") << "TERMINE.QLM"
                                   << "TERMINE.QLM" << true;
        QTest::newRow("source mixed case") << "Termine.qlm"
                                           << "TERMINE.QLM" << true;
        QTest::newRow("target lower case") << "TERMINE.QLM"
                                           << "termine.qlm" << true;
        QTest::newRow("no data file in target") << "Termine.qlm"
                                                << "" << false;
        QTest::newRow("other file in target") << "TERMINE.QLM"
                                              << "TERMINE.QLM.bak" << false;
    }
    void dataFileIsKept() {
        QFETCH(QString, sourceName);
        QFETCH(QString, targetName);
        QFETCH(bool, kept);
        SetupFixture f("[DEFAULT]\nNUMBEROFDISKS=2\n");
        TSetupForm* form = f.Create();
        const std::string source = f.Folder("quelle", {{"setup.exe", "s"},
                                                       {sourceName.toStdString(), "neue Termine"},
                                                       {"Dadeviz", "program"}});
        setMTime(source + "/" + sourceName.toStdString(), 1000000000);
        const std::string target = f.Folder("ziel");
        if (!targetName.isEmpty()) {
            WriteFileBytes(target + "/" + targetName.toStdString(), "meine Termine");
            setMTime(target + "/" + targetName.toStdString(), 1200000000);
        }
        f.Use(source, target);
        form->NewDirCheckBox()->setChecked(false);
        form->StartBtn()->click();
        std::vector<SetupBox> dataBoxes;
        for (const auto& box : f.Watch.Boxes)
            if (box.Text == form->Messages[smDataFileNotOverwritten])
                dataBoxes.push_back(box);
        // Once per disk that finds the data file in the target: in the second pass also the
        // file the first one copied.
        QCOMPARE(dataBoxes.size(), size_t(kept ? 2 : 1));
        if (kept) {
            for (const auto& box : dataBoxes) {
                QCOMPARE(box.Type, mtInformation);
                QCOMPARE(box.Buttons, TMsgDlgButtons(mbOK));
                QCOMPARE(box.Cursor, crDefault);
                QCOMPARE(box.Status, target + "/" + sourceName.toStdString());
            }
            const std::string existing = target + "/" + targetName.toStdString();
            QCOMPARE(ReadFileBytes(existing), std::string("meine Termine"));
            QCOMPARE(mTime(existing), time_t(1200000000));
            if (sourceName != targetName)
                QVERIFY(!fs::exists(target + "/" + sourceName.toStdString()));
        } else {
            const std::string copied = target + "/" + sourceName.toStdString();
            QCOMPARE(ReadFileBytes(copied), std::string("neue Termine"));
            QCOMPARE(mTime(copied), time_t(1000000000));
        }
        // The other files are copied either way, and the run goes on to the group question.
        QCOMPARE(ReadFileBytes(target + "/Dadeviz"), std::string("program"));
        QCOMPARE(f.Watch.Boxes.back().Text, form->Messages[smGroupQuestion]);
        QCOMPARE(Screen().Cursor(), crDefault);
    }

    // The unpacking program is copied with the product and started in the target folder.
    void unpackingStep_data() {
        QTest::addColumn<QString>("unzip");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("started");
        QTest::newRow("both") << "unz"
                              << "daten.zip" << true;
        QTest::newRow("trimmed") << "  unz  "
                                 << "  daten.zip " << true;
        QTest::newRow("X.exe names X") << "unz.exe"
                                       << "daten.zip" << true;
        QTest::newRow("argument with blanks and $") << "unz"
                                                    << "meine $daten; ls.zip" << true;
        QTest::newRow("no archive") << "unz"
                                    << "" << false;
        QTest::newRow("no program") << ""
                                    << "daten.zip" << false;
        QTest::newRow("blanks only") << "unz"
                                     << "   " << false;
    }
    void unpackingStep() {
        QFETCH(QString, unzip);
        QFETCH(QString, zip);
        QFETCH(bool, started);
        SetupFixture f("[DEFAULT]\nNUMBEROFDISKS=1\nUNZIPPROGNAME=" + unzip.toStdString() +
                       "\nZIPFILE=" + zip.toStdString() + "\n");
        TSetupForm* form = f.Create();
        const std::string source = f.Folder("quelle", {{"setup.exe", ""}});
        fs::copy_file(SETUP_PROBE, source + "/unz");
        const std::string parent = f.Folder("mein ziel");
        f.Use(source, parent);
        const std::string out = probeOutput(f.Work);
        ::setenv("FILELOW_PROBE_OUT", out.c_str(), 1);
        form->NewDirEd()->setText("Da deviz");
        form->StartBtn()->click();
        const std::string target = parent + "/Da deviz";
        QCOMPARE(form->State.UnzipProgName, TrimmedCopy(unzip.toStdString()));
        QCOMPARE(form->State.ZipFileName, TrimmedCopy(zip.toStdString()));
        // The group question comes whether or not a program was started.
        QCOMPARE(f.Watch.Boxes.back().Text, form->Messages[smGroupQuestion]);
        if (started) {
            QTRY_VERIFY_WITH_TIMEOUT(fs::exists(out), 10000);
            const std::string record = ReadFileBytes(out);
            const std::string expected = target + '\0' + TrimmedCopy(zip.toStdString()) + '\0';
            QCOMPARE(record, expected);
            QCOMPARE(fs::current_path().string(), target);
        } else {
            // A program started the same way right after the run has written its record: one
            // the run had started would have written its own by then.
            const std::string control = out + ".control";
            ::setenv("FILELOW_PROBE_OUT", control.c_str(), 1);
            QVERIFY(QProcess::startDetached(QString::fromLocal8Bit(SETUP_PROBE), {}));
            QTRY_VERIFY_WITH_TIMEOUT(fs::exists(control), 10000);
            QVERIFY(!fs::exists(out));
        }
        ::unsetenv("FILELOW_PROBE_OUT");
    }

    // A program that cannot be started: the error box of the top level, and no group question.
    void unpackingProgramMissing() {
        SetupFixture f("[DEFAULT]\nNUMBEROFDISKS=1\nUNZIPPROGNAME=fehlt.exe\nZIPFILE=d.zip\n");
        TSetupForm* form = f.Create();
        const std::string source = f.Folder("quelle", {{"setup.exe", ""}});
        const std::string target = f.Folder("ziel");
        f.Use(source, target);
        form->StartBtn()->click();
        // The box names the program and says that the run was undone: the folder it made is
        // gone with what was copied into it.
        QCOMPARE(f.Texts(),
                 (std::vector<std::string>{form->Messages[smStartCopy] + " " + target + "/Dadeviz",
                                           form->Messages[smProgramNotStarted] + " " + target +
                                               "/Dadeviz/fehlt.exe.\n" +
                                               form->Messages[smInstallationUndone]}));
        QVERIFY(!fs::exists(target + "/Dadeviz"));
        QCOMPARE(f.Watch.Boxes[1].Type, mtError);
        QCOMPARE(f.Watch.Boxes[1].Buttons, TMsgDlgButtons(mbOK));
        QCOMPARE(f.Link->OpenCount(), 0);
        QCOMPARE(Screen().Cursor(), crDefault);
        // The program goes on: another run can be started.
        form->CopyCheckBox()->setChecked(false);
        fs::create_directory(target + "/Dadeviz");
        WriteFileBytes(target + "/Dadeviz/Dadeviz", "p");
        form->StartBtn()->click();
        QCOMPARE(f.Watch.Boxes.back().Text, form->Messages[smGroupQuestion]);
    }

    // The group question answered: the link is opened and the registration timer started.
    void groupQuestionOpensTheLink_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("link opens") << true;
        QTest::newRow("no service") << false;
    }
    void groupQuestionOpensTheLink() {
        QFETCH(bool, opens);
        SetupFixture f;
        TSetupForm* form = f.Create();
        form->show();
        const std::string source = f.Folder("quelle", {{"setup.exe", ""}});
        const std::string target = f.Folder("ziel");
        f.Use(source, target);
        f.Link->FailOpen(!opens);
        form->State.StepCounter = gsConverterItem;
        form->StartBtn()->click();
        if (opens) {
            QCOMPARE(f.Texts().size(), size_t(2));
            QVERIFY(f.Link->IsOpen());
            QCOMPARE(form->State.StepCounter, int(gsNotStarted));
            QVERIFY(form->Timer()->isActive());
            QVERIFY(f.Link->Calls().empty());
            // A second run while the registration goes on: the link is open already.
            form->CopyCheckBox()->setChecked(false);
            WriteFileBytes(target + "/Dadeviz/Dadeviz", "program");
            form->TimerTimer();
            QCOMPARE(form->State.StepCounter, int(gsCreateGroup));
            form->StartBtn()->click();
            QCOMPARE(f.Watch.Boxes.back().Text, form->Messages[smGroupNotCreated] + " (0)");
            QCOMPARE(form->State.StepCounter, int(gsCreateGroup));
            QVERIFY(form->Timer()->isActive());
            QCOMPARE(f.Link->OpenCount(), 1);
            QVERIFY(f.Link->IsOpen());
        } else {
            QCOMPARE(f.Texts().back(), form->Messages[smGroupNotCreated] + " (0)");
            QCOMPARE(f.Watch.Boxes.back().Type, mtError);
            QCOMPARE(f.Watch.Boxes.back().Buttons, TMsgDlgButtons(mbOK));
            QVERIFY(!form->Timer()->isActive());
            QCOMPARE(form->State.StepCounter, int(gsConverterItem));
        }
        QVERIFY(form->isVisible());
        form->Timer()->stop();
    }

    // The window waits for the unpacking program: its failure is shown, the run is undone (the
    // earlier installation is back) and no group question follows.
    void unpackingFailureUndoesTheRun() {
        SetupFixture f("[DEFAULT]\nNUMBEROFDISKS=1\nUNZIPPROGNAME=unz\nZIPFILE=d.zip\n");
        TSetupForm* form = f.Create();
        const std::string source = f.Folder(
            "quelle", {{"setup.exe", "neu"}, {"unz", "#!/bin/sh\ntouch halb.txt\nexit 4\n"}});
        fs::permissions(source + "/unz", fs::perms::owner_all);
        const std::string target = f.Folder("ziel", {{"setup.exe", "alt"}});
        f.Use(source, target);
        form->NewDirCheckBox()->setChecked(false);
        form->StartBtn()->click();
        const std::string program = target + "/unz";
        QCOMPARE(f.Texts(),
                 (std::vector<std::string>{form->Messages[smStartCopy] + " " + target,
                                           form->Messages[smUnpackingFailed] + " " + program +
                                               " (4)\n" + form->Messages[smInstallationUndone]}));
        QCOMPARE(f.Watch.Boxes[1].Type, mtError);
        QCOMPARE(f.Link->OpenCount(), 0);
        QCOMPARE(ReadFileBytes(target + "/setup.exe"), std::string("alt"));
        QVERIFY(!fs::exists(target + "/unz"));
        QVERIFY(!fs::exists(target + "/halb.txt"));
        QVERIFY(!fs::exists(target + "/setup.manifest"));
    }

    // Cancel while the unpacking program runs ends it with all it started and undoes the run;
    // the other controls take no input meanwhile.
    void unpackingCanBeCancelled() {
        SetupFixture f("[DEFAULT]\nNUMBEROFDISKS=1\nUNZIPPROGNAME=unz\nZIPFILE=d.zip\n");
        TSetupForm* form = f.Create();
        const std::string source = f.Folder(
            "quelle",
            {{"setup.exe", "neu"},
             {"unz", "#!/bin/sh\ntouch halb.txt\n(sleep 3; touch spaet.txt) &\nsleep 30\n"}});
        fs::permissions(source + "/unz", fs::perms::owner_all);
        const std::string target = f.Folder("ziel", {{"setup.exe", "alt"}});
        f.Use(source, target);
        form->NewDirCheckBox()->setChecked(false);
        QPushButton* cancel = form->CancelBtn();
        QPushButton* start = form->StartBtn();
        std::thread presser([&] {
            for (int i = 0; i < 400 && !fs::exists(target + "/halb.txt"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            QMetaObject::invokeMethod(
                cancel,
                [=] {
                    QTest::mouseClick(start, Qt::LeftButton);
                    QTest::mouseClick(cancel, Qt::LeftButton);
                },
                Qt::QueuedConnection);
        });
        QElapsedTimer clock;
        clock.start();
        start->click();
        presser.join();
        QVERIFY(clock.elapsed() < 20000);
        const std::string program = target + "/unz";
        QCOMPARE(f.Texts(),
                 (std::vector<std::string>{form->Messages[smStartCopy] + " " + target,
                                           form->Messages[smUnpackingCancelled] + " " + program +
                                               "\n" + form->Messages[smInstallationUndone]}));
        QCOMPARE(ReadFileBytes(target + "/setup.exe"), std::string("alt"));
        QVERIFY(!fs::exists(target + "/halb.txt"));
        // What the program started is gone too: nothing is written after the undo.
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        QVERIFY(!fs::exists(target + "/spaet.txt"));
    }

    // A document saved into the target while the group question is open is the user's: the
    // record never lists it, and the uninstall keeps it.
    void documentSavedDuringTheGroupQuestionIsKept() {
        SetupFixture f;
        TSetupForm* form = f.Create();
        const std::string source =
            f.Folder("quelle", {{"setup.exe", "s"}, {"Dadeviz", "p"}, {"TERMINE.QLM", "t"}});
        const std::string target = f.Folder("ziel");
        f.Use(source, target);
        form->NewDirCheckBox()->setChecked(false);
        f.Watch.OnBox = [&](const SetupBox& box) {
            if (box.Text == form->Messages[smGroupQuestion])
                WriteFileBytes(target + "/Brief.txt", "mein Brief");
        };
        form->StartBtn()->click();
        while (form->Timer()->isActive())
            form->TimerTimer();
        QCOMPARE(f.Texts().back(), form->Messages[smSucceeded]);
        const TSetupManifest record = ReadManifest(FilePath(target));
        QVERIFY(!record.Running);
        QCOMPARE(record.Files.size(), size_t(3));
        const TUninstallResult result = Uninstall(FilePath(target), false);
        QVERIFY(result.Errors.empty());
        QCOMPARE(ReadFileBytes(target + "/Brief.txt"), std::string("mein Brief"));
        QCOMPARE(ReadFileBytes(target + "/TERMINE.QLM"), std::string("t"));
        QVERIFY(!fs::exists(target + "/Dadeviz"));
        QVERIFY(!fs::exists(target + "/setup.exe"));
    }

    // Settings that could not be read: a copy is refused before anything is written, and no
    // success box follows.
    void iniErrorStopsTheCopy() {
        SetupFixture f("[DEFAULT]\nZIPFILE=d.zip\n");
        TSetupForm* form = f.Create();
        const std::string source = f.Folder("quelle", {{"setup.exe", "s"}});
        const std::string target = f.Folder("ziel");
        f.Use(source, target);
        form->StartBtn()->click();
        QCOMPARE(f.Texts(), (std::vector<std::string>{form->Messages[msgIniFileError],
                                                      form->Messages[msgIniFileError]}));
        QVERIFY(fs::is_empty(target));
    }

    // A read that fails: FileCopy's box names the file, and the program ends at once.
    void copyErrorEndsTheProgram() {
        SetupFixture f;
        TSetupForm* form = f.Create();
        const std::string source = f.Folder("quelle", {{"setup.exe", "s"}, {"kaputt.dat", "k"}});
        const std::string target = f.Folder("ziel");
        f.Use(source, target);
        WatchingIo io;
        io.FailingName = "kaputt.dat";
        bool halted = false;
        try {
            form->StartBtnClick();
        } catch (const EHaltForTesting& halt) {
            halted = true;
            QCOMPARE(halt.ExitCode, 0);
        }
        QVERIFY(halted);
        // The file, then the system's reason on a line of its own, in the chosen language.
        const TSetupMessageKey& k = SetupMessageKeys[smFileCopyError - smSomeFilesMissingInTarget];
        const std::string head = TranslateOr(k.Key, k.German) + " " + source + "/kaputt.dat\n";
        QCOMPARE(f.Texts().back().substr(0, head.size()), head);
        QVERIFY(f.Texts().back().size() > head.size());
        QCOMPARE(f.Watch.Boxes.back().Type, mtError);
        // No group question, the window was not closed.
        QCOMPARE(f.Texts().size(), size_t(2));
    }

    // The source folder gone before the next disk: the copy error of the run ends the program.
    void unreadableSourceEndsTheProgram() {
        SetupFixture f("[DEFAULT]\nNUMBEROFDISKS=2\n");
        TSetupForm* form = f.Create();
        const std::string source = f.Folder("quelle", {{"setup.exe", "s"}});
        const std::string target = f.Folder("ziel");
        f.Use(source, target);
        f.Watch.OnBox = [&](const SetupBox& box) {
            if (box.Text.rfind(form->Messages[smInsertDisk], 0) == 0)
                fs::remove_all(source);
        };
        bool halted = false;
        try {
            form->StartBtnClick();
        } catch (const EHaltForTesting&) {
            halted = true;
        }
        QVERIFY(halted);
        const std::string shown = f.Texts().back();
        QCOMPARE(shown.rfind(form->Messages[smCopyError] + " " + source + ": ", 0), size_t(0));
        QCOMPARE(f.Watch.Boxes.back().Type, mtError);
        QCOMPARE(f.Watch.Boxes.back().Buttons, TMsgDlgButtons(mbOK));
    }

    // The same run through the window and through the run without one: the same messages (the
    // window's group question aside), files, record and menu commands.
    void bothFrontEndsDoTheSame_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("fresh target") << "";
        QTest::newRow("data file in the target") << "data file";
        QTest::newRow("second disk") << "two disks";
        QTest::newRow("unpacking fails") << "unpacking";
        QTest::newRow("registration state fails") << "group";
        QTest::newRow("second state fails, the group stands") << "show group";
        QTest::newRow("target inside the source") << "overlap";
    }
    void bothFrontEndsDoTheSame() {
        QFETCH(QString, fault);
        const std::string disks = fault == "two disks" ? "2" : "1";
        const std::string unpacking =
            fault == "unpacking" ? "UNZIPPROGNAME=unz\nZIPFILE=d.zip\n" : "";
        SetupFixture f("[DEFAULT]\nNUMBEROFDISKS=" + disks + "\n" + unpacking);
        TSetupForm* form = f.Create();
        const std::string source =
            f.Folder("quelle", {{"setup.exe", "s"}, {"Dadeviz", "p"}, {"TERMINE.QLM", "leer"}});
        WriteFileBytes(source + "/unz", "#!/bin/sh\nexit 3\n");
        fs::permissions(source + "/unz", fs::perms::owner_all);
        const auto prepare = [&](const std::string& parent) {
            f.Folder(parent);
            if (fault == "data file")
                f.Folder(parent + "/Dadeviz", {{"termine.qlm", "meine"}});
            return fault == "overlap" ? source + "/" + parent : f.Work.File(parent);
        };
        const auto breakLink = [&](TFakeProgmanLink& link) {
            if (fault == "group")
                link.FailCall(4);
            if (fault == "show group")
                link.FailCall(2);
        };

        // The window: Start, the answers a person agreeing gives, then the timer's ticks.
        const std::string windowParent = prepare("fenster");
        if (fault == "overlap")
            fs::create_directories(windowParent);
        f.Use(source, windowParent);
        breakLink(*f.Link);
        try {
            form->StartBtnClick();
        } catch (const EHaltForTesting&) {
        }
        for (int tick = 0; tick < 30 && form->Timer()->isActive(); ++tick)
            form->TimerTimer();
        std::vector<std::string> windowTexts;
        for (const auto& text : f.Texts())
            if (text != form->Messages[smGroupQuestion])
                windowTexts.push_back(text);
        const RunTrace window =
            traceOf(windowParent + "/Dadeviz", windowTexts, *f.Link, form->Succeeded());

        // The run without a window, in the window's language.
        const std::string scriptParent = prepare("skript");
        TFakeProgmanLink link;
        breakLink(link);
        TInstallRequest request;
        request.Source = FilePath(source);
        request.Target = FilePath(scriptParent + "/Dadeviz");
        request.Settings.NumberOfDisks = std::stoi(disks);
        if (fault == "unpacking") {
            request.Settings.UnzipProgName = "unz";
            request.Settings.ZipFileName = "d.zip";
        }
        std::vector<std::string> scriptTexts;
        TInstallTalk talk;
        talk.Text = [form](TSetupMessage message) {
            return message == smFileCopyError ? form->Messages[smFileCopyError]
                                              : form->Messages[message];
        };
        talk.Say = [&](TMsgDlgType, const std::string& text) { scriptTexts.push_back(text); };
        const bool ok = RunInstallation(request, &link, talk);
        const RunTrace script = traceOf(scriptParent + "/Dadeviz", scriptTexts, link, ok);

        QCOMPARE(script.Texts, window.Texts);
        QCOMPARE(script.Files, window.Files);
        QCOMPARE(script.Journal, window.Journal);
        QCOMPARE(script.Commands, window.Commands);
        QCOMPARE(script.Succeeded, window.Succeeded);
        // Each row did what it is there for.
        const bool succeeds = fault.isEmpty() || fault == "data file" || fault == "two disks";
        QCOMPARE(window.Succeeded, succeeds);
        QVERIFY(window.Texts.size() >= (fault == "overlap" ? 1u : 2u));
        QCOMPARE(window.Files.empty(), !succeeds && fault != "show group");
        QCOMPARE(window.Commands.empty(), fault == "overlap" || fault == "unpacking");
        if (fault == "data file")
            QVERIFY(std::find(window.Files.begin(), window.Files.end(), "termine.qlm=meine") !=
                    window.Files.end());
    }
};

QTEST_MAIN(SetupRunTest)
#include "SetupRunTest.moc"
