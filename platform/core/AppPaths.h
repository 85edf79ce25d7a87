#pragma once
// Where a program's files live. A program in a folder of its own that it may write (a build
// folder, a copied program folder) keeps everything beside itself. Installed read-only (a
// package under /usr), it reads its language files and help from share/vornaxel beside the
// installation, keeps its settings in $XDG_CONFIG_HOME/vornaxel and the user's own language
// files in $XDG_DATA_HOME/vornaxel (the user's copy wins over a shipped file of that name).
#include "FilePath.h"

// The folder of the running program, with its trailing "/".
FilePath ProgramFolder();
// The folder of the shipped language files and help pages, with its trailing "/".
FilePath ShippedDataFolder();
// True when the program keeps its files beside itself.
bool KeepsFilesBesideProgram();
// The program's INI file; its folder is made by the first write (TIniFile with makeFolder).
FilePath SettingsFile();
// The folder where the user's language files are written (created when missing), with its
// trailing "/". The shipped folder when the program keeps its files beside itself.
FilePath UserDataFolder();
// The language file of that name to read: the user's copy when there is one, else the shipped.
FilePath ReadableDataFile(const FilePath& shipped);
// Where a language file of that name is written; its folder is created when missing.
FilePath WritableDataFile(const FilePath& shipped);
