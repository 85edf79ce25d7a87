#pragma once
// The program-group service: the installer's conversation with the desktop's program menu.
// It takes command texts such as "[CreateGroup(Dadeviz,0)]" one at a time. The links
// (TXdgProgmanLink, TFakeProgmanLink) implement this; ProgmanLink.h makes the one in use, so the
// links and the maker do not include each other.
#include <functional>
#include <string>
#include <vector>

class IProgmanLink {
public:
    virtual ~IProgmanLink() = default;
    // Starts the conversation; false when it is already open or cannot come about.
    virtual bool OpenLink() = 0;
    // Hands one command text (UTF-8; one or more bracketed commands) to the service. False
    // when the link is not open, the text is not a command the service knows, or the service
    // could not carry it out. Wait is accepted for the caller's sake; nothing is asynchronous.
    virtual bool ExecuteMacro(const std::string& Command, bool Wait) = 0;
    // Ends the conversation; nothing happens when it is not open.
    virtual void CloseLink() = 0;

    // The files written so far by this link (full paths): items and autostart entries, and the
    // files that make up groups. For a record an uninstall can follow.
    struct TWrittenFiles {
        std::vector<std::string> Entries;
        std::vector<std::string> Groups;
    };
    virtual TWrittenFiles WrittenFiles() const { return {}; }
    // The folder for the service's own records (the data folder), empty when there is none.
    virtual std::string DataFolder() const { return {}; }
    // Called with a file's full path before the service puts it in place (a journal records it
    // first, so that a run killed in between still finds it); false stops that write, and the
    // command fails. Empty: no call.
    using TBeforeWrite = std::function<bool(const std::string& path)>;
    virtual void SetBeforeWrite(TBeforeWrite beforeWrite) { (void)beforeWrite; }
};
