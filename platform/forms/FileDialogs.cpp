#include "FileDialogs.h"

#include "Dialogs.h"
#include "FileFilter.h"
#include "QtText.h"

#include <QApplication>
#include <QFileDialog>

bool TOpenDialog::Execute() {
    const QString chosen = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), QStr(title_),
        QStr(fileName_.empty() ? initialDir_ : fileName_), QtNameFilters(filter_).join(";;"));
    if (chosen.isEmpty())
        return false;
    fileName_ = AnsiStr(chosen);
    return true;
}

bool TSaveDialog::Execute() {
    std::string chosen;
    if (!Dialogs().SaveFileDialog({Title(), Filter(), InitialDir(), FileName()}, chosen))
        return false;
    SetFileName(chosen);
    return true;
}
