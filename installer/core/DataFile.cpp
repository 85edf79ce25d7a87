/*
 * Tells by name alone whether a file is the user's data file, and whether the target already has
 * one that a copy must leave in place.
 */
#include "DataFile.h"

#include "ItemCommand.h"
#include "SetupManifest.h"

bool IsDataFileName(const FilePath& relative) {
    std::string name = relative.Bytes();
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // The whole relative name must match, so "sub/TERMINE.QLM" is not the data file.
    return name == DataFileName;
}

std::string DataFileInTarget(const FilePath& target) {
    // Found as the program's name is: in any case.
    return FindProgramFile((target + "/" + DataFileName).Bytes());
}

bool KeepsDataFile(const FilePath& target, const FilePath& name) {
    return IsDataFileName(name) && !DataFileInTarget(target).empty();
}
