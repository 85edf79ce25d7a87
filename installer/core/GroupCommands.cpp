/*
 * Turns one registration state into its bracketed command texts, built from the target folder, the
 * titles and ProgName. Nothing is kept between calls, so the caller supplies the order of the
 * states.
 */
#include "GroupCommands.h"

#include "DataFile.h"
#include "Setupgl.h"

std::string DataFileArgument(const std::string& target) {
    // The name as it lies in the target: a program opening its argument finds it.
    const std::string found = DataFileInTarget(FilePath(target));
    // "/opt/q/termine.qlm" gives "termine.qlm"; without a slash, npos + 1 wraps to 0 and the whole
    // text stays.
    return found.empty() ? std::string(DataFileName) : found.substr(found.find_last_of('/') + 1);
}

std::vector<std::string> GroupCommands(int step, const TGroupTexts& t) {
    const std::string dates = t.Target + "/dadeviz.exe " + DataFileArgument(t.Target);
    const std::string quilmItem = "[AddItem(" + dates + " 10," + t.QuilmTitle + ")]";
    switch (step) {
    case gsCreateGroup:
        return {"[CreateGroup(" + ProgName + ",0)]"};
    case gsShowGroup:
        return {"[ShowGroup(" + ProgName + ",1)]"};
    case gsDatesItem:
        return {"[AddItem(" + dates + "," + t.DatesTitle + ")]"};
    case gsQuilmItem:
    // Both states send the same item; only the group commands sent before it differ.
    case gsAutostartItem:
        return {quilmItem};
    case gsHelpItem:
        // Its own title, so that the menu tells the help page from the converter.
        return {"[AddItem(winhelp.exe " + t.Target + "/vornaxel.hlp," + t.HelpTitle + ")]"};
    case gsConverterItem:
        // Without setup in the target, an uninstall item would start a program that is not there.
        if (t.HasUninstaller)
            return {"[AddItem(" + t.Target + "/vornaxel.exe,Vornaxel)]",
                    "[AddItem(" + t.Target + "/setup --uninstall --confirm," + t.UninstallTitle +
                        ")]"};
        return {"[AddItem(" + t.Target + "/vornaxel.exe,Vornaxel)]"};
    case gsAutostartGroup:
        return {"[CreateGroup(Autostart)]"};
    case gsShowAutostart:
    case gsShowProductGroup:
        return {"[ShowGroup(1)]"};
    case gsShowSecondGroup:
        return {"[ShowGroup(2)]"};
    case gsProductGroupAgain:
        return {"[CreateGroup(" + ProgName + ")]"};
    default:
        // States without commands, such as gsNotStarted, gsSkipAutostart or the skipped 3, give an
        // empty list.
        return {};
    }
}
