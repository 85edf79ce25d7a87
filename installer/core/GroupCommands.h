#pragma once
// The program-group registration's commands, one state at a time: the same texts for the
// window (one state per tick of its timer) and for the run without a window.
#include <string>
#include <vector>

// The registration's states; the numbers are the ones the error boxes show.
enum TGroupStep : int {
    gsNotStarted = 0,
    gsCreateGroup = 1,
    gsShowGroup = 2, // counts on to 3 itself, so the next tick runs 4
    gsDatesItem = 4,
    gsQuilmItem = 5,
    gsHelpItem = 6,
    gsConverterItem = 7,
    gsAutostartGroup = 8,
    gsShowAutostart = 9,
    gsAutostartItem = 10,
    gsShowSecondGroup = 11,
    gsProductGroupAgain = 12,
    gsShowProductGroup = 13,
    gsSkipAutostart = 14, // without autostart: the next tick ends the registration
};

// What the commands are made of (UTF-8, the titles in the language of the moment).
struct TGroupTexts {
    std::string Target;          // the target folder's bytes, without a trailing "/"
    std::string DatesTitle;      // "~DATES"
    std::string QuilmTitle;      // "~QUILM"
    std::string HelpTitle;       // "~CONVERTER_HELP_ITEM"
    std::string UninstallTitle;  // "~UNINSTALL_ITEM"
    bool HasUninstaller = false; // setup lies in the target as a program: the way back item
};

// The commands of one state, in order (the converter's state adds the uninstall item after
// its own); none for the end states. The autostart states are sent only where asked for.
std::vector<std::string> GroupCommands(int step, const TGroupTexts& texts);

// The data file's name as it lies in the target (DataFileName when there is none).
std::string DataFileArgument(const std::string& target);
