/*
 * Finds the HTML page that stands for a help file and shows it in one reusable window.
 * ShowHelpFile asks ResolveHelpFile for the page, reports the name from LookedForHelpFile if there
 * is none, and otherwise passes page and topic to the window. The window pointer is the only state
 * kept between calls.
 */
#include "HelpViewer.h"

#include "Dialogs.h"
#include "SafeFile.h"
#include "Utf8.h"

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <cctype>

namespace {

// Judges by content, not extension: looks for an html tag or doctype in the first 1024 bytes, in
// upper or lower case. A file that cannot be read counts as not HTML.
bool holdsHtml(const FilePath& path) {
    std::string head;
    try {
        head = ReadWholeFile(path).substr(0, 1024);
    } catch (const EFileError&) {
        return false;
    }
    for (auto& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head.find("<html") != std::string::npos ||
           head.find("<!doctype html") != std::string::npos;
}

// A file of that name in its folder, compared without regard to case.
FilePath findIgnoringCase(const FilePath& path) {
    return FindFileIgnoringCase(ExtractFilePath(path), {ExtractFileName(path).Bytes()});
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
    void Show(const FilePath& path, const std::string& topic) {
        if (IsValidUtf8(path.Bytes())) {
            browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(path.Bytes())));
        } else {
            // Qt opens files by UTF-8 names only; a page in a folder named otherwise is read
            // here and shown as it is.
            std::string html;
            try {
                html = ReadWholeFile(path);
            } catch (const EFileError&) {
            }
            browser_->setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
        }
        // Must follow the loading above, since the anchor is looked up in the document now shown.
        if (!topic.empty())
            browser_->scrollToAnchor(QString::fromStdString(topic));
        // A page without a title is named by its file.
        setWindowTitle(browser_->documentTitle().isEmpty()
                           ? QString::fromStdString(ShowPathUtf8(ExtractFileName(path)))
                           : browser_->documentTitle());
        show();
        raise();
        activateWindow();
    }

private:
    QTextBrowser* browser_;
};

// Turns null when the window is destroyed, so the next call makes a new one instead of using a
// dangling pointer.
QPointer<HelpWindow> window;

} // namespace

FilePath ResolveHelpFile(const FilePath& helpFile) {
    if (helpFile.empty())
        return {};
    const FilePath direct = findIgnoringCase(helpFile);
    // The named file is taken only if it holds HTML; a HELP049.HLP in another format falls through
    // to HELP049.html, then HELP049.htm, which are accepted by name alone.
    if (!direct.empty() && holdsHtml(direct))
        return direct;
    const FilePath html = findIgnoringCase(ChangeFileExt(helpFile, ".html"));
    if (!html.empty())
        return html;
    return findIgnoringCase(ChangeFileExt(helpFile, ".htm"));
}

FilePath LookedForHelpFile(const FilePath& helpFile) {
    std::string ext = ExtractFileExt(helpFile);
    // Lower-cased for the comparison only: GUIDE.HTM comes back with its own spelling.
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".html" || ext == ".htm" ? helpFile : ChangeFileExt(helpFile, ".html");
}

bool ShowHelpFile(const FilePath& helpFile, const std::string& topic) {
    const FilePath path = ResolveHelpFile(helpFile);
    if (path.empty()) {
        MessageDlg(PlatformText("~HELP_FILE_NOT_FOUND", "Help file not found:") + "\n" +
                       ShowPath(LookedForHelpFile(helpFile)),
                   mtError, mbOK, 0);
        return false;
    }
    if (!window)
        window = new HelpWindow(); // deletes itself when closed
    window->Show(path, topic);
    return true;
}
