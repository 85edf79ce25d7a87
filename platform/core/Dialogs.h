#pragma once
// Modal boxes of the programs: message boxes, input boxes and the save-file dialog.
// The programs install a Qt backend; tests install ScriptedDialogs and answer each box.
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
    std::string Filter;     // "Description|*.ext|Description|*.ext"
    std::string InitialDir; // may be empty
    std::string FileName;   // proposed name, may be empty
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    virtual int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                           int helpContext) = 0;
    // The entered text, or def when the user cancels.
    virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& def) = 0;
    // True and the chosen path (as chosen, no extension added), or false when cancelled.
    virtual bool SaveFileDialog(const TSaveDialogRequest& request, std::string& fileName) = 0;
};

// Captions of the boxes' buttons in the program's current language; empty keeps the backend's
// own caption. The main window installs a provider once the translator exists.
using TButtonCaptions = std::function<std::string(TMsgDlgBtn button)>;
void SetButtonCaptions(TButtonCaptions captions);
std::string ButtonCaption(TMsgDlgBtn button);

// The backend in use; never null (a console backend serves until one is installed).
IDialogs& Dialogs();
// Installs a backend (not owned); nullptr goes back to the console backend.
void SetDialogs(IDialogs* dialogs);

// Texts are CP1252.
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
               int helpContext = 0);
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def);
