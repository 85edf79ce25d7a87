#pragma once
// The installer's messages: one table of entry and translation key, used by the window (which
// appends the keys to its Messages in this order), by the run without a window and by tests.
#include <array>

// Entries of the installer's message list behind the base's msgIniFileError (0).
enum TSetupMessage : int {
    smSomeFilesMissingInTarget = 1,
    smNewDirectoryMissing,
    smStartCopy,
    smCreated,
    smCannotBeCreated,
    smAlreadyExists,
    smGroupQuestion,
    smSucceeded,
    smGroupNotCreated,
    smCopyError,
    smSomeFilesMissingInSource,
    smInsertDisk,
    smDataFileNotOverwritten,
    smDatesTitle,
    smQuilmTitle,
    smNoStandardProgramDir,
    smProgramNotStarted,
    smUnpackingFailed,
    smRecordNotWritten,
    smUninstallTitle,
    smConverterHelpTitle,
    smUninstallQuestion,
    smUninstallDone,
    smUninstallFailed,
    smDataFileKept,
    smTargetHoldsSource,
    smInstallationUndone,
    smChangedFileKept,
    smUninstallNeedsRoot,
    smFileCopyError, // "Kopierfehler bei Datei" before the file's name
    smAnotherSetupRuns,
    smRecordLineIgnored,
    smUserFileKept,
    smUnpackingCancelled,
    smEnd
};

struct TSetupMessageKey {
    TSetupMessage Message;
    const char* Key;
    // The built-in German text shown where a language file lacks the key (older files), or null.
    const char* German = nullptr;
};

// Every entry with its key, in the order of the entries.
inline constexpr std::array<TSetupMessageKey, smEnd - smSomeFilesMissingInTarget> SetupMessageKeys{{
    {smSomeFilesMissingInTarget, "~SOME_FILES_DONT_EXIST_IN_TARGET"},
    {smNewDirectoryMissing, "~NEW_DIRECTORY_MISSING"},
    {smStartCopy, "~START_COPY_FUNKTION_TO_DIRECTORY"},
    {smCreated, "~CREATED"},
    {smCannotBeCreated, "~CANNOT_BE_CREATED"},
    {smAlreadyExists, "~ALREADY_EXITS"},
    {smGroupQuestion, "~NOW_A_GROUP_IS_CREATED"},
    {smSucceeded, "~SETUP_SUCCESSFULLY_FINISHED"},
    {smGroupNotCreated, "~GROUP_COULD_NOT_BE_CREATED"},
    {smCopyError, "~COPY_ERROR"},
    {smSomeFilesMissingInSource, "~SOME_FILES_DONT_EXIST_IN_SOURCE"},
    {smInsertDisk, "~INSERT_DISK_NR"},
    {smDataFileNotOverwritten, "~DATE_FILE_WAS_NOT_WRITTEN_OVER"},
    {smDatesTitle, "~DATES"},
    {smQuilmTitle, "~QUILM"},
    {smNoStandardProgramDir, "~ERROR_STANDARD_PROGRAM_DIRECTORY_NOT_FOUND"},
    {smProgramNotStarted, "~PROGRAM_COULD_NOT_BE_STARTED"},
    {smUnpackingFailed, "~UNPACKING_FAILED"},
    {smRecordNotWritten, "~RECORD_NOT_WRITTEN"},
    {smUninstallTitle, "~UNINSTALL_ITEM"},
    {smConverterHelpTitle, "~CONVERTER_HELP_ITEM"},
    {smUninstallQuestion, "~UNINSTALL_QUESTION"},
    {smUninstallDone, "~UNINSTALL_DONE"},
    {smUninstallFailed, "~UNINSTALL_FAILED"},
    {smDataFileKept, "~DATA_FILE_KEPT"},
    {smTargetHoldsSource, "~TARGET_HOLDS_SOURCE"},
    {smInstallationUndone, "~INSTALLATION_UNDONE"},
    {smChangedFileKept, "~CHANGED_FILE_KEPT"},
    {smUninstallNeedsRoot, "~UNINSTALL_NEEDS_ROOT"},
    {smFileCopyError, "~FILE_COPY_ERROR", "Kopierfehler bei Datei"},
    {smAnotherSetupRuns, "~ANOTHER_SETUP_RUNNING"},
    {smRecordLineIgnored, "~RECORD_LINE_IGNORED"},
    {smUserFileKept, "~USER_FILE_KEPT_AS"},
    {smUnpackingCancelled, "~UNPACKING_CANCELLED"},
}};

// The table lists the entries in order, each once.
inline constexpr bool SetupMessageKeysInOrder() {
    for (std::size_t i = 0; i < SetupMessageKeys.size(); ++i)
        if (SetupMessageKeys[i].Message != static_cast<int>(smSomeFilesMissingInTarget + i))
            return false;
    return true;
}
static_assert(SetupMessageKeysInOrder());
