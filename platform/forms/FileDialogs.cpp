#include "FileDialogs.h"

#include "Dialogs.h"
#include "FileFilter.h"
#include "QtText.h"

#include <QApplication>
#include <QFileDialog>

bool TOpenDialog::Execute() {
    const QString chosen = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), QStr(title_),
        QPath(fileName_.empty() ? initialDir_ : fileName_), QtNameFilters(filter_).join(";;"));
    if (chosen.isEmpty())
        return false;
    fileName_ = PathOfQt(chosen);
    return true;
}

bool TSaveDialog::Execute() {
    FilePath chosen;
    if (!Dialogs().SaveFileDialog({Title(), Filter(), InitialDir(), FileName()}, chosen))
        return false;
    SetFileName(chosen);
    return true;
}
