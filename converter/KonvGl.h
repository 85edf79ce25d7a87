#pragma once
// Version constants of the converter.

// Shown in the main window's product label and in the about box.
inline constexpr char VersionText[] = "3.02 (32 Bit)";
inline constexpr char VersionDate[] = "13.03.00";
