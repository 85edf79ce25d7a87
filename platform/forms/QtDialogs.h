#pragma once
// The Qt backend of the boxes: QMessageBox, QInputDialog and QFileDialog over the active
// window. A program installs it at start with SetDialogs.
#include "Dialogs.h"

class QtDialogs final : public IDialogs {
public:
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
};
