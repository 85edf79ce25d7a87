// TLText::PrintFileToPdf: the print file as a PDF, made by LibreOffice without a window.
#include "LTexts.h"

#include "SafeFile.h"

#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// How long LibreOffice may take for one print file (it may have to start first).
constexpr int ConversionMilliseconds = 300000;

// A folder of its own for the conversion, removed with the object.
class WorkFolder {
public:
    // mkdtemp replaces the X's in pattern's own buffer and creates the folder, so pattern then
    // holds the real name. On failure path_ stays empty, which PrintFileToPdf tests before it goes
    // on.
    WorkFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ltexts-pdf-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~WorkFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace

// Searches every PATH folder for soffice before trying libreoffice, so soffice in the last folder
// wins over libreoffice in the first. The result is empty when neither is found executable.
std::string TLText::OfficeProgram() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (const char* program : {"soffice", "libreoffice"}) {
        size_t start = 0;
        // With <= an empty last entry still counts: for "/a:" the second pass starts at 3, the
        // size, and tries "./soffice".
        while (start <= folders.size()) {
            const size_t end = std::min(folders.find(':', start), folders.size());
            const std::string folder = folders.substr(start, end - start);
            const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
    }
    return {};
}

bool TLText::PrintFileToPdf(const FilePath& pdf) {
    const std::string office = OfficeProgram();
    if (office.empty()) {
        showNotice(lnNoOffice);
        return false;
    }
    const auto failed = [&] {
        showNotice(lnPdfFailed, ": ", ShowPath(pdf));
        return false;
    };
    WorkFolder work;
    if (work.Path().empty())
        return failed();
    try {
        // The target is checked (and its temporary file made) before LibreOffice runs.
        TReplacement replacement(pdf);
        // A copy under a plain name: LibreOffice names its output after its input.
        const std::string input = work.Path() + "/print.rtf";
        {
            TReplacement copy{FilePath(input)};
            copy.SetSync(false);
            copy.Write(ReadWholeFile(printFilename_));
            copy.Commit();
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // A profile inside the work folder keeps this run apart from a LibreOffice the user
        // already has open, and it is removed with the folder.
        process.start(QString::fromStdString(office),
                      {QStringLiteral("-env:UserInstallation=file://") +
                           QString::fromStdString(work.Path()) + QStringLiteral("/profile"),
                       QStringLiteral("--headless"), QStringLiteral("--norestore"),
                       QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                       QStringLiteral("--outdir"), QString::fromStdString(work.Path()),
                       QString::fromStdString(input)});
        // The wait also returns false when the program could not start. After a timeout the
        // process is killed and waited for before WorkFolder's destructor deletes the files it was
        // using.
        if (!process.waitForFinished(ConversionMilliseconds)) {
            process.kill();
            process.waitForFinished();
            return failed();
        }
        const FilePath made(work.Path() + "/print.pdf");
        if (process.exitStatus() != QProcess::NormalExit ||
            FileStateOf(made) != TFileState::Regular)
            return failed();
        const std::string bytes = ReadWholeFile(made);
        // rfind from position 0 tests only the start of the bytes. The target is written after
        // this check, so output without this mark never replaces it.
        if (bytes.rfind("%PDF", 0) != 0)
            return failed();
        replacement.Write(bytes);
        replacement.Commit();
    } catch (const EFileError&) {
        return failed();
    }
    return true;
}
