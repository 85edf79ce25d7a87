#pragma once
// TLgMForm2: the main-window base with the message list, the program directory, the
// program INI file, the hint switch and the help of the current language.
#include "IniFiles.h"
#include "LgMForms.h"
#include "StringList.h"

#include <memory>
#include <string>

// The help file of the current language: the three characters before the first "." of
// helpFile replaced by the country number of languageFileName (".049" gives "049"). A name
// without such a place, or a country number of fewer than three characters, stays as it is.
std::string HelpFileOfLanguage(const std::string& helpFile, const FilePath& languageFileName);

// Entry 0 of TLgMForm2::Messages, the base's own; each program appends its entries behind it
// and names them in an enum of its own that starts at 1.
enum TBaseMessage : int { msgIniFileError = 0 }; // "~INI_FILE_ERROR"

class TLgMForm2 : public TLgMForm {
    Q_OBJECT
protected:
    friend struct TFormFactory; // made by CreateForm/MakeForm only
    explicit TLgMForm2(QWidget* owner = nullptr);

public:
    ~TLgMForm2() override;

    void AfterConstruction() override;
    // The TLgMForm version, then every Messages entry translated again.
    void TranslateForm() override;

    // Installed as the application's hint handler; does nothing here.
    virtual void ShowHint(QObject* Sender);
    virtual void SetHints(bool On);
    // Opens the contents of the help file of the current language.
    virtual void ShowHelp();
    virtual void ToggleHints();

    // The window's messages: keys at first, their texts in the current language after
    // every translation. Entry msgIniFileError first, then the program's own.
    TStringList Messages;
    FilePath IniFileName;
    std::unique_ptr<TIniFile> IniFile;
    // Directory of the program file, ending with "/".
    FilePath ProgramDir;

protected:
    // HELPFILE of the current language, with ProgramDir before it; throws on a failed read.
    FilePath CurrentHelpFile() const;
};
