#include "LngDialogs.h"

#include "LSelCos.h"
#include "LngInps.h"
#include "Lngedits.h"

QPointer<TLngEditor> LngEditor;
QPointer<TSelCountryDlg> SelCountryDlg;
QPointer<TLngInput> LngInput;
