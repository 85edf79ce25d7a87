#pragma once
// The installer's window in a program folder of its own: the built language files beside it,
// scripted boxes watched for the window's state at each box, a fake program-group service,
// default targets in the test's folder, and program ends that can be observed.
#include "Application.h"
#include "CodePage.h"
#include "DirectoryListBox.h"
#include "FakeProgmanLink.h"
#include "FileLow.h"
#include "Gauge.h"
#include "Halt.h"
#include "Info.h"
#include "LanguageFixture.h"
#include "QtText.h"
#include "Screen.h"
#include "Setupmai.h"
#include "SysUtils.h"
#include "Variant.h"
#include "VariantScope.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef SETUP_PROGRAM_DIR
#error "SETUP_PROGRAM_DIR names the folder of the built setup program and its language files"
#endif

// The window's state while a box is open.
struct SetupBox {
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    std::string Text;
    TCursor Cursor;
    bool TimerActive;
    bool GaugeVisible;
    int GaugeProgress;
    std::string Status;
};

// Records every box with the window's state, then lets the scripted boxes answer it.
class WatchingDialogs final : public IDialogs {
public:
    explicit WatchingDialogs(ScriptedDialogs& inner) : inner_(inner) { SetDialogs(this); }
    ~WatchingDialogs() override { SetDialogs(&inner_); }
    WatchingDialogs(const WatchingDialogs&) = delete;
    WatchingDialogs& operator=(const WatchingDialogs&) = delete;

    int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   int helpContext) override {
        SetupBox box{type, buttons, text, Screen().Cursor(), false, false, 0, {}};
        if (SetupForm) {
            box.TimerActive = SetupForm->Timer()->isActive();
            box.GaugeVisible = !SetupForm->Gauge()->isHidden();
            box.GaugeProgress = SetupForm->Gauge()->Progress();
            box.Status = AnsiStr(SetupForm->FileNameEd()->text());
        }
        Boxes.push_back(box);
        if (OnBox)
            OnBox(Boxes.back());
        return inner_.MessageDlg(text, type, buttons, helpContext);
    }
    std::string InputBox(const std::string& caption, const std::string& prompt,
                         const std::string& def) override {
        return inner_.InputBox(caption, prompt, def);
    }
    bool SaveFileDialog(const TSaveDialogRequest& request, FilePath& fileName) override {
        return inner_.SaveFileDialog(request, fileName);
    }
    bool InputPath(const std::string& caption, const std::string& prompt, const FilePath& def,
                   FilePath& path) override {
        return inner_.InputPath(caption, prompt, def, path);
    }

    std::vector<SetupBox> Boxes;
    // Runs while the box is open (before it is answered).
    std::function<void(const SetupBox&)> OnBox;

private:
    ScriptedDialogs& inner_;
};

// One file as FileCopy starts to read it: the window's state at that moment.
struct SetupCopy {
    std::string Status;
    int GaugeProgress;
    bool GaugeVisible;
    TCursor Cursor;
};

// Watches FileCopy's reads; a read of a file whose status line holds FailingName fails.
class WatchingIo final : public IFileLowIo {
public:
    WatchingIo() { SetFileLowIo(this); }
    ~WatchingIo() override { SetFileLowIo(nullptr); }
    WatchingIo(const WatchingIo&) = delete;
    WatchingIo& operator=(const WatchingIo&) = delete;

    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        const std::string status = SetupForm ? AnsiStr(SetupForm->FileNameEd()->text()) : "";
        if (Copies.empty() || Copies.back().Status != status)
            Copies.push_back({status, SetupForm ? SetupForm->Gauge()->Progress() : -1,
                              SetupForm && !SetupForm->Gauge()->isHidden(), Screen().Cursor()});
        if (!FailingName.empty() && status.find(FailingName) != std::string::npos) {
            errno = EIO;
            return -1;
        }
        return ::read(fd, buffer, size);
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        return ::write(fd, buffer, size);
    }

    std::vector<SetupCopy> Copies;
    std::string FailingName;
};

class SetupFixture {
public:
    // Language: the country number LANGUAGE is set to (empty: no setting).
    explicit SetupFixture(const std::string& ini = "[DEFAULT]\nNUMBEROFDISKS=1\n")
        : savedCwd_(std::filesystem::current_path()), variant_(TVariant::Installer) {
        for (const char* number : {"049", "044"})
            std::filesystem::copy_file(std::string(SETUP_PROGRAM_DIR) + "/setup." + number,
                                       Lang.LanguageFile(number));
        if (!ini.empty())
            Lang.WriteIni(ini);
        SetHaltHandler([](int code) { throw EHaltForTesting{code}; });
        SetProgmanLinkFactory([this] {
            auto link = std::make_unique<TFakeProgmanLink>();
            Link = link.get();
            return link;
        });
        savedDirs_ = StandardProgramDirs;
        StandardProgramDirs.Others = Work.File("Programme");
        StandardProgramDirs.EndingIn1 = Work.File("Program");
        std::filesystem::create_directory(StandardProgramDirs.Others.c_str());
        std::filesystem::create_directory(StandardProgramDirs.EndingIn1.c_str());
        Screen().SetCursor(crDefault);
    }
    ~SetupFixture() {
        Application().DestroyComponents();
        std::error_code ec;
        std::filesystem::current_path(savedCwd_, ec);
        StandardProgramDirs = savedDirs_;
        SetProgmanLinkFactory({});
        SetHaltHandler({});
        Screen().SetCursor(crDefault);
    }
    SetupFixture(const SetupFixture&) = delete;
    SetupFixture& operator=(const SetupFixture&) = delete;

    // The two windows, as the program creates them.
    TSetupForm* Create() {
        Form = Application().CreateForm<TSetupForm>();
        Application().CreateForm<TSetupInfoForm>();
        return Form;
    }

    // A folder in the test's folder with these files (name, content); the folder is made.
    std::string Folder(const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& files = {}) const {
        const std::string path = Work.File(name);
        std::filesystem::create_directories(path);
        for (const auto& [file, content] : files)
            WriteFileBytes(path + "/" + file, content);
        return path;
    }

    // Points the window at a source and a target folder (the source list is enabled for it).
    void Use(const std::string& source, const std::string& target) const {
        Form->SourceDirectory()->SetDirectory(FilePath(source));
        Form->TargetDirectory()->SetDirectory(FilePath(target));
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : Watch.Boxes)
            texts.push_back(box.Text);
        return texts;
    }

    LanguageFixture Lang{"setup"};
    WatchingDialogs Watch{Lang.Boxes};
    TempDir Work;
    TSetupForm* Form = nullptr;
    TFakeProgmanLink* Link = nullptr;

private:
    std::filesystem::path savedCwd_;
    TStandardProgramDirs savedDirs_;
    // Declared last: the installer's once the other members are made, the one before back before
    // they go.
    TVariantScope variant_;
};
