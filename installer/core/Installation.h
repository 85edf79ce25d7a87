#pragma once
// The whole installation sequence (InstallSequence.h) driven without a window, in one go: its
// questions answered from the request, its reports sent to Say. The run without a window uses
// it; tests run it with faults. Texts come from the caller (the language files).
#include "Dialogs.h"
#include "InstallRun.h"
#include "InstallSequence.h"
#include "ProgmanLink.h"
#include "SetupMessages.h"

#include <functional>
#include <string>

// The installer's settings of a source: its setup.ini, read whether or not the folder can be
// written. False when NUMBEROFDISKS is missing or no number (what was read before stays).
bool ReadInstallSettings(const FilePath& iniFile, TInstallSettings& settings);
// The settings file of the installation source the program lies in (its own setup.ini).
FilePath SourceSettingsFile();

struct TInstallTalk {
    // The text of a message entry in the current language (CP1252).
    std::function<std::string(TSetupMessage)> Text;
    // A message for the person (CP1252), of the kind a box would have.
    std::function<void(TMsgDlgType, const std::string&)> Say;
    // Called between the steps with the step's name (tests stop or change things there).
    std::function<void(const std::string&)> BetweenSteps;
};

// The installation; true when it succeeded and was committed. Without link no group is made.
bool RunInstallation(const TInstallRequest& request, IProgmanLink* link, const TInstallTalk& talk);

// Where the link keeps the target of the product's last installation (empty without one).
FilePath LastTargetNote(const IProgmanLink& link);
// Before a registration: the menu entries of this target's last installation and of the
// product's last installation elsewhere are removed, kept by the run for a rollback.
void RemoveOlderEntries(TInstallRun& run, const IProgmanLink& link);
// After a registration: its entries into the run, and the note of the last target.
void RecordRegistration(TInstallRun& run, const IProgmanLink& link);
