#pragma once
// Test backend of the boxes: records every box and answers from a script.
// Installs itself on construction and restores the previous backend on destruction.
#include "Dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

class ScriptedDialogs final : public IDialogs {
public:
    struct Box {
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        std::string Text;
        int HelpContext;
    };
    struct Input {
        std::string Caption;
        std::string Prompt;
        std::string Default;     // CP1252 (characters it lacks as "?")
        std::string DefaultUtf8; // the same as UTF-8, with every character
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Answers for the next message boxes; without one a box is answered with OK
    // (or the first button it has).
    void AnswerNext(int modalResult) { answers_.push_back(modalResult); }
    // The next input box returns this CP1252 text; std::nullopt cancels it.
    void InputNext(std::optional<std::string> text) { inputs_.push_back({std::move(text), false}); }
    // ... or this text typed as UTF-8 (a CP1252 box gets it with "?" for what CP1252 lacks).
    void InputNextUtf8(std::optional<std::string> text) {
        inputs_.push_back({std::move(text), true});
    }
    // The next save dialog chooses this path; std::nullopt cancels it.
    void SaveNext(std::optional<FilePath> path) { saves_.push_back({std::move(path), 0}); }
    void SaveNext(const std::string& path) { saves_.push_back({FilePath(path), 0}); }
    // ... as the file type filterIndex (counted from 1) of the dialog's filter.
    void SaveNext(const std::string& path, int filterIndex) {
        saves_.push_back({FilePath(path), filterIndex});
    }
    // The next path input box returns this path; std::nullopt cancels it.
    void PathNext(std::optional<FilePath> path) { paths_.push_back(std::move(path)); }

    const std::vector<Box>& Boxes() const { return boxes_; }
    const std::vector<Input>& Inputs() const { return inputBoxes_; }
    const std::vector<TSaveDialogRequest>& SaveRequests() const { return saveRequests_; }
    // The reasons a save dialog gave for names it refused (it stayed open each time).
    const std::vector<std::string>& SaveRefusals() const { return refusals_; }
    void Clear();

    int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   int helpContext) override;
    std::string InputBox(const std::string& caption, const std::string& prompt,
                         const std::string& def) override;
    bool SaveFileDialog(const TSaveDialogRequest& request, FilePath& fileName) override;
    bool SaveFileDialogOfType(const TSaveDialogRequest& request, FilePath& fileName,
                              int& filterIndex) override;
    bool InputPath(const std::string& caption, const std::string& prompt, const FilePath& def,
                   FilePath& path) override;
    std::string InputBoxUtf8(const std::string& caption, const std::string& prompt,
                             const std::string& def) override;

private:
    IDialogs* previous_;
    std::deque<int> answers_;
    struct Typed {
        std::optional<std::string> Text;
        bool Utf8 = false;
    };
    // The next scripted answer, if any, as UTF-8 or CP1252.
    std::optional<std::string> nextInput(bool utf8);
    std::deque<Typed> inputs_;
    struct Save {
        std::optional<FilePath> Path;
        int FilterIndex = 0; // 0: the type the dialog shows first
    };
    std::deque<Save> saves_;
    std::deque<std::optional<FilePath>> paths_;
    std::vector<Box> boxes_;
    std::vector<Input> inputBoxes_;
    std::vector<TSaveDialogRequest> saveRequests_;
    std::vector<std::string> refusals_;
};
