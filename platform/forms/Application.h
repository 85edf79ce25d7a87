#pragma once
// The application object beside QApplication: title, the forms it owns, hints, message
// processing and help. One per program, reached through Application(); it needs a
// QApplication and is destroyed (with the forms it owns) when that ends.
#include "ApplicationObject.h"
#include "FilePath.h"
#include "Form.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Help commands (the platform's values).
constexpr int HELP_CONTEXT = 1;
constexpr int HELP_QUIT = 2;
constexpr int HELP_CONTENTS = 3;
constexpr int HELP_KEY = 0x101;
constexpr int HELP_COMMAND = 0x102;

struct THelpRequest {
    FilePath HelpFile; // as set by SetHelpFile
    int Command = 0;
    long Data = 0;
    std::string Topic; // the jump id of HelpJump, else empty
};
// Shows help; true when it could.
using THelpHandler = std::function<bool(const THelpRequest&)>;
using TNotifyEvent = std::function<void(QObject* sender)>;

class TApplication : public QObject {
    Q_OBJECT
public:
    ~TApplication() override;

    std::string Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // Creates a form without owner that the application owns; the first one becomes the main
    // form.
    template <class T, class... Args> T* CreateForm(Args&&... args) {
        auto form = MakeForm<T>(std::forward<Args>(args)...);
        T* raw = form.get();
        InsertComponent(form.release());
        return raw;
    }
    // Takes ownership of a top-level object (destroyed with the application).
    void InsertComponent(QObject* component);
    // The objects the application owns that still exist, in creation order.
    std::vector<QObject*> Components() const;
    // Destroys the owned objects, the last created first.
    void DestroyComponents();
    TForm* MainForm() const;

    // Shows the main form and runs the message loop until the last window closes.
    int Run();
    // Handles the window messages that are waiting, then returns.
    void ProcessMessages();

    // Switches the tool tips of all windows.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on) { showHint_ = on; }
    // The hint of the control under the mouse (or of the menu item under it).
    std::string Hint() const { return hint_; }
    // Sets the hint; OnHint runs when it changed.
    void SetHint(const std::string& hint);
    const TNotifyEvent& OnHint() const { return onHint_; }
    void SetOnHint(TNotifyEvent handler) { onHint_ = std::move(handler); }

    FilePath HelpFile() const { return helpFile_; }
    void SetHelpFile(const FilePath& fileName) { helpFile_ = fileName; }
    // Passes the request to the help handler; false without one or when it fails.
    bool HelpCommand(int command, long data);
    // Asks for the topic with that context string (HELP_COMMAND with Topic set).
    bool HelpJump(const std::string& jumpId);
    void SetHelpHandler(THelpHandler handler) { helpHandler_ = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend TApplication& Application();
    TApplication();
    bool tipAllowed(QObject* watched) const;

    std::string title_;
    std::vector<QPointer<QObject>> components_;
    bool showHint_ = true;
    std::string hint_;
    TNotifyEvent onHint_;
    FilePath helpFile_;
    THelpHandler helpHandler_;
};
