#pragma once
// The converter and the installer share one code base. Every difference between the two
// programs is a named flag below; the library reads the flags, never the program's identity.
// A program chooses its variant once at start (the converter's is the default).
enum class TVariant { Converter, Installer };

struct TVariantFlags {
    // The language dialog offers the language numbers in a combo box (else: a list of the
    // language files beside the program and a number field).
    bool LanguageDialogWithCombo;
    // The language editor: a framed memo limited to 63,000 typed characters, cleared before the
    // used keys are put in; its print is titled "Language-File" in a 9-point font (else
    // "Tolve-Language-File" in a font of 9 screen pixels).
    bool EditorTypedLimit;
    bool EditorFramed;
    bool EditorClearedBeforeKeys;
    bool EditorPrintsInPoints;
    // The translator reserves room for 1000 used keys and language lines up front.
    bool TranslatorReservesLines;
    // The window walk: menus three levels deep (else two), data-aware check boxes, the titles
    // of the open and save dialogs; lists and combo boxes keep their selection when rebuilt
    // (else none is selected).
    bool WalkHasInstallerRows;
    bool WalkKeepsListSelection;
    // The RTF component: the variable walk (GetNextVariable/ReplaceVariable); templates opened
    // for reading only (else for reading and writing); loading waits while no directory is set
    // and the first template is not at hand; failures name the file (else one message for all).
    bool TextVariableWalk;
    bool TextTemplatesReadOnly;
    bool TextWaitsForDirectory;
    bool TextDetailedErrors;
    // Address arithmetic raises on a sum that wraps around.
    bool CheckedPointerOffsets;
};

inline constexpr TVariantFlags ConverterFlags{
    .LanguageDialogWithCombo = false,
    .EditorTypedLimit = false,
    .EditorFramed = false,
    .EditorClearedBeforeKeys = false,
    .EditorPrintsInPoints = false,
    .TranslatorReservesLines = false,
    .WalkHasInstallerRows = false,
    .WalkKeepsListSelection = false,
    .TextVariableWalk = false,
    .TextTemplatesReadOnly = false,
    .TextWaitsForDirectory = false,
    .TextDetailedErrors = false,
    .CheckedPointerOffsets = false,
};

inline constexpr TVariantFlags InstallerFlags{
    .LanguageDialogWithCombo = true,
    .EditorTypedLimit = true,
    .EditorFramed = true,
    .EditorClearedBeforeKeys = true,
    .EditorPrintsInPoints = true,
    .TranslatorReservesLines = true,
    .WalkHasInstallerRows = true,
    .WalkKeepsListSelection = true,
    .TextVariableWalk = true,
    .TextTemplatesReadOnly = true,
    .TextWaitsForDirectory = true,
    .TextDetailedErrors = true,
    .CheckedPointerOffsets = true,
};

TVariant CurrentVariant();
void SetVariant(TVariant variant);
// The flags of the current variant.
const TVariantFlags& Variant();
