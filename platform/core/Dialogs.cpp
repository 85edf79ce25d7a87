#include "Dialogs.h"

#include "CodePage.h"

#include <cstdio>

namespace {

// Used where no window system is set up (command-line tools): prints and takes the first answer.
class ConsoleDialogs final : public IDialogs {
public:
    int MessageDlg(const std::string& text, TMsgDlgType, TMsgDlgButtons buttons, int) override {
        std::fprintf(stderr, "%s\n", AnsiToUtf8(text).c_str());
        if (buttons & mbOK)
            return mrOk;
        if (buttons & mbYes)
            return mrYes;
        return mrCancel;
    }
    std::string InputBox(const std::string&, const std::string&, const std::string& def) override {
        return def;
    }
    bool SaveFileDialog(const TSaveDialogRequest&, std::string&) override { return false; }
};

ConsoleDialogs consoleDialogs;
IDialogs* current = nullptr;

TButtonCaptions& buttonCaptions() {
    static TButtonCaptions captions;
    return captions;
}

} // namespace

void SetButtonCaptions(TButtonCaptions captions) {
    buttonCaptions() = std::move(captions);
}

std::string ButtonCaption(TMsgDlgBtn button) {
    return buttonCaptions() ? buttonCaptions()(button) : std::string();
}

IDialogs& Dialogs() {
    return current ? *current : consoleDialogs;
}

void SetDialogs(IDialogs* dialogs) {
    current = dialogs;
}

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    return Dialogs().MessageDlg(text, type, buttons, helpContext);
}

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& def) {
    return Dialogs().InputBox(caption, prompt, def);
}
