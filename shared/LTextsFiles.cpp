// TLText's files: loading templates, registering their keys, and the print file.
#include "LTexts.h"

#include "FileHandle.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "LTrans.h"
#include "RtfPrintFile.h"
#include "SafeFile.h"
#include "SysUtils.h"
#include "Variant.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FileBlock = 16384;

// Reads up to count bytes at the current position; -1 on a read error.
ssize_t readSome(int fd, char* out, size_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, out, count);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool writeAll(int fd, std::string_view data, off_t at) {
    while (!data.empty()) {
        const ssize_t n = ::pwrite(fd, data.data(), std::min<size_t>(data.size(), FileBlock), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
        at += n;
    }
    return true;
}

bool readAll(int fd, char* out, size_t count, off_t at) {
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, out + got, count - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Line ends and padding that may follow an RTF file's final "}".
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

// The print file's final "}" and the blanks behind it, which the next document overwrites.
struct FinalBrace {
    off_t At = -1; // -1: the file does not end with "}"
    std::string Tail;
};

// False when the file cannot be read.
bool findFinalBrace(int fd, off_t size, FinalBrace& brace) {
    char block[FileBlock];
    off_t end = size;
    while (end > 0) {
        const off_t start = std::max<off_t>(0, end - FileBlock);
        const auto count = static_cast<size_t>(end - start);
        if (!readAll(fd, block, count, start))
            return false;
        for (size_t i = count; i-- > 0;) {
            if (isBlank(block[i]))
                continue;
            if (block[i] != '}')
                return true;
            brace.At = start + static_cast<off_t>(i);
            brace.Tail.resize(static_cast<size_t>(size - brace.At));
            return readAll(fd, brace.Tail.data(), brace.Tail.size(), brace.At);
        }
        end = start;
    }
    return true;
}

// The code page of the print file's header (its first few kilobytes); 1252 when unreadable.
int printFileCodePage(int fd, off_t size) {
    std::string head(static_cast<size_t>(std::min<off_t>(size, 4096)), '\0');
    return readAll(fd, head.data(), head.size(), 0) ? RtfDocumentCodePage(head) : 1252;
}

bool startsAsRtf(int fd) {
    char head[5];
    return readAll(fd, head, sizeof head, 0) && std::string_view(head, sizeof head) == "{\\rtf";
}

} // namespace

bool TLText::LoadTextfile(const std::string& name) {
    const std::string file = TrimmedCopy(PathToAnsi(ExtractFileName(PathFromAnsi(name))));
    currentTextfile_ = file;
    loadFailed_ = true;
    if (file.empty())
        return false;
    const FilePath path = TextfilePath(file);
    if (!RelockBuffer())
        return false;
    // Where templates are opened for writing too, a read-only template does not load.
    TFileHandle in(::open(path.c_str(), (Variant().TextTemplatesReadOnly ? O_RDONLY : O_RDWR) |
                                            O_CLOEXEC | O_NONBLOCK));
    // A pipe or a folder is no template: O_NONBLOCK kept the open from waiting for a writer.
    struct stat st {};
    if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        showError(leReadFile, " ", ShowPath(path));
        return false;
    }
    // Anything else would go into the print file as garbage behind the letters.
    if (!startsAsRtf(in.Get())) {
        showNotice(lnNotRtf, ": ", ShowPath(path));
        return false;
    }
    textLength_ = 0;
    cut_ = false;
    loadFailed_ = false;
    dropPending();
    changed();
    // Loading stops this far below the capacity, leaving room for what the markers' values
    // add; small buffers keep half of themselves free.
    const int stop = bufferSize_ - std::min(FileBlock, bufferSize_ / 2);
    bool readFailed = false;
    while (textLength_ < stop) {
        const int block = std::min(FileBlock, bufferSize_ - 1 - textLength_);
        const ssize_t n =
            readSome(in.Get(), block_.get() + textLength_, static_cast<size_t>(block));
        if (n < 0)
            readFailed = true;
        if (n <= 0)
            break;
        textLength_ += static_cast<int>(n);
    }
    // The document keeps the bytes read; the rest of the block is not part of it. It is cut
    // when the file holds more, and then it never goes into a print file.
    if (textLength_ >= stop) {
        // The size that takes the whole file with the room loading leaves.
        showError(leBufferTooSmall, ":",
                  ShowPath(path) +
                      neededSize(static_cast<std::int64_t>(st.st_size) + FileBlock + 1));
        char more = 0;
        cut_ = readSome(in.Get(), &more, 1) != 0;
    }
    in.Close();
    if (readFailed) {
        showError(leReadFile, " ", ShowPath(path));
        cut_ = true;
    }
    if (!collectingKeys_)
        replaceKeyMarkers();
    return true;
}

void TLText::replaceKeyMarkers() {
    std::vector<Edit> edits;
    std::string pool;
    std::int64_t length = textLength_;
    const TRtfCodePage* page = codePage();
    for (const auto& m : markers(true)) {
        const std::string value = Translator ? Translator->LookupValue(m.Name) : "Not found!";
        const size_t editCount = edits.size();
        const size_t poolSize = pool.size();
        const std::int64_t grown = markerEdits(m, AnsiToUtf8(value), 0, edits, pool, page);
        // A refusal (leBufferTooSmall) is shown once; the markers behind it stay. Values are
        // not searched again, so a value holding its own marker stays as it is.
        if (!fits(length + grown)) {
            edits.resize(editCount);
            pool.resize(poolSize);
            break;
        }
        length += grown;
    }
    if (edits.empty())
        return;
    applyEdits(edits, pool);
    changed();
}

void TLText::registerKeyMarkers() {
    for (const auto& m : markers(true))
        if (Translator)
            Translator->Translate(m.Name, false);
}

void TLText::ChangeLanguage() {
    for (int i = 0; i < errorMessages_.Count(); ++i)
        if (Translator)
            errorMessages_.Put(i, Translator->Translate(errorMessages_[i], false));
    for (int i = 0; i < notices_.Count(); ++i)
        if (Translator)
            notices_.Put(i, Translator->Translate(notices_[i], false));
    collectingKeys_ = true;
    // Without a directory and without the first template at hand, loading waits for a directory.
    if (Variant().TextWaitsForDirectory && TrimmedCopy(directory_.Bytes()).empty() &&
        rtfList_.Count() > 0 && !FileExists(PathFromAnsi(rtfList_[0])))
        return;
    // A copy: window messages processed while loading may change the list.
    const std::vector<std::string> files = rtfList_.Lines();
    for (const auto& file : files)
        if (LoadTextfile(file))
            registerKeyMarkers();
    collectingKeys_ = false;
}

bool TLText::AddRtf() {
    const bool detailed = Variant().TextDetailedErrors;
    // Without detailed errors every failure shows leWriteFile alone.
    const auto openFailed = [&] {
        if (detailed)
            showError(leFileInUse, ":", ShowPath(printFilename_));
        else
            showError(leWriteFile);
        return false;
    };
    const auto writeFailed = [&] {
        showError(leWriteFile);
        return false;
    };

    // Without its final "}" the document would leave the print file without one, and the next
    // document would be written over some earlier "}".
    // Nor does an empty document, or the one left from before a template failed to load.
    // Text behind the group that ends the document is not read by any reader, so it goes.
    std::string_view doc = Text();
    const size_t end = RtfDocumentEnd(doc);
    if (cut_ || loadFailed_ || doc.empty())
        return writeFailed();
    // The template's fault, not the print file's: named as such.
    if (end == std::string_view::npos) {
        showNotice(lnBrokenTemplate, ": ",
                   currentTextfile_.empty() ? std::string()
                                            : ShowPath(TextfilePath(currentTextfile_)));
        return false;
    }
    if (!std::all_of(doc.begin() + static_cast<std::ptrdiff_t>(end), doc.end(), isBlank))
        doc = doc.substr(0, end);

    const bool created = !FileExists(printFilename_);
    int fd = -1;
    if (FileStateOf(printFilename_) == TFileState::NotRegular)
        return openFailed(); // a pipe or a device would block or swallow the documents
    if (!created) {
        fd = ::open(printFilename_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return openFailed();
    } else {
        fd = ::open(printFilename_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return openFailed();
    }
    TFileHandle out(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return writeFailed();
    // An empty print file holds no document yet: it takes the whole document, as a new one.
    // Any other file must be a print file, or it is left alone.
    const off_t oldSize = st.st_size;
    FinalBrace brace;
    if (oldSize > 0 && (!startsAsRtf(fd) || !findFinalBrace(fd, oldSize, brace) || brace.At < 0))
        return writeFailed();

    std::string_view body = doc;
    const off_t writeAt = oldSize > 0 ? brace.At : 0;
    if (oldSize > 0) {
        const size_t first = body.find('{');
        const size_t second = first == std::string_view::npos ? first : body.find('{', first + 1);
        if (second != std::string_view::npos)
            body.remove_prefix(second);
    }
    // A document after the first keeps its words in the print file's code page, and with
    // NewPagePerDocument begins a section on a page of its own.
    std::string appended;
    std::string_view data = body;
    if (oldSize > 0) {
        appended = RtfAppendedBody(body, RtfDocumentCodePage(doc), printFileCodePage(fd, oldSize),
                                   newPagePerDocument_);
        data = appended;
    }
    // Cut behind the data, so that no bytes of the old file stay behind the final "}". Print
    // files grow, so a failure is undone in place (old length, old final bytes) rather than by
    // writing the whole file anew.
    if (!writeAll(fd, data, writeAt) ||
        ::ftruncate(fd, writeAt + static_cast<off_t>(data.size())) != 0) {
        if (created) {
            out.Close();
            ::unlink(printFilename_.c_str());
        } else if (::ftruncate(fd, oldSize) == 0) {
            writeAll(fd, brace.Tail, writeAt);
        }
        return writeFailed();
    }
    return out.Close() || writeFailed();
}

void TLText::EraseTextfile() {
    ::unlink(printFilename_.c_str());
}
