#pragma once
// TLngEditor: the window in which users write, search, save and print language files.
// It works on the translator's CurrentLanguageFileName and stores files in the form the
// translator reads (scrambled unless Scrambled is off).
#include "FilePath.h"
#include "LgForms.h"

#include <memory>
#include <string>

class TPrinter;
class QAction;
class QMenu;
class QMenuBar;
class TLngEdMemo;

class TLngEditor : public TLgForm {
    Q_OBJECT
public:
    explicit TLngEditor(QWidget* owner = nullptr);
    ~TLngEditor() override;

    // Where the next search continues: a position in the text (line breaks count two) and
    // the index of its line.
    int NextOffset = 0;
    int NextLine = 0;
    // Upper-cased text of the last text search, at most 100 characters.
    std::string SearchString;
    // 0: missing translations, 1: text search.
    int SearchMode = 0;

    TLngEdMemo* LngEdMemo() const { return memo_; }
    QAction* Item(const char* objectName) const;

    void LngEdNewMenuClick();
    void LngEdOpenMenuClick();
    void LngEdSaveMenuClick();
    void LngEdSaveAsMenuClick();
    void LngEdPrintItemClick();
    void LngEdEndMenuClick();
    void LngEdSearchMissingMenuClick();
    void EdSearchDummyMenuClick();
    void EdSearchContinueClick();

    // The editor's lines in the stored form; throws EInOutError when it cannot be written.
    void WriteLanguageFile(const FilePath& FileName);

    // The installer's editor takes at most this many characters until a file is opened.
    static constexpr int InstallerMaxLength = 63000;

private:
    void printLines(TPrinter& printer);
    void FormCreate();
    void buildMenu();
    QAction* addItem(QMenu* menu, const char* name, const char* caption,
                     void (TLngEditor::*handler)());
    void FindMissingTranslation(int StartLine, int StartOffset);
    void FindSearchString(int StartLine, int StartOffset, const std::string& Text);
    void nothingFound();
    void reportFileError(const std::exception& error);

    TLngEdMemo* memo_;
    QMenuBar* menuBar_;
};
