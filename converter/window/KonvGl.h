#pragma once
// Version constants of the converter.
#include "Version.h"

// Shown in the main window's product label and in the about box.
inline constexpr auto& VersionText = ConverterVersionText;
inline constexpr auto& VersionDate = ConverterVersionDate;
