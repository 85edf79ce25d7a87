// TLText's files: loading templates, registering their keys, and the print file.
#include "LTexts.h"

#include "FileHandle.h"

#include "AAUT1.h"
#include "LTrans.h"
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

bool writeAll(int fd, const char* data, size_t count, off_t at) {
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, data, std::min<size_t>(count, FileBlock), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

// Position of the file's last "}", 0 when it has none; -1 when it cannot be read.
off_t lastClosingBrace(int fd, off_t size) {
    char block[FileBlock];
    off_t end = size;
    while (end > 0) {
        const off_t start = std::max<off_t>(0, end - FileBlock);
        const auto count = static_cast<size_t>(end - start);
        size_t got = 0;
        while (got < count) {
            const ssize_t n =
                ::pread(fd, block + got, count - got, start + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return -1;
            got += static_cast<size_t>(n);
        }
        for (size_t i = count; i-- > 0;)
            if (block[i] == '}')
                return start + static_cast<off_t>(i);
        end = start;
    }
    return 0;
}

} // namespace

bool TLText::LoadTextfile(const std::string& name) {
    const std::string file = TrimmedCopy(PathToAnsi(ExtractFileName(PathFromAnsi(name))));
    currentTextfile_ = file;
    if (file.empty())
        return false;
    const FilePath path = TextfilePath(file);
    if (!RelockBuffer())
        return false;
    // The converter's component opens its templates for writing too, as it always did.
    TFileHandle in(
        ::open(path.c_str(), (IsInstaller() ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK));
    if (in.Get() < 0 || FileStateOf(path) != TFileState::Regular) {
        showError(0, " ", ShowPath(path));
        return false;
    }
    textLength_ = 0;
    endWalk();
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
    in.Close();
    // The document keeps the bytes read; the rest of the block is not part of it.
    if (textLength_ >= stop)
        showError(5, ":", ShowPath(path));
    if (readFailed)
        showError(0, " ", ShowPath(path));
    if (!collectingKeys_)
        replaceKeyMarkers();
    return true;
}

void TLText::replaceKeyMarkers() {
    CloseHint hint;
    int position = 0;
    int start = 0;
    int end = 0;
    while (position < textLength_ && locateMarker(position, true, start, end, hint)) {
        const std::string key(block_.get() + start + 1, static_cast<size_t>(end - start - 1));
        const std::string value = Translator ? Translator->LookupValue(key) : "Not found!";
        // A refusal (entry 5) is shown once; the markers behind it stay.
        if (!ReplaceText(value, start, end))
            return;
        hint = {};
        // Behind the value: a value holding its own marker is not replaced again.
        position = start + static_cast<int>(value.size());
    }
}

void TLText::registerKeyMarkers() {
    CloseHint hint;
    int position = 0;
    int start = 0;
    int end = 0;
    while (position < textLength_ && locateMarker(position, true, start, end, hint)) {
        if (Translator)
            Translator->Translate(
                std::string(block_.get() + start + 1, static_cast<size_t>(end - start - 1)), false);
        position = start + 1;
    }
}

void TLText::ChangeLanguage() {
    for (int i = 0; i < errorMessages_.Count(); ++i)
        if (Translator)
            errorMessages_.Put(i, Translator->Translate(errorMessages_[i], false));
    collectingKeys_ = true;
    // The installer's component waits for a directory when the first file is not at hand.
    if (IsInstaller() && TrimmedCopy(directory_.Bytes()).empty() && rtfList_.Count() > 0 &&
        !FileExists(PathFromAnsi(rtfList_[0])))
        return;
    // A copy: window messages processed while loading may change the list.
    const std::vector<std::string> files = rtfList_.Lines();
    for (const auto& file : files)
        if (LoadTextfile(file))
            registerKeyMarkers();
    collectingKeys_ = false;
}

bool TLText::AddRtf() {
    const bool installer = IsInstaller();
    // The converter's component reports every failure with entry 1 alone.
    const auto openFailed = [&] {
        if (installer)
            showError(6, ":", ShowPath(printFilename_));
        else
            showError(1);
        return false;
    };
    const auto writeFailed = [&] {
        showError(1);
        return false;
    };

    bool append = false;
    off_t writeAt = 0;
    int fd = -1;
    if (FileStateOf(printFilename_) == TFileState::NotRegular)
        return openFailed(); // a pipe or a device would block or swallow the documents
    if (FileExists(printFilename_)) {
        fd = ::open(printFilename_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return openFailed();
    } else {
        fd = ::open(printFilename_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                    0666);
        if (fd < 0)
            return openFailed();
    }
    TFileHandle out(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return writeFailed();
    // An empty print file holds no document yet: it takes the whole document, as a new one.
    if (st.st_size > 0) {
        append = true;
        writeAt = lastClosingBrace(fd, st.st_size);
        if (writeAt < 0)
            return writeFailed();
    }

    std::string_view data = Text();
    if (append) {
        const size_t first = data.find('{');
        const size_t second = first == std::string_view::npos ? first : data.find('{', first + 1);
        if (second != std::string_view::npos)
            data.remove_prefix(second);
    }
    if (data.empty())
        return out.Close() || writeFailed();
    // Cut behind the data, so that no bytes of the old file stay behind the final "}".
    if (!writeAll(fd, data.data(), data.size(), writeAt) ||
        ::ftruncate(fd, writeAt + static_cast<off_t>(data.size())) != 0 || !out.Close())
        return writeFailed();
    return true;
}

void TLText::EraseTextfile() {
    ::unlink(printFilename_.c_str());
}
