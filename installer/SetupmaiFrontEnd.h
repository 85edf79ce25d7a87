#pragma once
// TSetupForm as the installation sequence's front end: boxes for its messages and questions,
// the status line and the gauge for its progress, the hourglass while it works.
#include "InstallSequence.h"
#include "Screen.h"

#include <QElapsedTimer>

#include <optional>

class TSetupForm;

class TSetupFrontEnd final : public IInstallFrontEnd {
public:
    explicit TSetupFrontEnd(TSetupForm& form) : form_(form) {}
    ~TSetupFrontEnd() override;
    TSetupFrontEnd(const TSetupFrontEnd&) = delete;
    TSetupFrontEnd& operator=(const TSetupFrontEnd&) = delete;

    // The hourglass from now until EndBusy (or the end of this object).
    void BeginBusy();
    void EndBusy();

    std::string Text(TSetupMessage message) override;
    void Say(TMsgDlgType type, const std::string& text) override;
    bool Ask(TInstallQuestion question, const std::string& text) override;
    void TargetState(const FilePath& target, TSetupMessage state) override;
    void PassBegins() override;
    void Copying(const FilePath& targetFile, int n, int count) override;
    void CopyEnded() override;
    void WhileUnpacking() override;
    bool UnpackingCancelled() override;
    void UnpackingEnded() override;
    void GroupStopped() override;

private:
    TSetupForm& form_;
    bool busy_ = false;
    bool copying_ = false;
    QElapsedTimer sinceShown_;
};
