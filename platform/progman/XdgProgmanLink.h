#pragma once
// The program-group service on a freedesktop desktop. A group is a menu of its own: a
// ".directory" file in $XDG_DATA_HOME/desktop-directories and a merged menu file in
// $XDG_CONFIG_HOME/menus/applications-merged; its items are desktop entries in
// $XDG_DATA_HOME/applications. The group "Autostart" is $XDG_CONFIG_HOME/autostart. Every
// file name begins with the vendor prefix.
//
// Commands, one per call: CreateGroup(Name[,x]) makes or selects a group; ShowGroup(Name[,n])
// succeeds and changes nothing; AddItem(command line[,title]) writes an entry into the selected
// group (the title begins after the comma that ends the command line, see ResolveAddItem).
// Adding the same program and arguments to a group again replaces its entry. Entries get
// TryExec when the program is found, and Icon when a picture "<program>.png" (or ".svg") lies
// beside the program.
#include "ProgmanLinkInterface.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The picture of a program: "<name>.png" or "<name>.svg" beside it, in any case; else empty.
std::string IconBeside(const std::string& program);

class TXdgProgmanLink final : public IProgmanLink {
public:
    explicit TXdgProgmanLink(std::string vendor = "vornaxel");

    // Fixed folders instead of the user's: the data folder (applications, desktop-directories)
    // and the config folder (menus/applications-merged, autostart), e.g. /usr/local/share and
    // /etc/xdg for every user; with an owner other than -1, written files and made folders are
    // given to that user (root writing into a user's home).
    struct TFolders {
        std::string DataHome;
        std::string ConfigHome;
        int OwnerUid = -1;
        int OwnerGid = -1;
    };
    void SetFolders(TFolders folders) { fixed_ = std::move(folders); }

    // Takes the folders from HOME, XDG_DATA_HOME and XDG_CONFIG_HOME (relative values are
    // ignored, as the base-directory rules say); false when open or no home is known.
    bool OpenLink() override;
    bool ExecuteMacro(const std::string& Command, bool Wait) override;
    void CloseLink() override;

    bool IsOpen() const { return open_; }
    const std::string& DataHome() const { return dataHome_; }
    const std::string& ConfigHome() const { return configHome_; }
    TWrittenFiles WrittenFiles() const override { return written_; }
    std::string DataFolder() const override { return dataHome_; }
    void SetBeforeWrite(TBeforeWrite beforeWrite) override {
        beforeWrite_ = std::move(beforeWrite);
    }

private:
    struct Group {
        std::string Name; // UTF-8
        std::string Id;   // file-name safe
        bool Autostart;
    };

    bool createGroup(const std::string& name);
    bool addItem(const std::string& rawArguments);
    std::string categoryOf(const Group& group) const;

    std::string vendor_;
    bool open_ = false;
    std::string dataHome_;
    std::string configHome_;
    std::optional<Group> group_;
    std::optional<TFolders> fixed_;
    TWrittenFiles written_;
    TBeforeWrite beforeWrite_;

    bool makeFolder(const std::string& path) const;
    bool writeFile(const std::string& path, const std::string& bytes) const;
    void remember(std::vector<std::string>& list, const std::string& path);
};
