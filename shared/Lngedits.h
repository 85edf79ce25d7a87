#pragma once
// TLngEditor: the window in which users write, search, save and print language files.
// It works on the translator's CurrentLanguageFileName and stores files in the form the
// translator reads (scrambled unless Scrambled is off). Its title names the file and marks
// unsaved changes; Save checks the text first, and nothing that would be lost is discarded
// without asking.
#include "FilePath.h"
#include "LgForms.h"
#include "LngFileForm.h"
#include "StringList.h"

#include <memory>
#include <string>
#include <vector>

class TPrinter;
class QAction;
class QLabel;
class QListView;
class QStringListModel;
class QTimer;
class QMenu;
class QMenuBar;
class TLngEdMemo;

class TLngEditor : public TLgForm {
    Q_OBJECT
protected:
    friend struct TFormFactory; // made by CreateForm/MakeForm only
    explicit TLngEditor(QWidget* owner = nullptr);

public:
    ~TLngEditor() override;

    // Where the next search continues: a position in the text (line breaks count two) and
    // the index of its line.
    int NextOffset = 0;
    int NextLine = 0;
    // Upper-cased text of the last text search (UTF-8, any script), at most 100 characters.
    std::string SearchString;
    // 0: missing translations, 1: text search.
    int SearchMode = 0;

    TLngEdMemo* LngEdMemo() const { return memo_; }
    QAction* Item(const char* objectName) const;

    void TranslateForm() override;

    void LngEdNewMenuClick();
    void LngEdOpenMenuClick();
    void LngEdSaveMenuClick();
    void LngEdSaveAsMenuClick();
    void LngEdPrintItemClick();
    void LngEdEndMenuClick();
    void LngEdSearchMissingMenuClick();
    void EdSearchDummyMenuClick();
    void EdSearchContinueClick();
    // Shows or hides the list of untranslated lines beside the text.
    void LngEdUntranslatedMenuClick();

    // Asks before unsaved changes would be lost: true when they may go (saved, or the user
    // chose to drop them), false when the user wants to keep working on them.
    bool MayDiscardChanges();
    // After the program filled the text (the loaded language's keys): unchanged, no undo, the
    // title names CurrentLanguageFileName.
    void TextLoaded(bool isNew = false);
    // Shows the used keys of the loaded language followed by the other lines of its file
    // (CurrentLanguageFileName), so that Save drops none of them.
    void ShowUsedKeys(const TStringList& used);
    bool IsModified() const;

    // The lines the missing-translation search stops on (0-based), as the list shows them.
    const std::vector<int>& UntranslatedLines() const { return untranslated_; }
    QListView* UntranslatedList() const { return list_; }
    QLabel* StatusLabel() const { return status_; }
    void RefreshUntranslated();
    // Selects the first character of a line (0-based) and puts the search after it.
    void GoToLine(int line, int column = 0);

    // The editor's lines in the stored form; throws EInOutError when it cannot be written.
    void WriteLanguageFile(const FilePath& FileName);
    // Checks the text and asks where it has problems; false when nothing may be saved.
    bool CheckBeforeSave();
    // Checks, then writes; false when nothing was written.
    bool SaveTo(const FilePath& FileName);

    // The installer's editor takes at most this many characters until a file is opened.
    static constexpr int InstallerMaxLength = 63000;

private:
    void printLines(TPrinter& printer);
    void FormCreate();
    void buildMenu();
    QAction* addItem(QMenu* menu, const char* name, const char* caption,
                     void (TLngEditor::*handler)(), const char* shortcut = nullptr);
    void FindMissingTranslation(int StartLine, int StartOffset);
    void FindSearchString(int StartLine, int StartOffset, const std::string& Text);
    void nothingFound();
    void reportFileError(const std::exception& error);
    void updateTitle();
    std::string text(const char* key) const;
    // The lines of the language the edited one is compared with (UTF-8), or none.
    std::vector<std::string> referenceLines() const;

protected:
    void reject() override;

private:
    TLngEdMemo* memo_;
    QMenuBar* menuBar_;
    QListView* list_ = nullptr;
    QStringListModel* listModel_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* refresh_ = nullptr;
    QAction* untranslatedItem_ = nullptr;
    std::string baseTitle_;
    bool isNew_ = false;
    // The form of the file shown (code page 1252 or UTF-8): Save writes the file in it.
    TLngFileForm form_ = TLngFileForm::Cp1252;
    std::vector<int> untranslated_;
    // The file the text came from, as read (or last written): Save without an edit writes its
    // bytes again, and an edited text goes back in its order and with its line breaks.
    struct TLoadedFile {
        bool Valid = false;
        std::string Bytes;
        TStringList Lines;      // plain (descrambled)
        bool Reordered = false; // the text shows the used keys first
    };
    TLoadedFile loaded_;
    // The lines of a language file, descrambled; the file is remembered in loaded_.
    TLngFileLines readLanguageFile(const FilePath& file, bool reordered);

public:
    TLngFileForm FileForm() const { return form_; }
};
