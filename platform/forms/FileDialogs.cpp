/*
 * Runs the dialogs from the stored settings and writes the chosen path, and for saving the filter
 * index, back only on acceptance, so cancelling leaves the settings unchanged.
 */
#include "FileDialogs.h"

#include "Dialogs.h"
#include "FileFilter.h"
#include "QtText.h"

#include <QApplication>
#include <QFileDialog>

bool TOpenDialog::Execute() {
    // A file name, when set, replaces the initial directory as the starting point.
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
    int filterIndex = filterIndex_;
    const TSaveDialogRequest request{Title(),      Filter(),       InitialDir(), FileName(),
                                     filterIndex_, pathMustExist_, noReadOnly_};
    if (!Dialogs().SaveFileDialogOfType(request, chosen, filterIndex))
        return false;
    SetFileName(chosen);
    filterIndex_ = filterIndex;
    return true;
}
