#pragma once
// The program's language dialogs: the language dialog, the number prompt and the language
// editor. Program-wide because the main window creates and owns them while the editor and the
// other windows open them; each pointer clears itself when its dialog is destroyed.
#include <QPointer>

class TLngEditor;
class TSelCountryDlg;
class TLngInput;

extern QPointer<TLngEditor> LngEditor;
extern QPointer<TSelCountryDlg> SelCountryDlg;
extern QPointer<TLngInput> LngInput;
