/*
 * Converts documents with soffice and reads the resulting PDFs as text, page count or image.
 * Conversions are cached under a hash of their input, so soffice starts just for inputs without a
 * cached result, all in one run. The PDF readers cache nothing and work in a temporary folder of
 * their own. Failures of the tools show in the results: an empty path or text, -1 pages or a null
 * image.
 */
#include "OfficeConverter.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the program (looked up in PATH) with its output sent to a file; true on exit code 0.
bool run(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
    // The fields go by position: standard output, standard error, folder, SearchPath. Reordering
    // TChildOptions would break this call without a compile error where the types agree.
    return RunChild(argv, {output, "/dev/null", {}, true}) == 0;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The test includes the end so that an empty last entry is tried too; an empty entry gives a
    // bare name, looked up in the current folder. For "/a:/b" start goes 0, 3, 6 and the loop
    // stops.
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

const std::string& cacheFolder() {
    // Static, so the temporary folder lasts as long as the process and later calls find earlier
    // results. With the variable set, the cache can outlast the process.
    static const std::unique_ptr<TempDir> own =
        std::getenv("LTEXTS_OFFICE_CACHE") ? nullptr : std::make_unique<TempDir>();
    static const std::string folder = [] {
        const std::string f = own ? own->Path() : std::getenv("LTEXTS_OFFICE_CACHE");
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

std::string hashOf(const std::string& bytes) {
    return QCryptographicHash::hash(
               QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
               QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

} // namespace

bool OfficeAvailable() {
    static const bool available = onPath("soffice") && onPath("pdftotext") && onPath("pdftoppm");
    return available;
}

std::vector<std::string> OfficeConvert(const std::vector<std::string>& files,
                                       const std::string& format, const std::string& inputFilter) {
    // Results keep the positions of the inputs; an entry stays empty when its file could not be
    // converted.
    std::vector<std::string> results(files.size());
    std::vector<std::string> keys(files.size());
    std::vector<size_t> missing;
    for (size_t i = 0; i < files.size(); ++i) {
        // The key covers content, format and filter but not the file name, so a renamed copy hits
        // the cache and an edited file misses it.
        keys[i] = hashOf(format + "\n" + inputFilter + "\n" + ReadFileBytes(files[i]));
        const std::string cached = cacheFolder() + "/" + keys[i] + "." + format;
        if (fs::exists(cached))
            results[i] = cached;
        else
            missing.push_back(i);
    }
    if (missing.empty() || !OfficeAvailable())
        return results;

    TempDir work;
    fs::create_directory(work.File("in"));
    // A profile of its own keeps this run apart from the user's settings and from an soffice
    // already running.
    std::vector<std::string> argv = {"soffice",
                                     "-env:UserInstallation=file://" + work.File("profile"),
                                     "--headless", "--norestore"};
    if (!inputFilter.empty())
        argv.push_back("--infilter=" + inputFilter);
    argv.insert(argv.end(), {"--convert-to", format, "--outdir", work.File("out")});
    for (const size_t i : missing) {
        // Named by the hash, so that inputs of the same name do not meet in the output folder.
        const std::string input =
            work.File("in/" + keys[i] + fs::path(files[i]).extension().string());
        fs::copy_file(files[i], input);
        argv.push_back(input);
    }
    // The exit code is not used: what counts is whether each output file exists, so one failed
    // input does not discard the others.
    run(argv);
    for (const size_t i : missing) {
        const std::string converted = work.File("out/" + keys[i] + "." + format);
        if (!fs::exists(converted))
            continue;
        // Into the cache by a rename within its folder, so that no reader sees half a file.
        const std::string cached = cacheFolder() + "/" + keys[i] + "." + format;
        // The process id keeps processes that convert the same input from writing to one partial
        // file.
        const std::string partial = cached + "." + std::to_string(::getpid());
        fs::copy_file(converted, partial, fs::copy_options::overwrite_existing);
        fs::rename(partial, cached);
        results[i] = cached;
    }
    return results;
}

std::string PdfText(const std::string& pdf) {
    TempDir work;
    const std::string out = work.File("text.txt");
    // In layout mode a tab's gap stays within its line instead of starting a column.
    if (!run({"pdftotext", "-layout", "-enc", "UTF-8", pdf, out}))
        return {};
    std::string text;
    bool blank = false;
    // Runs of blanks become one space, and blanks at line ends, empty lines and page breaks go: "a
    // \t b \n\n c" becomes "a b\nc". Comparisons then don't depend on the layout's column widths.
    for (const char c : ReadFileBytes(out)) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (c == '\f')
            continue;
        if (blank && c != '\n' && !text.empty() && text.back() != '\n')
            text += ' ';
        blank = false;
        if (c == '\n' && (text.empty() || text.back() == '\n'))
            continue;
        text += c;
    }
    return text;
}

int PdfPageCount(const std::string& pdf) {
    TempDir work;
    const std::string out = work.File("text.txt");
    if (!run({"pdftotext", "-enc", "UTF-8", pdf, out}))
        return -1;
    const std::string text = ReadFileBytes(out);
    // pdftotext ends each page with a form feed, so their number is the page count.
    return static_cast<int>(std::count(text.begin(), text.end(), '\f'));
}

QImage PdfPage(const std::string& pdf, int dpi) {
    TempDir work;
    const std::string prefix = work.File("page");
    // With -singlefile the output is named prefix.png without a page number, which is the name
    // read below.
    if (!run({"pdftoppm", "-r", std::to_string(dpi), "-f", "1", "-l", "1", "-singlefile", "-png",
              pdf, prefix}))
        return {};
    return QImage(QString::fromStdString(prefix + ".png"));
}
