#pragma once
// The program-group commands the installer sends for a target, in their order.
#include <string>
#include <vector>

// The data file's argument is spelt as the installed file (TERMINE.QLM); the help item has a
// title of its own.
inline std::vector<std::string> RegistrationCommands(const std::string& target,
                                                     const std::string& t14, const std::string& t15,
                                                     bool autostart,
                                                     const std::string& help = "Vornaxel-Hilfe") {
    const std::string quilm = "[AddItem(" + target + "/dadeviz.exe TERMINE.QLM 10," + t15 + ")]";
    std::vector<std::string> commands{
        "[CreateGroup(Dadeviz,0)]",
        "[ShowGroup(Dadeviz,1)]",
        "[AddItem(" + target + "/dadeviz.exe TERMINE.QLM," + t14 + ")]",
        quilm,
        "[AddItem(winhelp.exe " + target + "/vornaxel.hlp," + help + ")]",
        "[AddItem(" + target + "/vornaxel.exe,Vornaxel)]"};
    if (autostart)
        commands.insert(commands.end(),
                        {"[CreateGroup(Autostart)]", "[ShowGroup(1)]", quilm, "[ShowGroup(2)]",
                         "[CreateGroup(Dadeviz)]", "[ShowGroup(1)]"});
    return commands;
}
