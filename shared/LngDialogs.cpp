#include "LngDialogs.h"

// The dialogs are only pointed at here: their headers are not needed, and the editor, which
// includes this header, is not included back.
QPointer<TLngEditor> LngEditor;
QPointer<TSelCountryDlg> SelCountryDlg;
QPointer<TLngInput> LngInput;
