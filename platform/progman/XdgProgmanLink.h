#pragma once
// The program-group service on a freedesktop desktop. A group is a menu of its own: a
// ".directory" file in $XDG_DATA_HOME/desktop-directories and a merged menu file in
// $XDG_CONFIG_HOME/menus/applications-merged; its items are desktop entries in
// $XDG_DATA_HOME/applications. The group "Autostart" is $XDG_CONFIG_HOME/autostart. Every
// file name begins with the vendor prefix.
//
// Commands: CreateGroup(Name[,x]) makes or selects a group; ShowGroup(Name[,n]) succeeds and
// changes nothing; AddItem(command line[,title]) writes an entry into the selected group
// (everything after the first comma is the title, so titles may hold commas). Adding the same
// command line to a group again replaces its entry.
#include "ProgmanLink.h"

#include <optional>
#include <string>
#include <vector>

class TXdgProgmanLink final : public IProgmanLink {
public:
    explicit TXdgProgmanLink(std::string vendor = "vornaxel");

    // Takes the folders from HOME, XDG_DATA_HOME and XDG_CONFIG_HOME (relative values are
    // ignored, as the base-directory rules say); false when open or no home is known.
    bool OpenLink() override;
    bool ExecuteMacro(const std::string& Command, bool Wait) override;
    void CloseLink() override;

    bool IsOpen() const { return open_; }
    const std::string& DataHome() const { return dataHome_; }
    const std::string& ConfigHome() const { return configHome_; }

private:
    struct Group {
        std::string Name; // UTF-8
        std::string Id;   // file-name safe
        bool Autostart;
    };

    bool createGroup(const std::vector<std::string>& arguments);
    bool addItem(const std::string& rawArguments);
    std::string categoryOf(const Group& group) const;

    std::string vendor_;
    bool open_ = false;
    std::string dataHome_;
    std::string configHome_;
    std::optional<Group> group_;
};
