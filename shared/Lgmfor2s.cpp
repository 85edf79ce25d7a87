/*
 * Extends the main window's start: the constructor opens the settings file, then AfterConstruction
 * lets the base create the translator and translate, reads the hint switch and installs the
 * application-wide callbacks. The base's AfterConstruction has to come first, since it makes the
 * translator that the message list and the help path use. The help file is worked out at each
 * call, so it follows a change of language.
 */
#include "Lgmfor2s.h"

#include "AppPaths.h"
#include "Application.h"
#include "HelpViewer.h"
#include "LTrans.h"
#include "SysUtils.h"

std::string HelpFileOfLanguage(const std::string& helpFile, const FilePath& languageFileName) {
    // For "HELP049.HLP" the dot is at index 7, so the three characters from index 4 go; with a
    // language file ending in ".033" the result is "HELP033.HLP".
    const auto dot = helpFile.find('.');
    const std::string ext = ExtractFileExt(languageFileName);
    if (dot == std::string::npos || dot < 3 || ext.size() < 4)
        return helpFile;
    std::string name = helpFile;
    name.replace(dot - 3, 3, ext.substr(1, 3));
    return name;
}

TLgMForm2::TLgMForm2(QWidget* owner) : TLgMForm(owner) {
    Messages.Add("~INI_FILE_ERROR");
    // Help pages lie with the shipped language files.
    ProgramDir = ShippedDataFolder();
    IniFileName = SettingsFile();
    IniFile = std::make_unique<TIniFile>(IniFileName, true);
}

TLgMForm2::~TLgMForm2() {
    // The handler holds this window's address and must not outlive it; the other callbacks capture
    // nothing.
    if (Application().OnHint())
        Application().SetOnHint(nullptr);
}

void TLgMForm2::AfterConstruction() {
    TLgMForm::AfterConstruction();
    std::string hints;
    try {
        hints = IniFile->ReadString(IniSection, "HINTS", "1");
    } catch (const Exception&) {
        MessageDlg(Messages[msgIniFileError], mtError, mbOK, 0);
        hints.clear();
    }
    // A missing entry reads as "1" and leaves hints on, a failed read turns them off.
    SetHints(!hints.empty() && hints[0] == '1');
    Application().SetOnHint([this](QObject* sender) { ShowHint(sender); });
    // The boxes' buttons speak the program's language, not the system's.
    SetButtonCaptions([](TMsgDlgBtn button) -> std::string {
        const char* key = button == mbOK       ? "~OK"
                          : button == mbCancel ? "~CANCEL"
                          : button == mbYes    ? "~YES"
                          : button == mbNo     ? "~NO"
                                               : nullptr;
        if (!key || !Translator)
            return {};
        const std::string caption = Translator->Translate(key, true);
        // An untranslated key would still begin with "~"; an empty text is returned instead.
        return caption.empty() || caption[0] == '~' ? std::string() : caption;
    });
    SetPlatformTexts([](const std::string& key) {
        return Translator ? Translator->Translate(key, true) : std::string();
    });
    Application().SetHelpHandler(
        [](const THelpRequest& request) { return ShowHelpFile(request.HelpFile, request.Topic); });
}

void TLgMForm2::TranslateForm() {
    TLgMForm::TranslateForm();
    // The base call above has loaded the language these lookups need.
    for (int i = 0; i < Messages.Count(); ++i)
        Messages.Put(i, Translator->Translate(Messages[i], false));
}

void TLgMForm2::ShowHint(QObject*) {}

void TLgMForm2::SetHints(bool On) {
    Application().SetShowHint(On);
}

void TLgMForm2::ToggleHints() {
    SetHints(!Application().ShowHint());
}

FilePath TLgMForm2::CurrentHelpFile() const {
    const std::string name = Translator->IniFile->ReadString(IniSection, "HELPFILE", "HELP049.HLP");
    return JoinPath(ProgramDir,
                    PathFromAnsi(HelpFileOfLanguage(name, Translator->LanguageFileName)));
}

void TLgMForm2::ShowHelp() {
    try {
        Application().SetHelpFile(CurrentHelpFile());
    } catch (const Exception&) {
        MessageDlg(Messages[msgIniFileError], mtError, mbOK, 0);
        Application().SetHelpFile(FilePath());
        return;
    }
    // A missing help file is reported by the help viewer itself.
    Application().HelpCommand(HELP_CONTENTS, 0);
}
