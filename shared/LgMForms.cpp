#include "LgMForms.h"

#include "AppPaths.h"
#include "Application.h"
#include "LSelCos.h"
#include "LTrans.h"
#include "LngEdMemo.h"
#include "LngInps.h"
#include "Lngedits.h"
#include "QtLanguage.h"
#include "Screen.h"
#include "SysUtils.h"
#include "Variant.h"

TLgMForm::TLgMForm(QWidget* owner) : TLngForm(owner) {
    SetCaption("~PROGNAME");
}

void TLgMForm::AfterConstruction() {
    FormCreate();
    CreateTranslator();
    TranslateForm();
    LngEditor = CreateForm<TLngEditor>(this);
    SelCountryDlg = CreateForm<TSelCountryDlg>(this);
    LngInput = CreateForm<TLngInput>(this);
}

void TLgMForm::TranslateForm() {
    const TCursor saved = Screen().Cursor();
    Screen().SetCursor(crHourGlass);
    Translator->CommitLanguage();
    try {
        Translator->LoadLanguage();
    } catch (const Exception& e) {
        // A language file that exists but cannot be read: say so and go on with what is loaded.
        MessageDlg(e.what(), mtError, mbOK, 0);
    }
    // Qt's own texts follow: the language file's extension is the country number.
    const std::string extension = ExtractFileExt(Translator->LanguageFileName);
    SetQtLanguage(extension.empty() ? std::string() : extension.substr(1));
    TLngForm::TranslateForm();
    for (QObject* component : Application().Components()) {
        auto* form = qobject_cast<TLngForm*>(component);
        if (form && form != this)
            form->TranslateForm();
    }
    Screen().SetCursor(saved);
}

void TLgMForm::SelectLanguage() {
    SelCountryDlg->ShowModal();
    if (SelCountryDlg->ModalResult() != mrOk)
        return;
    const std::string number = SelCountryDlg->CountryNumber();
    const FilePath chosen = ChangeFileExt(Translator->LanguageFileName, ".0" + number);
    // A number without its file is neither loaded nor recorded: the next start would show keys.
    if (!FileExists(ReadableDataFile(chosen))) {
        LngMessageDlg(BuiltInMessages[bmLanguageFileMissing], mtError, mbOK, 0);
        return;
    }
    Translator->LanguageFileName = chosen;
    TranslateForm();
}

void TLgMForm::EditLanguage() {
    // Unsaved edits are not replaced without asking, and asked about before the commit points
    // the editor at the loaded language: kept, the editor shows them again with their file.
    const FilePath editing = Translator->CurrentLanguageFileName;
    const bool replace = LngEditor->MayDiscardChanges();
    Translator->CommitLanguage();
    if (replace) {
        Translator->CurrentLanguageFileName = Translator->LanguageFileName;
        if (Variant().EditorClearedBeforeKeys)
            LngEditor->LngEdMemo()->Clear();
        LngEditor->ShowUsedKeys(Translator->UsedKeys);
    } else {
        Translator->CurrentLanguageFileName = editing;
    }
    LngEditor->ShowModal();
}
