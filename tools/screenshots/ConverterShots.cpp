// converter_shots: pictures of the converter's windows, for looking at them.
//   converter_shots --scenes OUTDIR SAMPLES   the main window in every language with a
//                                             sample table chosen and columns moved, and the
//                                             about box (main-049.png, about-044.png, ...), the
//                                             Options menu open (options-033.png),
//                                             the save dialog refusing a name, an export's
//                                             progress and the box after its cancel, a
//                                             Cyrillic table's fields (scripts-049.png), the
//                                             calendar server dialog and its error box
//   converter_shots --window ID FILE          an X window by its id (as xwininfo shows it)
// Runs on any Qt platform; under Xvfb (xcb) the pictures come from the X server.
#include "Application.h"
#include "DbfFixture.h"
#include "DirectoryListBox.h"
#include "FileListBox.h"
#include "IniFiles.h"
#include "Konvert.h"
#include "LTrans.h"
#include "Languages.h"
#include "Myabout.h"
#include "QtDialogs.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "Vornaxel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

QPixmap picture(QWidget* window) {
    window->raise();
    window->activateWindow();
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QEventLoop wait;
        QTimer::singleShot(50, &wait, &QEventLoop::quit);
        wait.exec();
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

// Acts on the windows as they come up, one step after the other: a step returns false while its
// window is not there yet, else takes it on (and may open the next one).
class StepsOnWindows {
public:
    explicit StepsOnWindows(std::vector<std::function<bool()>> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (at_ < steps_.size() && !busy_) {
                busy_ = true;
                // The step may block in a window of its own; the next step runs meanwhile.
                const size_t step = at_;
                if (steps_[step]())
                    at_ = std::max(at_, step + 1);
                busy_ = false;
            }
        });
        timer_.start(0); // also between the steps of a running export
    }
    bool Done() const { return at_ == steps_.size(); }

private:
    std::vector<std::function<bool()>> steps_;
    size_t at_ = 0;
    bool busy_ = false;
    QTimer timer_;
};

template <class T> T* modal(const char* name = nullptr) {
    auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
    if (w && w->isVisible() && (!name || w->objectName() == QLatin1String(name)))
        return w;
    return nullptr;
}

// The save dialog with a name it refuses, then the export of a large table with its progress bar
// and the box after Cancel.
void exportScene(const QString& outDir, const std::string& number, TKonvertForm* form) {
    TempDir big;
    DbfFixture dbf;
    dbf.languageDriver = 0x57;
    dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 30}};
    for (int i = 0; i < 400000; ++i)
        dbf.AddRecord({DbfDate(2000, 1, 1 + i % 28), "Termin " + std::to_string(i)});
    dbf.Write(big.File("gross.dbf"));
    form->findChild<TDirectoryListBox*>("InputDirListBox")->SetDirectory(FilePath(big.Path()));
    form->findChild<TFileListBox*>("InputFileListBox")->SetFileName(FilePath("gross.dbf"));
    form->findChild<QCheckBox*>("ZweimalText")->setChecked(false);
    auto* source = form->findChild<QListWidget*>("SourceColListBox");
    auto* copy = form->findChild<QPushButton*>("CopyCol");
    for (const char* field : {"DATUM", "BETREFF"})
        pickSource(source, QString::fromLatin1(field), copy);
    form->ProgressDelayMs = 0;
    const QString n = QString::fromStdString(number);
    QFileDialog* saveDialog = nullptr;
    StepsOnWindows steps({
        [&] {
            if (!(saveDialog = modal<QFileDialog>()))
                return false;
            // A name typed into the dialog's folder.
            saveDialog->setDirectory(QString::fromStdString(big.Path()));
            saveDialog->selectFile(QStringLiteral("fehlt/Export"));
            save(picture(saveDialog), outDir + "/save-" + n + ".png");
            QTimer::singleShot(0, saveDialog, [d = saveDialog] {
                QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
            });
            return true;
        },
        [&] {
            auto* refusal = modal<QMessageBox>("SaveDialogRefusal");
            if (!refusal)
                return false;
            save(picture(refusal), outDir + "/refusal-" + n + ".png");
            refusal->button(QMessageBox::Ok)->click();
            return true;
        },
        [&] {
            if (modal<QFileDialog>() != saveDialog)
                return false;
            saveDialog->selectFile(QStringLiteral("Export"));
            QTimer::singleShot(0, saveDialog, [d = saveDialog] {
                QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
            });
            return true;
        },
        [&] {
            auto* progress = form->findChild<QProgressDialog*>("ExportProgress");
            if (!progress || !progress->isVisible() || progress->value() < 100)
                return false;
            save(picture(progress), outDir + "/progress-" + n + ".png");
            progress->cancel();
            return true;
        },
        [&] {
            auto* box = modal<QMessageBox>();
            if (!box)
                return false;
            save(picture(box), outDir + "/cancelled-" + n + ".png");
            box->button(QMessageBox::Ok)->click();
            return true;
        },
    });
    form->OKBitBtnClick();
    if (!steps.Done())
        std::fprintf(stderr, "converter_shots: the export scene did not run to its end\n");
}

// The calendar server dialog filled in, then the box when the server cannot be reached.
void caldavScene(const QString& outDir, const std::string& number, TKonvertForm* form) {
    const QString n = QString::fromStdString(number);
    StepsOnWindows steps({
        [&] {
            auto* dialog = modal<QDialog>("CaldavDialog");
            if (!dialog)
                return false;
            dialog->findChild<QLineEdit*>("UrlEdit")->setText(
                QStringLiteral("http://127.0.0.1:1/anna/termine/"));
            dialog->findChild<QLineEdit*>("UserEdit")->setText(QStringLiteral("anna"));
            dialog->findChild<QLineEdit*>("PasswordEdit")->setText(QStringLiteral("geheim"));
            dialog->findChild<QCheckBox*>("RememberCheck")->setChecked(false);
            save(picture(dialog), outDir + "/caldav-" + n + ".png");
            QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
            return true;
        },
        [&] {
            auto* box = modal<QMessageBox>();
            if (!box)
                return false;
            save(picture(box), outDir + "/caldav-unreachable-" + n + ".png");
            box->button(QMessageBox::Ok)->click();
            return true;
        },
    });
    form->CaldavItemClick();
    if (!steps.Done())
        std::fprintf(stderr, "converter_shots: the calendar scene did not run to its end\n");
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
    // The Options menu open: its longest texts (code page, calendar server) must fit.
    if (auto* options = form->findChild<QMenu*>("OptionsMenu")) {
        options->popup(form->mapToGlobal(QPoint(8, 24)));
        save(picture(options), outDir + "/options-" + QString::fromStdString(number) + ".png");
        options->hide();
    }
    // A table in another script: its names, their types, the date field in bold.
    TempDir scripts;
    std::filesystem::copy_file(std::string(TESTS_DATA_DIR) + "/scripts/kyrill866.dbf",
                               scripts.File("kyrill866.dbf"));
    dirs->SetDirectory(FilePath(scripts.Path()));
    form->findChild<TFileListBox*>("InputFileListBox")->SetFileName(FilePath("kyrill866.dbf"));
    form->findChild<QPushButton*>("DelCol")->click();
    for (const char* field : {"ДАТА", "ГОРОД", "ИМЯ"})
        pickSource(source, QString::fromUtf8(field), copy);
    save(picture(form), outDir + "/scripts-" + QString::fromStdString(number) + ".png");
    dirs->SetDirectory(FilePath(samples));
    AboutBox->show();
    save(picture(AboutBox), outDir + "/about-" + QString::fromStdString(number) + ".png");
    AboutBox->hide();
    // The sample table's columns again for the calendar: the Cyrillic table's are gone with it.
    form->findChild<TFileListBox*>("InputFileListBox")->SetFileName(FilePath("termine.dbf"));
    form->findChild<QPushButton*>("DelCol")->click();
    for (const char* field : {"DATUM", "BETREFF", "ORT"})
        pickSource(source, QString::fromLatin1(field), copy);
    caldavScene(outDir, number, form);
    exportScene(outDir, number, form);
    Application().DestroyComponents();
}

int scenes(const QString& outDir, const std::string& samples) {
    QDir().mkpath(outDir);
    TempDir folder;
    // A program folder of its own, so that switching the language writes no INI file
    // beside the real program.
    std::vector<std::string> numbers; // every shipped language (lang/languages.txt)
    for (const TLanguageEntry& language : LanguageTable())
        numbers.emplace_back(language.Number);
    for (const auto& number : numbers)
        for (const std::string& file : {"vornaxel." + number, "HELP" + number + ".html"})
            std::filesystem::copy_file(std::string(CONVERTER_PROGRAM_DIR) + "/" + file,
                                       folder.File(file));
    SetProgramFileName(FilePath(folder.File("vornaxel")));
    const std::string absoluteSamples = std::filesystem::absolute(samples).string();
    for (const auto& number : numbers)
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
