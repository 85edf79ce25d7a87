#pragma once
// The converter and the installer share one code base; where their behaviour differs,
// the program chooses its variant at start (the converter's is the default).
enum class TVariant { Converter, Installer };

TVariant CurrentVariant();
void SetVariant(TVariant variant);
inline bool IsInstaller() {
    return CurrentVariant() == TVariant::Installer;
}
