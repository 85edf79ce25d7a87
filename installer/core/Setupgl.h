#pragma once
// Names the installer's units share.
#include <string>

// The appointment program: the default name of the new target folder, the program file
// (ProgName + ".exe") and the name of its program group.
inline const std::string ProgName = "Dadeviz";
