/*
 * Stands in for the dialog boxes in tests: each call records what it was asked, then takes the
 * next answer from the front of a queue. Message, text, path and save dialogs have separate
 * queues, so their scripts do not disturb one another. With an empty queue a message box picks a
 * default button, a text box returns its default, and path and save dialogs count as cancelled.
 */
#include "ScriptedDialogs.h"

#include "CodePage.h"

// The old backend is fetched before SetDialogs replaces it. Nested instances must end in reverse
// order to restore it properly.
ScriptedDialogs::ScriptedDialogs() : previous_(&Dialogs()) {
    SetDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    // Passing this again would leave a destroyed object installed.
    SetDialogs(previous_ == this ? nullptr : previous_);
}

// Empties the records only; scripted answers still waiting stay queued.
void ScriptedDialogs::Clear() {
    boxes_.clear();
    inputBoxes_.clear();
    saveRequests_.clear();
    refusals_.clear();
}

int ScriptedDialogs::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                int helpContext) {
    boxes_.push_back({type, buttons, text, helpContext});
    if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    if (buttons & mbOK)
        return mrOk;
    if (buttons & mbYes)
        return mrYes;
    return mrCancel;
}

std::optional<std::string> ScriptedDialogs::nextInput(bool utf8) {
    if (inputs_.empty())
        return std::nullopt;
    Typed answer = std::move(inputs_.front());
    inputs_.pop_front();
    // A cancel, or a text already in the wanted encoding, passes unconverted.
    if (!answer.Text || answer.Utf8 == utf8)
        return answer.Text;
    return utf8 ? AnsiToUtf8(*answer.Text) : Utf8ToAnsi(*answer.Text);
}

std::string ScriptedDialogs::InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& def) {
    inputBoxes_.push_back({caption, prompt, def, AnsiToUtf8(def)});
    // A cancelled box and an empty queue look alike here: both return def.
    return nextInput(false).value_or(def);
}

std::string ScriptedDialogs::InputBoxUtf8(const std::string& caption, const std::string& prompt,
                                          const std::string& def) {
    inputBoxes_.push_back({caption, prompt, Utf8ToAnsi(def), def});
    return nextInput(true).value_or(def);
}

bool ScriptedDialogs::InputPath(const std::string& caption, const std::string& prompt,
                                const FilePath& def, FilePath& path) {
    inputBoxes_.push_back({caption, prompt, ShowPath(def), ShowPathUtf8(def)});
    if (paths_.empty())
        return false;
    auto answer = paths_.front();
    paths_.pop_front();
    if (!answer)
        return false;
    path = *answer;
    return true;
}

bool ScriptedDialogs::SaveFileDialog(const TSaveDialogRequest& request, FilePath& fileName) {
    int filterIndex = 0;
    return SaveFileDialogOfType(request, fileName, filterIndex);
}

bool ScriptedDialogs::SaveFileDialogOfType(const TSaveDialogRequest& request, FilePath& fileName,
                                           int& filterIndex) {
    saveRequests_.push_back(request);
    Save answer;
    // A refused name: the dialog says why and stays open for the next answer.
    do {
        // Refusals can use up the script; ending as a cancel then keeps the loop finite.
        if (saves_.empty())
            return false;
        answer = saves_.front();
        saves_.pop_front();
        if (!answer.Path)
            return false;
        const std::string refusal = SaveDialogRefusal(request, *answer.Path);
        if (refusal.empty())
            break;
        refusals_.push_back(refusal);
    } while (true);
    fileName = *answer.Path;
    // Index 0 means the script named no type, so the request's own is reported.
    filterIndex = answer.FilterIndex > 0 ? answer.FilterIndex : request.FilterIndex;
    return true;
}
