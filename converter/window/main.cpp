// vornaxel, the table converter. Reads no arguments of its own (Qt's options still apply).
#include "Application.h"
#include "QtDialogs.h"
#include "Vornaxel.h"

#include <QApplication>

int main(int argc, char** argv) {
    QtDialogs dialogs;
    SetDialogs(&dialogs);
    int result = 0;
    {
        QApplication app(argc, argv);
        StartVornaxel();
        result = Application().Run();
    }
    SetDialogs(nullptr);
    return result;
}
