#pragma once
// Modal boxes of the programs: message boxes, input boxes and the save-file dialog.
// The programs install a Qt backend; tests install ScriptedDialogs and answer each box.
#include "FilePath.h"

#include <functional>
#include <string>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button sets are bit sets of these.
enum TMsgDlgBtn : unsigned { mbYes = 1u, mbNo = 2u, mbOK = 4u, mbCancel = 8u };
using TMsgDlgButtons = unsigned;

// Results of a pressed button (the platform's codes).
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

struct TSaveDialogRequest {
    std::string Title;
    std::string Filter;  // "Description|*.ext|Description|*.ext"
    FilePath InitialDir; // may be empty
    FilePath FileName;   // proposed name, may be empty
    int FilterIndex = 1; // the file type shown first, counted from 1 in Filter
    // The dialog itself refuses a name in a folder that does not exist ...
    bool PathMustExist = false;
    // ... and a file that is read-only; it says why and stays open.
    bool NoReadOnly = false;
};

// Why the dialog of request refuses the chosen path (in the program's language, naming the
// path), or empty when it takes it. A read-only file is one without any write permission bit or
// on a read-only medium, so that the check holds for root too, whom access() lets write anywhere.
std::string SaveDialogRefusal(const TSaveDialogRequest& request, const FilePath& chosen);

class IDialogs {
public:
    virtual ~IDialogs() = default;
    virtual int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                           int helpContext) = 0;
    // The entered text, or def when the user cancels.
    virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& def) = 0;
    // True and the chosen path (as chosen, no extension added), or false when cancelled.
    virtual bool SaveFileDialog(const TSaveDialogRequest& request, FilePath& fileName) = 0;
    // The same, and the file type the user chose (counted from 1 in request.Filter). A backend
    // that offers no choice of type keeps request.FilterIndex.
    virtual bool SaveFileDialogOfType(const TSaveDialogRequest& request, FilePath& fileName,
                                      int& filterIndex) {
        filterIndex = request.FilterIndex;
        return SaveFileDialog(request, fileName);
    }
    // An input box for a file or folder path: what is typed reaches the system as typed (any
    // script), not through the CP1252 texts. False when cancelled.
    virtual bool InputPath(const std::string& caption, const std::string& prompt,
                           const FilePath& def, FilePath& path) = 0;
    // An input box whose text keeps what is typed (any script) as UTF-8, for texts that are
    // compared with what the user sees rather than stored in CP1252; def (UTF-8) when the user
    // cancels. A backend that only knows CP1252 texts answers through InputBox.
    virtual std::string InputBoxUtf8(const std::string& caption, const std::string& prompt,
                                     const std::string& def);
};

// Captions of the boxes' buttons in the program's current language; empty keeps the backend's
// own caption. The main window installs a provider once the translator exists.
using TButtonCaptions = std::function<std::string(TMsgDlgBtn button)>;
void SetButtonCaptions(TButtonCaptions captions);
std::string ButtonCaption(TMsgDlgBtn button);

// Texts of the platform's own controls (a folder list's context menu) in the program's language:
// the provider gets a translation key and gives its text, or empty/the key when it has none;
// then the fallback is shown.
using TPlatformTexts = std::function<std::string(const std::string& key)>;
void SetPlatformTexts(TPlatformTexts texts);
std::string PlatformText(const std::string& key, const std::string& fallback);

// The backend in use; never null (a console backend serves until one is installed).
IDialogs& Dialogs();
// Installs a backend (not owned); nullptr goes back to the console backend.
void SetDialogs(IDialogs* dialogs);

// Texts are CP1252.
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
               int helpContext = 0);
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def);
bool InputPath(const std::string& caption, const std::string& prompt, const FilePath& def,
               FilePath& path);
// Caption and prompt are CP1252; def and the result are UTF-8.
std::string InputBoxUtf8(const std::string& caption, const std::string& prompt,
                         const std::string& def);
