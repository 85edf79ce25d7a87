#pragma once
// TLText: printable RTF documents from RTF templates whose wording follows the current language.
// A template may hold markers "<NAME>": key markers "<~KEY>" take the key's value in the
// current language when the template is loaded; the host fills the other markers (variables)
// with PutString, PutPicture ("<_NAME>") or the variable walk. AddRtf collects documents in one
// print file. The document lives in one block of BufferSize bytes and never grows past it.
#include "StringList.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QImage;

class TLText : public QObject {
    Q_OBJECT

public:
    // The component belongs to its owner and is destroyed with it.
    explicit TLText(QObject* owner);
    ~TLText() override;

    int BufferSize() const { return bufferSize_; }
    // Never below 5000; the document is lost and CurrentTextfile loaded again.
    void SetBufferSize(int value);
    const TStringList& RtfList() const { return rtfList_; }
    void SetRtfList(const TStringList& list) { rtfList_.Assign(list); }
    const FilePath& Directory() const { return directory_; }
    // Trimmed; a "/" is added to a non-empty directory that lacks it.
    void SetDirectory(const FilePath& value);
    const FilePath& PrintFilename() const { return printFilename_; }
    void SetPrintFilename(const FilePath& value) { printFilename_ = value; }

    // Translates the messages and records the key markers of every RtfList file as used keys.
    // The form translation finds the component by class name and calls this through Qt's
    // meta-object system.
    Q_INVOKABLE void ChangeLanguage();
    // Appends the document to the print file; false when that failed.
    bool AddRtf();
    // Replaces every marker of that name (any case) by the value.
    void PutString(const std::string& name, const std::string& value);
    // Replaces every marker "<_name>" by an RTF picture group holding the bitmap as a Windows
    // metafile; nothing happens for a null bitmap pointer.
    void PutPicture(const std::string& name, const QImage* bitmap, int widthGoal, int heightGoal);
    // The picture group that PutPicture puts in place of a marker; none when the bitmap cannot
    // be converted. Window messages are processed while the metafile's digits are written.
    static std::optional<std::string> PictureGroup(const QImage& bitmap, int widthGoal,
                                                   int heightGoal);
    // Deletes the print file; the outcome is not reported.
    void EraseTextfile();
    // Replaces bytes from..to (both included) by text; false when refused.
    bool ReplaceText(const std::string& text, int from, int to);
    // Inserts text before position (appends beyond the end); false when refused.
    bool InsertText(const std::string& text, int position);
    // The variable walk (installer only; the converter's component does nothing here).
    // Names are upper-cased; an empty name ends the walk.
    std::string GetFirstVariable();
    std::string GetNextVariable();
    void ReplaceVariable(const std::string& value);

    // Loads a template from Directory; true when its bytes (all, or as many as fit) are now the
    // document. A file that cannot be opened leaves the previous document.
    bool LoadTextfile(const std::string& name);
    FilePath TextfilePath(const std::string& name) const { return directory_ + PathFromAnsi(name); }
    // First position >= from holding the character, or -1.
    int FindChar(char character, int from) const;
    // On success position is one past the marker's "<" (on the "~") and key its name;
    // otherwise position is -1 and key empty.
    void FindKeyMarker(int& position, std::string& key);
    // On success position is on the marker's "<" and name its name.
    void FindMarker(int& position, std::string& name);
    // The block needs no locking here; these report a missing block.
    bool LockBuffer();
    void UnlockBuffer() {}
    // Lets pending window messages be processed, then locks again.
    bool RelockBuffer();

    const TStringList& ErrorMessages() const { return errorMessages_; }
    bool CollectingKeys() const { return collectingKeys_; }
    const std::string& CurrentTextfile() const { return currentTextfile_; }
    int TextLength() const { return textLength_; }
    // Position of the current variable marker; -1 outside a walk.
    int VariablePos() const { return variablePos_; }
    // The document: bytes 0 .. TextLength - 1.
    std::string_view Text() const { return {block_.get(), static_cast<size_t>(textLength_)}; }
    bool HasBuffer() const { return block_ != nullptr; }

    // Source of zero-filled document blocks (calloc); returns null when it fails. Tests use
    // this to see the component without a buffer.
    using BlockAllocator = void* (*)(std::size_t size);
    static void SetBlockAllocator(BlockAllocator allocator);

private:
    struct FreeBlock {
        void operator()(char* block) const;
    };
    // Where the next ">" lies, so that a walk over many "<" stays linear; valid while the
    // document is unchanged.
    struct CloseHint {
        int From = -1;
        int At = -1;
    };

    static void processMessages();
    void allocateBlock();
    int capacity() const { return block_ ? bufferSize_ : 0; }
    // Shows entry 5 unless a document of that length fits.
    bool fits(std::int64_t length);
    // The entry's text, then separator and detail (" " or ":" and a path or text).
    void showError(int entry, const char* separator = "", const std::string& detail = {}) const;
    int findClose(int from, CloseHint& hint) const;
    // The next marker at or after from ("<~" only when keyOnly): its "<" and ">" positions.
    // A "<" without ">" shows entry 3 (key markers) or 4 and ends the search like no marker.
    bool locateMarker(int from, bool keyOnly, int& start, int& end, CloseHint& hint);
    // "<" positions of the markers named upperName, each search resuming behind a match.
    std::vector<int> matchingMarkers(const std::string& upperName, int& markerLength);
    // Replaces the markers at starts (all markerLength bytes long) by value in one pass.
    bool replaceMarkers(const std::vector<int>& starts, int markerLength, const std::string& value);
    void replaceKeyMarkers();
    void registerKeyMarkers();
    void endWalk();
    void changed() { ++revision_; }

    int bufferSize_ = 100000;
    TStringList errorMessages_;
    bool collectingKeys_ = true;
    TStringList rtfList_;
    std::string currentTextfile_;
    FilePath directory_;
    FilePath printFilename_;
    int textLength_ = 0;
    std::unique_ptr<char, FreeBlock> block_;
    int variablePos_ = -1;
    // After ReplaceVariable: length of the value, behind which the walk goes on; else -1.
    int replacedLength_ = -1;
    bool onVariable_ = false;
    // The walk's ">" hint and the document revision it belongs to.
    CloseHint walkHint_;
    std::uint64_t walkRevision_ = 0;
    // Counts document changes, so that work interrupted by window messages notices them.
    std::uint64_t revision_ = 0;
};
