/*
 * Manages the document block of TLText: allocating and resizing it, searching it for markers, and
 * replacing or inserting bytes in place. The public searches and edits first call settle, so that
 * collected replacements are in the block before positions are used; the private searches read the
 * block as it stands. Each edit asks fits before moving a byte and calls changed afterwards, which
 * ends any variable walk. Problems are reported in message boxes, with the outcome returned as
 * false or as position -1.
 */
#include "LTexts.h"

#include "AAUT1.h"
#include "Dialogs.h"
#include "LTrans.h"
#include "Variant.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Indexed by TLTextError, so the order must match that enum.
const char* const ErrorKeys[] = {"~ERROR_LTEXT_READ_RICH_TEXT_FILE",
                                 "~ERROR_LTEXT_WRITE_RICH_TEXT_FILE",
                                 "~ERROR_LTEXT_REPLACE_TEXT",
                                 "~ERROR_LTEXT_GETDUMMY",
                                 "~ERROR_LTEXT_GETVAR",
                                 "~ERROR_LTEXT_BUFFER_TOO_SMALL",
                                 "~ERROR_LTEXT_RTF_FILE_IN_USE"};
const char* const NoticeKeys[] = {"~ERROR_LTEXT_NOT_RTF", "~ERROR_LTEXT_BROKEN_TEMPLATE",
                                  "~ERROR_LTEXT_NO_OFFICE", "~ERROR_LTEXT_PDF"};
// The converter's list stops before leFileInUse, the seventh entry; showError copes with the gap.
constexpr int ConverterEntries = 6;
constexpr int InstallerEntries = 7;

constexpr int MinBufferSize = 5000;

void* callocBlock(std::size_t size) {
    return std::calloc(size, 1);
}
// Shared by all components; a new allocator takes effect at a component's next allocation.
TLText::BlockAllocator blockAllocator = callocBlock;

} // namespace

void TLText::FreeBlock::operator()(char* block) const {
    // Blocks are released with free, so an allocator set from outside must return memory that free
    // accepts.
    std::free(block);
}

void TLText::SetBlockAllocator(BlockAllocator allocator) {
    blockAllocator = allocator ? allocator : callocBlock;
}

TLText::TLText(QObject* owner) : QObject(owner) {
    // Without memory the component still comes into being, with a null block and a capacity of 0.
    allocateBlock();
    LockBuffer();
    const int entries = Variant().TextDetailedErrors ? InstallerEntries : ConverterEntries;
    // The keys themselves serve as texts until ChangeLanguage translates them.
    for (int i = 0; i < entries; ++i)
        errorMessages_.Add(ErrorKeys[i]);
    for (const char* key : NoticeKeys)
        notices_.Add(key);
}

TLText::~TLText() = default;

void TLText::allocateBlock() {
    // Frees the old block first, so that the two never need memory at the same time.
    block_.reset();
    block_.reset(static_cast<char*>(blockAllocator(static_cast<std::size_t>(bufferSize_))));
    if (!block_)
        MessageDlg("LText-Buffer couldn\xB4t be allocated!", mtError, mbOK);
}

bool TLText::LockBuffer() {
    if (block_)
        return true;
    MessageDlg("Buffer couldn\xB4t be locked!", mtError, mbOK);
    return false;
}

void TLText::processMessages() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

bool TLText::RelockBuffer() {
    UnlockBuffer();
    // Handlers run here may change the document, so positions and pointers taken before the call
    // may no longer hold.
    processMessages();
    return LockBuffer();
}

void TLText::SetBufferSize(int value) {
    // A value of 100 becomes 5000.
    bufferSize_ = std::max(value, MinBufferSize);
    // The old document goes with the old block; a component that had no block gets one now.
    UnlockBuffer();
    allocateBlock();
    LockBuffer();
    // The new block holds nothing of the old document, so its length, its cut mark and the
    // collected edits must go before the template is loaded again.
    textLength_ = 0;
    cut_ = false;
    dropPending();
    changed();
    if (!currentTextfile_.empty())
        LoadTextfile(currentTextfile_);
}

void TLText::SetDirectory(const FilePath& value) {
    directory_ = FilePath(TrimmedCopy(value.Bytes()));
    if (!directory_.empty() && directory_.Bytes().back() != '/')
        directory_ += "/";
}

void TLText::showError(TLTextError entry, const char* separator, const std::string& detail) const {
    // An entry beyond the list, such as leFileInUse in the converter, is shown by its key.
    std::string text =
        entry < errorMessages_.Count() ? errorMessages_[entry] : std::string(ErrorKeys[entry]);
    text += separator;
    text += detail;
    MessageDlg(text, mtError, mbOK);
}

void TLText::showNotice(TLTextNotice entry, const char* separator,
                        const std::string& detail) const {
    MessageDlg(notices_[entry] + separator + detail, mtError, mbOK);
}

bool TLText::fits(std::int64_t length) {
    // Lengths come in as 64-bit sums, so that adding a long text cannot overflow before the
    // comparison. Without a block every length above 0 is refused, and the message leaves out the
    // size, as a larger BufferSize is not the answer.
    if (length <= capacity())
        return true;
    showError(leBufferTooSmall, ":",
              ShowPath(TextfilePath(currentTextfile_)) +
                  (block_ ? neededSize(length) : std::string()));
    return false;
}

std::string TLText::neededSize(std::int64_t bytes) {
    return " (BufferSize " + std::to_string(bytes) + ")";
}

int TLText::FindChar(char character, int from) {
    settle();
    return findChar(character, from);
}

int TLText::findChar(char character, int from) const {
    from = std::max(from, 0);
    // Covers an empty document as well, so memchr gets at least one byte to search.
    if (from >= textLength_)
        return -1;
    const char* found = static_cast<const char*>(
        std::memchr(block_.get() + from, character, static_cast<size_t>(textLength_ - from)));
    return found ? static_cast<int>(found - block_.get()) : -1;
}

int TLText::findClose(int from, CloseHint& hint) const {
    // The hint holds the first ">" at or after hint.From; it answers every later start up to it.
    if (hint.From < 0 || from < hint.From || (hint.At >= 0 && from > hint.At)) {
        hint.From = from;
        hint.At = findChar('>', from);
    }
    return hint.At;
}

bool TLText::locateMarker(int from, bool keyOnly, int& start, int& end, CloseHint& hint,
                          bool quiet) {
    start = findChar('<', from);
    if (keyOnly) {
        // Passes over each "<" without "~" behind it; the length test keeps a "<" in the last byte
        // from reading past the document.
        while (start >= 0 && !(start + 1 < textLength_ && block_.get()[start + 1] == '~'))
            start = findChar('<', start + 1);
    }
    if (start < 0)
        return false;
    end = findClose(start + 1, hint);
    if (end < 0) {
        if (!quiet)
            showError(keyOnly ? leKeyMarker : leVariable);
        start = -1;
        return false;
    }
    return true;
}

void TLText::FindKeyMarker(int& position, std::string& key) {
    settle();
    key.clear();
    if (position < 0 || position > textLength_ - 1) {
        showError(leKeyMarker);
        position = -1;
        return;
    }
    CloseHint hint;
    int start = 0;
    int end = 0;
    if (!locateMarker(position, true, start, end, hint)) {
        position = -1;
        return;
    }
    // The key keeps its "~". For "<~KEY>" at 10 to 15 it is "~KEY", and position becomes 11, from
    // where the next call finds the following marker.
    key.assign(block_.get() + start + 1, static_cast<size_t>(end - start - 1));
    position = start + 1;
}

void TLText::FindMarker(int& position, std::string& name) {
    settle();
    name.clear();
    if (position < 0 || position > textLength_ - 1) {
        showError(leVariable);
        position = -1;
        return;
    }
    CloseHint hint;
    int start = 0;
    int end = 0;
    if (!locateMarker(position, false, start, end, hint)) {
        position = -1;
        return;
    }
    name.assign(block_.get() + start + 1, static_cast<size_t>(end - start - 1));
    // Stays on the "<", so a caller looking for the next marker has to move on first or gets this
    // one again.
    position = start;
}

bool TLText::ReplaceText(const std::string& text, int from, int to) {
    // Comes before the range is limited, because putting in the collected replacements changes
    // textLength_.
    settle();
    from = std::max(from, 0);
    to = std::min(to, textLength_ - 1);
    // Also refuses any range in an empty document, where to is at most -1.
    if (from > to) {
        showError(leReplaceText, ":", text);
        return false;
    }
    const auto oldLength = static_cast<std::int64_t>(to) - from + 1;
    const auto newLength = static_cast<std::int64_t>(text.size());
    if (!fits(textLength_ - oldLength + newLength))
        return false;
    char* doc = block_.get();
    // The tail moves first, or a longer text would overwrite its start; memmove, because the two
    // places can overlap. Replacing bytes 2 to 4 of 7 by six bytes moves the last two from 5 to 8
    // and gives length 10.
    std::memmove(doc + from + newLength, doc + to + 1, static_cast<size_t>(textLength_ - to - 1));
    std::memcpy(doc + from, text.data(), text.size());
    textLength_ = static_cast<int>(textLength_ - oldLength + newLength);
    changed();
    return true;
}

bool TLText::InsertText(const std::string& text, int position) {
    settle();
    // A negative position inserts at the start.
    position = std::clamp(position, 0, textLength_);
    if (!fits(textLength_ + static_cast<std::int64_t>(text.size())))
        return false;
    // Returns before changed, since an empty text alters nothing.
    if (text.empty())
        return true;
    char* doc = block_.get();
    // Opens a gap of the text's size; when appending, no bytes are left to move.
    std::memmove(doc + position + text.size(), doc + position,
                 static_cast<size_t>(textLength_ - position));
    std::memcpy(doc + position, text.data(), text.size());
    textLength_ += static_cast<int>(text.size());
    changed();
    return true;
}
