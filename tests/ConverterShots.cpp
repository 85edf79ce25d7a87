// converter_shots: pictures of the converter's windows, for looking at them.
//   converter_shots --scenes OUTDIR SAMPLES   the main window in German and English with a
//                                             sample table chosen and columns moved, and the
//                                             about box (main-049.png, about-044.png, ...)
//   converter_shots --window ID FILE          an X window by its id (as xwininfo shows it)
// Runs on any Qt platform; under Xvfb (xcb) the pictures come from the X server.
#include "Application.h"
#include "DirectoryListBox.h"
#include "FileListBox.h"
#include "IniFiles.h"
#include "Konvert.h"
#include "LTrans.h"
#include "Myabout.h"
#include "QtDialogs.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "Vornaxel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <filesystem>

namespace {

QPixmap picture(QWidget* window) {
    window->raise();
    window->activateWindow();
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return window->screen()->grabWindow(window->winId());
    return window->grab();
}

void save(const QPixmap& pixmap, const QString& file) {
    if (!pixmap.save(file))
        std::fprintf(stderr, "converter_shots: cannot save %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

void pickSource(QListWidget* source, const QString& field, QPushButton* copy) {
    const auto found = source->findItems(field, Qt::MatchFixedString);
    if (found.isEmpty())
        return;
    source->setCurrentItem(found.first());
    copy->click();
}

void scene(const QString& outDir, const std::string& programDir, const std::string& samples,
           const std::string& number) {
    TIniFile(FilePath(programDir + "/vornaxel.ini")).WriteString("DEFAULT", "LANGUAGE", number);
    ResetBuiltInMessages();
    DestroyTranslator();
    StartVornaxel();
    TKonvertForm* form = KonvertForm;
    auto* dirs = form->findChild<TDirectoryListBox*>("InputDirListBox");
    dirs->SetDirectory(FilePath(samples));
    form->findChild<TFileListBox*>("InputFileListBox")->SetFileName(FilePath("termine.dbf"));
    auto* source = form->findChild<QListWidget*>("SourceColListBox");
    auto* copy = form->findChild<QPushButton*>("CopyCol");
    form->findChild<QCheckBox*>("ZweimalText")->setChecked(true);
    form->findChild<QCheckBox*>("JCheck")->setChecked(true);
    for (const char* field : {"DATUM", "BETREFF", "ORT"})
        pickSource(source, QString::fromLatin1(field), copy);
    source->setCurrentRow(1);
    form->show();
    save(picture(form), outDir + "/main-" + QString::fromStdString(number) + ".png");
    AboutBox->show();
    save(picture(AboutBox), outDir + "/about-" + QString::fromStdString(number) + ".png");
    AboutBox->hide();
    Application().DestroyComponents();
}

int scenes(const QString& outDir, const std::string& samples) {
    QDir().mkpath(outDir);
    TempDir folder;
    // A program folder of its own, so that switching the language writes no INI file
    // beside the real program.
    for (const char* file : {"vornaxel.049", "vornaxel.044", "HELP049.html", "HELP044.html"})
        std::filesystem::copy_file(std::string(CONVERTER_PROGRAM_DIR) + "/" + file,
                                   folder.File(file));
    SetProgramFileName(FilePath(folder.File("vornaxel")));
    const std::string absoluteSamples = std::filesystem::absolute(samples).string();
    for (const char* number : {"049", "044"})
        scene(outDir, folder.Path(), absoluteSamples, number);
    return 0;
}

int window(const QString& id, const QString& file) {
    bool ok = false;
    const WId wid = id.toULongLong(&ok, 0);
    if (!ok || !QGuiApplication::primaryScreen())
        return 2;
    const QPixmap pixmap = QGuiApplication::primaryScreen()->grabWindow(wid);
    if (pixmap.isNull())
        return 1;
    save(pixmap, file);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QtDialogs dialogs;
    SetDialogs(&dialogs);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--scenes"))
        return scenes(args[2], args[3].toStdString());
    if (args.size() == 4 && args[1] == QLatin1String("--window"))
        return window(args[2], args[3]);
    std::fprintf(stderr, "Usage: converter_shots --scenes OUTDIR SAMPLES | --window ID FILE\n");
    return 2;
}
