// The small controls of the form layer: file browsing, panel, gauge, radio group, status bar,
// header and grid.
#include "DBGrid.h"
#include "DirectoryListBox.h"
#include "DriveComboBox.h"
#include "FileListBox.h"
#include "FilterComboBox.h"
#include "Gauge.h"
#include "HeaderControl.h"
#include "Panel.h"
#include "QtText.h"
#include "RadioGroup.h"
#include "ScriptedDialogs.h"
#include "StatusBar.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "WithoutFileAccessOverride.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QtTest>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Blanks around an entry's text are dropped, so the tests compare names whether or not a list
// indents them.
QStringList items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text().trimmed();
    return texts;
}

// A folder with files of every kind a file list must tell apart.
void fillFolder(const TempDir& dir) {
    // Upper and lower case are mixed to show the sort order, and README has no dot, which matters
    // for the mask "*.*".
    for (const char* name : {"b.txt", "A.TXT", "c.doc", "README", ".hidden.txt"})
        dir.Write(name, "x");
    // The folder's name matches "*.txt", so nothing but its kind can keep it out of the list.
    std::filesystem::create_directory(dir.File("folder.txt"));
    std::filesystem::create_directory(dir.File(".hiddendir"));
    std::filesystem::create_symlink(dir.File("b.txt"), dir.File("link.txt"));
    // The target "gone" is never created, which leaves the link dangling; link.txt above leads to
    // a real file and must be listed.
    std::filesystem::create_symlink(dir.File("gone"), dir.File("broken.txt"));
    QVERIFY(::mkfifo(dir.File("pipe.txt").c_str(), 0600) == 0);
}

} // namespace

// QTest runs each private slot as a test of its own, and a slot ending in _data supplies the rows
// for the slot of the same name. The tests share no members: each one builds its controls and,
// where it needs files, a fresh temporary folder.
class FormsControlsTest : public QObject {
    Q_OBJECT
private slots:
    void fileListMasks_data();
    void fileListMasks();
    void fileListSelectionAndUpdate();
    void directoryListEntersDirectories();
    void directoryListRefusesWhatCannotBeEntered();
    void directoryListDoubleClick();
    void namesOfAnyKindAreListedAndEntered_data();
    void namesOfAnyKindAreListedAndEntered();
    void hiddenFoldersAndTypedPaths();
    void driveBoxFollowsItsDirectoryList();
    void filterBoxSetsTheMask();
    void panelCaptionAndBevels();
    void gaugeProgress();
    void radioGroupItems();
    void statusBarPanels();
    void headerAndGridTitles();
};

void FormsControlsTest::fileListMasks_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("files");
    // Masks ignore case, so "*.txt" also finds A.TXT.
    QTest::newRow("txt") << "*.txt" << QStringList{"A.TXT", "b.txt", "link.txt"};
    // As on Windows, "*.*" takes names without a dot too, hence README.
    QTest::newRow("all") << "*.*" << QStringList{"A.TXT", "b.txt", "c.doc", "link.txt", "README"};
    // Masks are separated by semicolons, and the blank after one does not count. The hits come as
    // one sorted list, not grouped by mask: c.doc stands between the text files.
    QTest::newRow("two masks") << "*.doc; *.TXT"
                               << QStringList{"A.TXT", "b.txt", "c.doc", "link.txt"};
    QTest::newRow("none") << "*.0*" << QStringList{};
}

// Sorted by name without regard to case; no directories, hidden, special or dangling files.
void FormsControlsTest::fileListMasks() {
    QFETCH(QString, mask);
    QFETCH(QStringList, files);
    TempDir dir;
    fillFolder(dir);
    TFileListBox list;
    list.SetDirectory(FilePath(dir.Path()));
    // The mask is set after the directory, so the list has to be read again for the new mask.
    list.SetMask(AnsiStr(mask));
    QCOMPARE(items(&list), files);
    QCOMPARE(list.Count(), int(files.size()));
    QCOMPARE(list.Directory().Bytes(), dir.Path());
    // Filling the list selects nothing, which shows as index -1 and an empty file name.
    QCOMPARE(list.ItemIndex(), -1);
    QCOMPARE(list.FileName().Bytes(), std::string());
}

void FormsControlsTest::fileListSelectionAndUpdate() {
    TempDir dir;
    dir.Write("a.049", "x");
    dir.Write("b.044", "x");
    TFileListBox list;
    list.SetMask("*.0*");
    QSignalSpy changes(&list, &TFileListBox::Change);
    // The trailing slash must not end up doubled in FileName, which is compared with the plain
    // path below.
    list.SetDirectory(FilePath(dir.Path() + "/"));
    QCOMPARE(changes.count(), 0); // nothing was selected, nothing is
    list.SetItemIndex(1);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(list.FileName().Bytes(), dir.File("b.044"));
    list.SetItemIndex(1);
    QCOMPARE(changes.count(), 1); // the same file again is no change
    // Selecting by full path works like selecting by index and counts as a change as well.
    list.SetFileName(FilePath(dir.File("a.049")));
    QCOMPARE(list.ItemIndex(), 0);
    QCOMPARE(changes.count(), 2);

    dir.Write("c.001", "x");
    std::filesystem::remove(dir.File("a.049"));
    // Reading the folder again finds c.001 and loses a.049. As a.049 was the selected file, the
    // selection is cleared and that is reported as the third change.
    list.Update();
    QCOMPARE(items(&list), (QStringList{"b.044", "c.001"}));
    QCOMPARE(list.ItemIndex(), -1);
    QCOMPARE(list.FileName().Bytes(), std::string());
    QCOMPARE(changes.count(), 3);
    // An unknown name selects nothing. Nothing was selected before either, so no change is
    // reported.
    list.SetFileName(FilePath("missing.049"));
    QCOMPARE(list.ItemIndex(), -1);
    QCOMPARE(changes.count(), 3);
}

void FormsControlsTest::directoryListEntersDirectories() {
    TempDir dir;
    std::filesystem::create_directories(dir.File("Beta/inner"));
    std::filesystem::create_directory(dir.File("alpha"));
    std::filesystem::create_directory(dir.File(".secret"));
    dir.Write("file.txt", "x");
    TDirectoryListBox dirs;
    TFileListBox files;
    // From here on the directory list passes each directory it enters to the file list.
    dirs.SetFileList(&files);
    QSignalSpy changes(&dirs, &TDirectoryListBox::Change);
    // The path is normalized before it is stored: the "/./" at the end disappears.
    dirs.SetDirectory(FilePath(dir.Path() + "/./"));
    QCOMPARE(dirs.Directory().Bytes(), dir.Path());
    QCOMPARE(files.Directory().Bytes(), dir.Path());
    QCOMPARE(changes.count(), 1);
    // The path from the root down to the directory, then the directories in it.
    const QStringList shown = items(&dirs);
    const QStringList parts = QStr(dir.Path()).split(u'/', Qt::SkipEmptyParts);
    // One row for the root, one for each part of the path and two for the subfolders. For a folder
    // /tmp/x that is 1 + 2 + 2 = 5 rows; .secret and file.txt add none.
    QCOMPARE(shown.size(), parts.size() + 1 + 2);
    QCOMPARE(shown.first(), QStringLiteral("/"));
    // The root takes row 0, so the last part of the path, which is the current directory, sits at
    // row parts.size().
    QCOMPARE(shown[int(parts.size())], parts.last());
    QCOMPARE(shown.mid(int(parts.size()) + 1), (QStringList{"alpha", "Beta"}));
    // A row shows just a name, while PathAt gives the full path that belongs to it.
    QCOMPARE(dirs.PathAt(dirs.count() - 1).Bytes(), dir.File("Beta"));
    QCOMPARE(dirs.PathAt(0).Bytes(), std::string("/"));
    QCOMPARE(dirs.currentRow(), int(parts.size()));

    dirs.SetDirectory(FilePath(dir.File("Beta/inner")));
    QCOMPARE(files.Directory().Bytes(), dir.File("Beta/inner"));
    // The counter stood at 1 before the two calls, so 2 proves that just the first of them
    // reported a change.
    dirs.SetDirectory(FilePath(dir.File("Beta/inner")));
    QCOMPARE(changes.count(), 2); // the same directory again is no change
}

void FormsControlsTest::directoryListRefusesWhatCannotBeEntered() {
    TempDir dir;
    dir.Write("file", "x");
    TDirectoryListBox dirs;
    dirs.SetDirectory(FilePath(dir.Path()));
    // A refused directory throws and leaves the old one in place, for a missing path as well as
    // for a plain file.
    QVERIFY_THROWS_EXCEPTION(EInOutError, dirs.SetDirectory(FilePath(dir.File("missing"))));
    QVERIFY_THROWS_EXCEPTION(EInOutError, dirs.SetDirectory(FilePath(dir.File("file"))));
    QCOMPARE(dirs.Directory().Bytes(), dir.Path());
    std::filesystem::create_directory(dir.File("closed"));
    ::chmod(dir.File("closed").c_str(), 0);
    // Declared last, so it is destroyed before the list and the temporary folder are.
    TWithoutFileAccessOverride asUser; // root would enter it
    QVERIFY(asUser.Active());
    QVERIFY_THROWS_EXCEPTION(EInOutError, dirs.SetDirectory(FilePath(dir.File("closed"))));
    QCOMPARE(dirs.Directory().Bytes(), dir.Path());
}

void FormsControlsTest::directoryListDoubleClick() {
    // Catches the message boxes the list opens, so that the test can count them and look at their
    // type.
    ScriptedDialogs boxes;
    TempDir dir;
    std::filesystem::create_directory(dir.File("sub"));
    std::filesystem::create_directory(dir.File("vanishing"));
    TDirectoryListBox dirs;
    dirs.SetDirectory(FilePath(dir.Path()));
    // The rows need a laid-out, visible widget, as the clicks are aimed at their rectangles.
    dirs.resize(300, 400);
    dirs.show();
    // Sends the full sequence of a real double click: press, release, second press as a double
    // click, release. It goes to the viewport, which is where an item view receives its mouse
    // events.
    auto doubleClick = [&dirs](int row) {
        const QPoint at = dirs.visualItemRect(dirs.item(row)).center();
        QTest::mousePress(dirs.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(dirs.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(dirs.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(dirs.viewport(), Qt::LeftButton, {}, at);
    };
    // The subfolders are sorted and come last, so "vanishing" is the last row and "sub" the one
    // before it.
    const int vanishing = dirs.count() - 1;
    // Removed after the list was read, so the row is still there to be clicked although its folder
    // is gone.
    std::filesystem::remove(dir.File("vanishing"));
    doubleClick(vanishing);
    QCOMPARE(dirs.Directory().Bytes(), dir.Path());
    QCOMPARE(boxes.Boxes().size(), size_t(1));
    QCOMPARE(boxes.Boxes()[0].Type, mtError);

    // The failed attempt left the rows as they were, with "vanishing" still last; otherwise this
    // index would hit another row.
    doubleClick(dirs.count() - 2); // "sub"
    QCOMPARE(dirs.Directory().Bytes(), dir.File("sub"));
    // Enter on the parent goes up again.
    dirs.setCurrentRow(dirs.count() - 2);
    // "sub" has no folders in it, so its own row is the last one and the row before it is its
    // parent.
    QTest::keyClick(&dirs, Qt::Key_Return);
    QCOMPARE(dirs.Directory().Bytes(), dir.Path());
}

void FormsControlsTest::namesOfAnyKindAreListedAndEntered_data() {
    // The name is kept as bytes because not each of them can be written as a QString without loss;
    // the second column is the text on screen.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("czech") << QByteArray("Ji\xC5\x99\xC3\xAD")
                           << QString::fromUtf8("Ji\u0159\u00ED");
    QTest::newRow("polish") << QByteArray("\xC5\x81\xC3\xB3\x64\xC5\xBA")
                            << QString::fromUtf8("\u0141\u00F3d\u017A");
    QTest::newRow("cyrillic") << QByteArray("\xD0\x94\xD0\xBE\xD0\xBC")
                              << QString::fromUtf8("\u0414\u043E\u043C");
    QTest::newRow("cjk") << QByteArray("\xE6\x97\xA5") << QString::fromUtf8("\u65E5");
    // Not UTF-8: shown with the replacement character, still entered by its bytes.
    QTest::newRow("latin1") << QByteArray("M\xFCller") << QString::fromUtf8("M\uFFFDller");
    // The two bytes C0 AF are shown as two replacement characters and must not be taken for a
    // slash, which would split the name.
    QTest::newRow("overlong") << QByteArray("a\xC0\xAF"
                                            "b")
                              << QString::fromUtf8("a\uFFFD\uFFFDb");
    // Characters that often separate or quote list entries must not break a name into pieces.
    QTest::newRow("blanks commas quotes") << QByteArray("a b, \"c\"") << QString("a b, \"c\"");
}

void FormsControlsTest::namesOfAnyKindAreListedAndEntered() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    TempDir dir;
    const std::string bytes = name.toStdString();
    std::filesystem::create_directory(dir.File(bytes));
    // The file inside bears the same odd name as its folder, so both lists are tested with it. The
    // folder has to exist before this write.
    dir.Write(bytes + "/" + bytes + ".dbf", "x");
    TDirectoryListBox dirs;
    TFileListBox files;
    files.SetMask("*.dbf");
    dirs.SetFileList(&files);
    dirs.SetDirectory(FilePath(dir.Path()));
    // The temporary folder holds a single subfolder, so that is the last row.
    QCOMPARE(items(&dirs).last(), shown);
    dirs.setCurrentRow(dirs.count() - 1);
    QTest::keyClick(&dirs, Qt::Key_Return);
    QCOMPARE(dirs.Directory().Bytes(), std::string(dir.File(bytes)));
    QCOMPARE(items(&files), QStringList{shown + ".dbf"});
    files.SetItemIndex(0);
    QCOMPARE(files.FileName().Bytes(), std::string(dir.File(bytes + "/" + bytes + ".dbf")));
    // Comparing bytes shows that the path is spelled right; this shows that it also leads to the
    // file on disk.
    QVERIFY(FileExists(files.FileName()));
}

void FormsControlsTest::hiddenFoldersAndTypedPaths() {
    TempDir dir;
    std::filesystem::create_directories(dir.File(".wine/drive_c"));
    std::filesystem::create_directory(dir.File("visible"));
    ScriptedDialogs boxes;
    TDirectoryListBox dirs;
    dirs.SetDirectory(FilePath(dir.Path()));
    QVERIFY(!items(&dirs).contains(".wine"));
    // The switch takes effect at once, without setting the directory again.
    dirs.SetShowHidden(true);
    QVERIFY(items(&dirs).contains(".wine"));
    dirs.SetShowHidden(false);
    // Ctrl+L asks for a path, which may lie anywhere, hidden folders included.
    boxes.PathNext(FilePath(dir.File(".wine/drive_c")));
    dirs.setFocus();
    QTest::keyClick(&dirs, Qt::Key_L, Qt::ControlModifier);
    // Hidden folders are switched off again at this point, so the typed path is entered although
    // the list would not offer it.
    QCOMPARE(dirs.Directory().Bytes(), std::string(dir.File(".wine/drive_c")));
    QCOMPARE(boxes.Inputs().size(), size_t(1));
    // A relative path is taken from the current folder, once.
    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory belongs to the whole process. It is put back before the next
    // comparison, because a failing QCOMPARE leaves the function at once and would skip that.
    std::filesystem::current_path(dir.Path());
    boxes.PathNext(FilePath("visible"));
    dirs.GoToFolder();
    std::filesystem::current_path(before);
    // The working directory has already changed back, so an absolute path must have been stored
    // when the folder was entered.
    QCOMPARE(dirs.Directory().Bytes(), std::string(dir.File("visible")));
    // A folder that cannot be entered is reported with the reason; the list stays.
    boxes.PathNext(FilePath(dir.File("nowhere")));
    dirs.GoToFolder();
    QCOMPARE(dirs.Directory().Bytes(), std::string(dir.File("visible")));
    QCOMPARE(boxes.Boxes().size(), size_t(1));
    QVERIFY(boxes.Boxes()[0].Text.find("No such file or directory") != std::string::npos);
}

void FormsControlsTest::driveBoxFollowsItsDirectoryList() {
    TempDir dir;
    TDirectoryListBox dirs;
    dirs.SetDirectory(FilePath(dir.Path()));
    TDriveComboBox drives;
    QVERIFY(drives.count() >= 1);
    QVERIFY(drives.findData(QStringLiteral("/")) >= 0);
    drives.SetDirList(&dirs);
    // The temporary folder may lie on a file system of its own, so the expected root is asked from
    // QStorageInfo and not assumed to be "/".
    QCOMPARE(QPath(drives.Drive()), QStorageInfo(QStr(dir.Path())).rootPath());

    // The user picks the root file system: the directory list goes there.
    QSignalSpy changes(&drives, &TDriveComboBox::Change);
    const int root = drives.findData(QStringLiteral("/"));
    drives.setCurrentIndex(root);
    // Qt sends activated for a choice by the user and not for setCurrentIndex, so the test emits
    // it itself.
    emit drives.activated(root);
    QCOMPARE(dirs.Directory().Bytes(), std::string("/"));
    QCOMPARE(changes.count(), 1);
    // Now the other direction: when the directory list moves, the drive box follows it.
    dirs.SetDirectory(FilePath(dir.Path()));
    QCOMPARE(QPath(drives.Drive()), QStorageInfo(QStr(dir.Path())).rootPath());
}

void FormsControlsTest::filterBoxSetsTheMask() {
    TFilterComboBox filter;
    TFileListBox files;
    // The filter text is a series of label|mask pairs, so four fields give two entries, and the
    // first one becomes current.
    filter.SetFilter("DBASE-Datei|*.dbf|Paradox-Datei|*.db");
    QCOMPARE(filter.count(), 2);
    QCOMPARE(filter.itemText(0), QStringLiteral("DBASE-Datei"));
    QCOMPARE(filter.itemText(1), QStringLiteral("Paradox-Datei"));
    QCOMPARE(filter.Mask(), std::string("*.dbf"));
    // Linking a file list hands it the current mask at once; later choices reach it as they are
    // made.
    filter.SetFileList(&files);
    QCOMPARE(files.Mask(), std::string("*.dbf"));
    filter.setCurrentIndex(1);
    QCOMPARE(filter.Mask(), std::string("*.db"));
    QCOMPARE(files.Mask(), std::string("*.db"));
    // An empty filter has no entry to take a mask from, and Mask falls back to "*.*".
    filter.SetFilter("");
    QCOMPARE(filter.Mask(), std::string("*.*"));
}

void FormsControlsTest::panelCaptionAndBevels() {
    TPanel panel;
    QCOMPARE(panel.BevelOuter(), bvRaised);
    QCOMPARE(panel.BevelInner(), bvNone);
    // Each bevel that is drawn takes one pixel on each side: the raised outer one makes 1, the
    // lowered inner one added below makes 2.
    QCOMPARE(panel.contentsMargins(), QMargins(1, 1, 1, 1));
    panel.SetBevelInner(bvLowered);
    QCOMPARE(panel.contentsMargins(), QMargins(2, 2, 2, 2));
    const int emptyWidth = panel.sizeHint().width();
    // Captions are passed in CP1252, where DF is the sharp s. The literal is split because the "e"
    // would otherwise belong to the hex escape.
    panel.SetCaption("Stra\xDF"
                     "e");
    QCOMPARE(panel.captionText(), QStringLiteral("Stra\u00DFe"));
    QCOMPARE(panel.property("Caption").toString(), QStringLiteral("Stra\u00DFe"));
    QVERIFY(panel.sizeHint().width() > emptyWidth);
    // Only the horizontal part of the alignment is kept; Qt::AlignTop is dropped.
    panel.SetAlignment(Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(panel.Alignment(), Qt::AlignLeft);
    panel.resize(120, 30);
    QVERIFY(!panel.grab().isNull());
}

void FormsControlsTest::gaugeProgress() {
    TGauge gauge;
    QCOMPARE(gauge.Progress(), 0);
    // Values outside the range are clamped to its ends, 0 and by default 100.
    gauge.SetProgress(150);
    QCOMPARE(gauge.Progress(), 100);
    gauge.SetProgress(-5);
    QCOMPARE(gauge.Progress(), 0);
    gauge.SetProgress(37);
    QCOMPARE(gauge.PercentDone(), 37);
    gauge.SetMaxValue(200);
    // Progress stays at 37 while the range doubles: 37 * 100 / 200 = 18.5, reported as 18.
    QCOMPARE(gauge.PercentDone(), 18);
    gauge.SetForeColor(Qt::blue);
    gauge.SetBackColor(Qt::black);
    // With the range back at 100 and a width of 100 pixels the bar ends near x = 37, so x = 2 lies
    // inside it and x = 97 well beyond it.
    gauge.SetMaxValue(100);
    gauge.resize(100, 20);
    const QImage image = gauge.grab().toImage();
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::blue)); // the bar from the left
    QCOMPARE(image.pixelColor(97, 2), QColor(Qt::black));
}

void FormsControlsTest::radioGroupItems() {
    TRadioGroup group;
    group.SetCaption("&Wahl");
    group.SetItems({"eins", "zwei", "drei"});
    QCOMPARE(group.title(), QStringLiteral("&Wahl"));
    QCOMPARE(group.Items(), (std::vector<std::string>{"eins", "zwei", "drei"}));
    QCOMPARE(group.ItemIndex(), -1);
    group.SetItemIndex(1);
    QCOMPARE(group.ItemIndex(), 1);
    // The spy starts after SetItemIndex, so just the user's click is counted. It must come to one,
    // although two buttons change their state.
    QSignalSpy clicks(&group, &TRadioGroup::Click);
    group.findChildren<QRadioButton*>()[2]->click();
    QCOMPARE(group.ItemIndex(), 2);
    QCOMPARE(clicks.count(), 1);
    // A new column layout must keep both the items and the choice.
    group.SetColumns(2);
    QCOMPARE(group.ItemIndex(), 2);
    QCOMPARE(group.Items().size(), size_t(3));
    // Going back to no choice has to be possible from code, though a user cannot clear an
    // exclusive group by clicking.
    group.SetItemIndex(-1);
    QCOMPARE(group.ItemIndex(), -1);
}

void FormsControlsTest::statusBarPanels() {
    TStatusBar bar;
    // AddPanel returns the index of the new panel, and the later calls address it by that number.
    QCOMPARE(bar.AddPanel("eins", 50), 0);
    QCOMPARE(bar.AddPanel("zwei"), 1);
    QCOMPARE(bar.PanelCount(), 2);
    bar.SetPanelText(1, "drei");
    QCOMPARE(bar.PanelText(1), std::string("drei"));
    QCOMPARE(bar.Panel(0)->width(), 50);
    // The bar must be shown, since a child of a hidden widget is never visible and the checks
    // below would mean nothing.
    bar.show();
    // The simple text is stored first and appears once the simple mode is switched on. It then
    // hides the panels; leaving the mode clears the message and brings them back.
    bar.SetSimpleText("einfach");
    bar.SetSimplePanel(true);
    QCOMPARE(bar.currentMessage(), QStringLiteral("einfach"));
    QVERIFY(!bar.Panel(0)->isVisible());
    bar.SetSimplePanel(false);
    QCOMPARE(bar.currentMessage(), QString());
    QVERIFY(bar.Panel(0)->isVisible());
}

void FormsControlsTest::headerAndGridTitles() {
    THeaderControl header;
    QCOMPARE(header.AddSection("Name", 120), 0);
    QCOMPARE(header.AddSection("Datum"), 1);
    QCOMPARE(header.SectionCount(), 2);
    header.SetSectionText(1, "Zeit");
    QCOMPARE(header.SectionText(1), std::string("Zeit"));
    QCOMPARE(header.sectionSize(0), 120);
    // An index past the last section gives an empty text and no error.
    QCOMPARE(header.SectionText(5), std::string());

    TDBGrid grid;
    grid.AddColumn("Feld");
    // Adding the column through Qt itself leaves it without a header item. Reading its title must
    // cope with that, and setting one must still work.
    grid.setColumnCount(2); // a column without title
    QCOMPARE(grid.TitleCaption(1), std::string());
    grid.SetTitleCaption(1, "Wert");
    QCOMPARE(grid.TitleCaption(1), std::string("Wert"));
    QCOMPARE(grid.TitleCaption(0), std::string("Feld"));
    // A title for a column that does not exist is ignored and does not enlarge the grid.
    grid.SetTitleCaption(7, "none");
    QCOMPARE(grid.columnCount(), 2);
}

// Supplies main with an application object and runs the slots. The moc file is included after it
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(FormsControlsTest)
#include "FormsControlsTest.moc"
