#include "Vornaxel.h"

#include "Application.h"
#include "Konvert.h"
#include "Myabout.h"
#include "ProgramIcon.h"

#include <QApplication>

void StartVornaxel() {
    Application().SetTitle("Vornaxel");
    // In force until the help item builds the name of the current language.
    Application().SetHelpFile(FilePath("VORNAXEL.HLP"));
    QApplication::setWindowIcon(QIcon(ProgramIcon()));
    KonvertForm = Application().CreateForm<TKonvertForm>();
    AboutBox = Application().CreateForm<TAboutBox>();
}
