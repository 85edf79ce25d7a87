// setup: installs the appointment program from the folder it was started from.
#include "Application.h"
#include "Info.h"
#include "QtDialogs.h"
#include "Setupmai.h"
#include "Variant.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The installer's versions of the shared units.
    SetVariant(TVariant::Installer);
    QApplication app(argc, argv);
    QtDialogs dialogs;
    SetDialogs(&dialogs);
    Application().SetTitle("Setup Dadeviz");
    Application().CreateForm<TSetupForm>();
    Application().CreateForm<TSetupInfoForm>();
    const int result = Application().Run();
    Application().DestroyComponents();
    SetDialogs(nullptr);
    return result;
}
