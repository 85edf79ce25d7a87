#pragma once
// Open and save dialogs as objects a window owns: settings, then Execute. A save dialog is
// also an open dialog. The save dialog asks through the boxes' backend (Dialogs.h), so tests
// answer it with ScriptedDialogs.
#include "FilePath.h"

#include <QObject>

#include <string>

class TOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenDialog(QObject* owner = nullptr) : QObject(owner) {}

    // Texts are CP1252.
    std::string Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    // "Description|*.ext|..."
    std::string Filter() const { return filter_; }
    void SetFilter(const std::string& filter) { filter_ = filter; }
    FilePath InitialDir() const { return initialDir_; }
    void SetInitialDir(const FilePath& dir) { initialDir_ = dir; }
    // The proposed name before Execute, the chosen path after it.
    FilePath FileName() const { return fileName_; }
    void SetFileName(const FilePath& fileName) { fileName_ = fileName; }

    // Shows the dialog; false when the user cancels.
    virtual bool Execute();

private:
    std::string title_;
    std::string filter_;
    FilePath initialDir_;
    FilePath fileName_;
};

class TSaveDialog : public TOpenDialog {
    Q_OBJECT
public:
    explicit TSaveDialog(QObject* owner = nullptr) : TOpenDialog(owner) {}
    // The path as chosen, no extension added; an existing file is not asked about.
    bool Execute() override;
    // The file type of the filter shown first, and after Execute the one chosen; from 1.
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    // The dialog itself refuses a name in a folder that does not exist, and a read-only file:
    // it says why and stays open.
    void SetPathMustExist(bool on) { pathMustExist_ = on; }
    void SetNoReadOnly(bool on) { noReadOnly_ = on; }

private:
    int filterIndex_ = 1;
    bool pathMustExist_ = false;
    bool noReadOnly_ = false;
};
