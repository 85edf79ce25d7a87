#include "DataFile.h"

#include "ItemCommand.h"
#include "SetupManifest.h"

std::string DataFileInTarget(const FilePath& target) {
    // Found as the program's name is: in any case.
    return FindProgramFile((target + "/termine.qlm").Bytes());
}

bool KeepsDataFile(const FilePath& target, const FilePath& name) {
    return IsDataFileName(name) && !DataFileInTarget(target).empty();
}
