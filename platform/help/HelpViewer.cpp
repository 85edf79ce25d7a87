#include "HelpViewer.h"

#include "CodePage.h"
#include "Dialogs.h"
#include "SysUtils.h"

#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <fstream>

namespace {

bool holdsHtml(const std::string& path) {
    std::ifstream in(NativePath(path), std::ios::binary);
    std::string head(1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    for (auto& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head.find("<html") != std::string::npos ||
           head.find("<!doctype html") != std::string::npos;
}

// A file of that name in its folder, compared without regard to case.
std::string findIgnoringCase(const std::string& path) {
    return FindFileIgnoringCase(ExtractFilePath(path), {ExtractFileName(path)});
}

class HelpWindow final : public QDialog {
public:
    HelpWindow() {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName("HelpViewer");
        resize(640, 520);
        auto* layout = new QVBoxLayout(this);
        browser_ = new QTextBrowser(this);
        browser_->setObjectName("HelpBrowser");
        browser_->setOpenExternalLinks(true);
        layout->addWidget(browser_);
    }
    void Show(const std::string& path, const std::string& topic) {
        QUrl url = QUrl::fromLocalFile(QString::fromStdString(AnsiToUtf8(path)));
        browser_->setSource(url);
        if (!topic.empty())
            browser_->scrollToAnchor(QString::fromStdString(topic));
        setWindowTitle(browser_->documentTitle().isEmpty() ? QFileInfo(url.toLocalFile()).fileName()
                                                           : browser_->documentTitle());
        show();
        raise();
        activateWindow();
    }

private:
    QTextBrowser* browser_;
};

QPointer<HelpWindow> window;

} // namespace

std::string ResolveHelpFile(const std::string& helpFile) {
    if (helpFile.empty())
        return {};
    const std::string direct = findIgnoringCase(helpFile);
    if (!direct.empty() && holdsHtml(direct))
        return direct;
    const std::string html = findIgnoringCase(ChangeFileExt(helpFile, ".html"));
    if (!html.empty())
        return html;
    return findIgnoringCase(ChangeFileExt(helpFile, ".htm"));
}

bool ShowHelpFile(const std::string& helpFile, const std::string& topic) {
    const std::string path = ResolveHelpFile(helpFile);
    if (path.empty()) {
        MessageDlg("Help file not found: " + helpFile, mtError, mbOK, 0);
        return false;
    }
    if (!window)
        window = new HelpWindow(); // deletes itself when closed
    window->Show(path, topic);
    return true;
}
