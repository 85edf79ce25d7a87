// Pictures of the installer's windows for a look at them (not a test): the main window in
// German and English, the info box, a message box and the window and the screen during a copy.
// Usage (under a display, e.g. xvfb-run): setup_screenshots <output folder>
#include "Application.h"
#include "DirectoryListBox.h"
#include "FakeProgmanLink.h"
#include "FileLow.h"
#include "Info.h"
#include "LTrans.h"
#include "Languages.h"
#include "QtDialogs.h"
#include "QtText.h"
#include "Setupmai.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "Variant.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

QString outputDir;

void save(QWidget* widget, const QString& name) {
    const QString path = outputDir + "/" + name + ".png";
    if (!widget->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Grabs the next modal window once it shows, then presses its default button.
void grabModal(const QString& name) {
    QTimer::singleShot(300, [name] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            grabModal(name);
            return;
        }
        save(modal, name);
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->isDefault()) {
                button->click();
                return;
            }
        modal->close();
    });
}

void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        ::usleep(20000);
    }
}

// What the display shows (not what the window would draw): a box that was closed but not
// painted over would be seen here.
void saveScreen(const QString& name) {
    const QString path = outputDir + "/" + name + ".png";
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Takes pictures of the window while the data file is being copied, and of the screen half way
// through a long copy from slow media (each block read takes a while).
class CopyCamera final : public IFileLowIo {
public:
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        const QString status = SetupForm->FileNameEd()->text();
        if (!taken_ && status.endsWith("TERMINE.QLM")) {
            taken_ = true;
            save(SetupForm, "setup-copy-049");
        }
        if (!screenTaken_ && status.endsWith("gross-35.dat")) {
            screenTaken_ = true;
            saveScreen("setup-copy-screen-049");
        }
        ::usleep(20000);
        return ::read(fd, buffer, size);
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        return ::write(fd, buffer, size);
    }

private:
    bool taken_ = false;
    bool screenTaken_ = false;
};

} // namespace

int main(int argc, char** argv) {
    SetVariant(TVariant::Installer);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: setup_screenshots <output folder>\n");
        return 2;
    }
    outputDir = QString::fromLocal8Bit(argv[1]);
    QtDialogs dialogs;
    SetDialogs(&dialogs);
    Application().SetTitle("Setup Dadeviz");
    // No menu entries are written for pictures.
    SetProgmanLinkFactory([] { return std::make_unique<TFakeProgmanLink>(); });

    TempDir dir;
    for (const TLanguageEntry& language : LanguageTable())
        fs::copy_file(std::string(SETUP_PROGRAM_DIR) + "/setup." + std::string(language.Number),
                      dir.File("setup." + std::string(language.Number)));
    dir.Write("setup.ini", "[DEFAULT]\nLANGUAGE=049\nNUMBEROFDISKS=1\n");
    SetProgramFileName(FilePath(dir.File("setup")));
    StandardProgramDirs.Others = StandardProgramDirs.EndingIn1 = dir.Path();
    const TestPath source = dir.File("Quelle");
    fs::create_directory(source);
    for (const char* name : {"setup.exe", "Dadeviz", "TERMINE.QLM", "vornaxel", "vornaxel.html"})
        WriteFileBytes(source + "/" + name, std::string(4096, 'x'));
    // A large source: forty files of two megabytes.
    for (int i = 1; i <= 40; ++i)
        WriteFileBytes(source + "/gross-" + std::to_string(i) + ".dat", std::string(2 << 20, 'g'));

    auto* form = Application().CreateForm<TSetupForm>();
    Application().CreateForm<TSetupInfoForm>();
    form->show();
    settle();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(form->StartBtn(), &enter);
    settle();
    save(form, "setup-049");
    grabModal("info-049");
    form->HelpIMenueClick();

    Translator->LanguageFileName = ChangeFileExt(Translator->LanguageFileName, ".044");
    form->TranslateForm();
    QApplication::sendEvent(form->TargetDirectory(), &enter);
    settle();
    save(form, "setup-044");
    grabModal("info-044");
    form->HelpIMenueClick();
    for (const TLanguageEntry& language : LanguageTable()) {
        const std::string number(language.Number);
        if (number == "049" || number == "044")
            continue; // above
        Translator->LanguageFileName = ChangeFileExt(Translator->LanguageFileName, "." + number);
        form->TranslateForm();
        settle();
        save(form, QString("setup-") + QString::fromStdString(number));
        grabModal(QString("info-") + QString::fromStdString(number));
        form->HelpIMenueClick();
    }

    Translator->LanguageFileName = ChangeFileExt(Translator->LanguageFileName, ".049");
    form->TranslateForm();
    form->SourceDirectory()->SetDirectory(FilePath(source));
    form->TargetDirectory()->SetDirectory(FilePath(dir.Path()));
    settle();
    saveScreen("setup-before-copy-screen-049");
    CopyCamera camera;
    SetFileLowIo(&camera);
    grabModal("box-confirm-049");
    // The group question: its picture, then OK; the link's box follows when no service opens.
    QTimer::singleShot(1500, [] { grabModal("box-group-049"); });
    form->StartBtnClick();
    SetFileLowIo(nullptr);
    form->Timer()->stop();
    Application().DestroyComponents();
    SetDialogs(nullptr);
    return 0;
}
