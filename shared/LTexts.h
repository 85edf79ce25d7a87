#pragma once
// TLText: printable RTF documents from RTF templates whose wording follows the current language.
// A template may hold markers "<NAME>": key markers "<~KEY>" take the key's value in the
// current language when the template is loaded; the host fills the other markers (variables)
// with PutString, PutStrings, PutPicture ("<_NAME>") or the variable walk. Values go in as RTF
// text in Unicode, so that they show as written in any template; markers are found by the text
// a reader sees, wherever a word processor split them (RtfText.h has the rule). AddRtf
// collects documents in one print file. The document lives in one block of BufferSize bytes
// and never grows past it.
#include "RtfText.h"
#include "StringList.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class QImage;

// The component's error messages, in the order of their keys (the converter's component has the
// first six, the installer's all seven).
enum TLTextError : int {
    leReadFile,       // "~ERROR_LTEXT_READ_RICH_TEXT_FILE"
    leWriteFile,      // "~ERROR_LTEXT_WRITE_RICH_TEXT_FILE"
    leReplaceText,    // "~ERROR_LTEXT_REPLACE_TEXT"
    leKeyMarker,      // "~ERROR_LTEXT_GETDUMMY": a key marker without ">"
    leVariable,       // "~ERROR_LTEXT_GETVAR": a marker without ">"
    leBufferTooSmall, // "~ERROR_LTEXT_BUFFER_TOO_SMALL"
    leFileInUse,      // "~ERROR_LTEXT_RTF_FILE_IN_USE"
};

// Messages added after those, kept in a list of their own so that ErrorMessages keeps its
// entries (keys in the order of the enum).
enum TLTextNotice : int {
    lnNotRtf,         // "~ERROR_LTEXT_NOT_RTF": a template that does not start with "{\rtf"
    lnBrokenTemplate, // "~ERROR_LTEXT_BROKEN_TEMPLATE": a template whose group never closes
    lnNoOffice,       // "~ERROR_LTEXT_NO_OFFICE": no LibreOffice to make a PDF with
    lnPdfFailed,      // "~ERROR_LTEXT_PDF": LibreOffice made no PDF, or it was not written
};

// How PutPicture writes a picture: a Windows metafile (\wmetafile8) around the bitmap, or the
// bitmap as PNG (\pngblip), which costs about twice the PNG's size instead of twice the pixels'.
enum class TPictureFormat { Metafile, Png };

// The bitmap as it shows on white paper: a bitmap with alpha becomes a 24-bit one (an indexed
// one keeps its indices with blended colours); others come back as they are.
QImage OntoWhite(const QImage& bitmap);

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
    // The same with the name's bytes as a string or a literal (the system's spelling, UTF-8).
    void SetDirectory(const std::string& bytes) { SetDirectory(FilePath(bytes)); }
    void SetDirectory(const char* bytes) { SetDirectory(FilePath(bytes)); }
    const FilePath& PrintFilename() const { return printFilename_; }
    void SetPrintFilename(const FilePath& value) { printFilename_ = value; }
    void SetPrintFilename(const std::string& bytes) { printFilename_ = FilePath(bytes); }
    void SetPrintFilename(const char* bytes) { printFilename_ = FilePath(bytes); }
    // Whether AddRtf starts each document after the first on a new page (a section break
    // that begins a page, which the document's own \sbknone does not undo); off, so that
    // print files keep their bytes unless asked.
    bool NewPagePerDocument() const { return newPagePerDocument_; }
    void SetNewPagePerDocument(bool value) { newPagePerDocument_ = value; }
    TPictureFormat PictureFormat() const { return pictureFormat_; }
    void SetPictureFormat(TPictureFormat value) { pictureFormat_ = value; }

    // Translates the messages and records the key markers of every RtfList file as used keys.
    // The form translation finds the component by class name and calls this through Qt's
    // meta-object system.
    Q_INVOKABLE void ChangeLanguage();
    // Appends the document to the print file; false when that failed, and then the print file
    // is as it was. Refused: an empty document, one cut on loading, one left from before a
    // template failed to load, one whose group never closes, and a print file that does not
    // start with "{\rtf" or end with "}". Text behind the document's group is left out, as
    // readers leave it.
    bool AddRtf();
    // Replaces every marker of that name (any case) by the CP1252 value, written as RTF text
    // that reads the same whatever the template's code page and font. Markers are found by the
    // text a reader sees: through the escapes (\'hh, \uN), control words, groups and line
    // breaks a word processor puts inside them. The value takes the place and formatting of
    // the marker's "<"; the rest of the marker's characters go, its groups stay.
    void PutString(const std::string& name, const std::string& value);
    // PutString with a value in Unicode: any script, also beyond the basic plane.
    void PutUnicode(const std::string& name, const QString& value);
    // PutString for every pair, in one pass over the document: all or, when the result would
    // not fit, none. Values are not searched for markers, so a value holding a marker of another
    // name keeps it (PutString after PutString would fill it).
    void PutStrings(const std::map<std::string, std::string>& values);
    void PutStringsUnicode(const std::map<std::string, QString>& values);
    // Names of the markers in the document as a reader sees them, each once (first spelling).
    std::vector<std::string> UnfilledMarkers();
    // Marker names in any script, given and listed in UTF-8 and matched by their Unicode upper
    // case (the CP1252 calls spell a character CP1252 lacks as "\uN").
    void PutUnicodeByName(const std::string& utf8Name, const QString& value);
    std::vector<std::string> UnfilledMarkersUtf8();
    // Replaces every marker "<_name>" by an RTF picture group in PictureFormat; nothing happens
    // for a null bitmap pointer. Transparent pixels are put onto white.
    void PutPicture(const std::string& name, const QImage* bitmap, int widthGoal, int heightGoal);
    // The picture group that PutPicture puts in place of a marker; none when the bitmap cannot
    // be converted. Window messages are processed while the digits are written.
    static std::optional<std::string>
    PictureGroup(const QImage& bitmap, int widthGoal, int heightGoal,
                 TPictureFormat format = TPictureFormat::Metafile);
    // Deletes the print file; the outcome is not reported.
    void EraseTextfile();
    // Turns the print file into a PDF through LibreOffice (headless, with a profile of its
    // own, so that an open LibreOffice does not matter); the PDF replaces the file at pdf
    // safely (written aside, then renamed). False, with a message naming the cause, when
    // LibreOffice is not installed (lnNoOffice), or when it gave no PDF or the PDF could not
    // be written (lnPdfFailed); a file that was at pdf stays as it was.
    bool PrintFileToPdf(const FilePath& pdf);
    // The LibreOffice program found on the search path ("soffice", "libreoffice"); empty when
    // there is none.
    static std::string OfficeProgram();
    // Replaces bytes from..to (both included) by text; false when refused.
    bool ReplaceText(const std::string& text, int from, int to);
    // Inserts text before position (appends beyond the end); false when refused.
    bool InsertText(const std::string& text, int position);
    // The variable walk (installer only; the converter's component does nothing here).
    // Names are upper-cased; an empty name ends the walk, and so does any other change of the
    // document. Replacements are collected and put in at once when the document is next read
    // or changed, so that a walk over the whole document stays linear.
    std::string GetFirstVariable();
    std::string GetNextVariable();
    void ReplaceVariable(const std::string& value);
    void ReplaceVariableUnicode(const QString& value);

    // Loads a template from Directory; true when its bytes (all, or as many as fit) are now the
    // document. A file that cannot be opened, or that does not start with "{\rtf" (a text file,
    // a .docx), leaves the previous document, which AddRtf then refuses.
    bool LoadTextfile(const std::string& name);
    FilePath TextfilePath(const std::string& name) const { return directory_ + PathFromAnsi(name); }
    // First position >= from holding the character, or -1.
    int FindChar(char character, int from);
    // The byte searches: a "<" up to the next ">", as written (the fill operations use the
    // markers a reader sees instead). On success position is one past the marker's "<" (on
    // the "~") and key its name; otherwise position is -1 and key empty.
    void FindKeyMarker(int& position, std::string& key);
    // On success position is on the marker's "<" and name its name.
    void FindMarker(int& position, std::string& name);
    // The block needs no locking here; these report a missing block.
    bool LockBuffer();
    void UnlockBuffer() {}
    // Lets pending window messages be processed, then locks again.
    bool RelockBuffer();

    const TStringList& ErrorMessages() const { return errorMessages_; }
    const TStringList& Notices() const { return notices_; }
    bool CollectingKeys() const { return collectingKeys_; }
    const std::string& CurrentTextfile() const { return currentTextfile_; }
    int TextLength() const { return static_cast<int>(textLength_ + pendingGrowth_); }
    // Position of the current variable marker; -1 outside a walk.
    int VariablePos() const { return variablePos_; }
    // The document: bytes 0 .. TextLength - 1.
    std::string_view Text() {
        settle();
        return {block_.get(), static_cast<size_t>(textLength_)};
    }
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
    // Bytes Start .. Start + Length - 1 become Value (a slice of a pool of values).
    struct Edit {
        int Start;
        int Length;
        std::size_t ValueAt;
        std::size_t ValueLength;
    };

    static void processMessages();
    void allocateBlock();
    int capacity() const { return block_ ? bufferSize_ : 0; }
    // The BufferSize a message asks for, after the path.
    static std::string neededSize(std::int64_t bytes);
    // Shows leBufferTooSmall, with the size needed, unless a document of that length fits.
    bool fits(std::int64_t length);
    // The entry's text, then separator and detail (" " or ":" and a path or text).
    void showError(TLTextError entry, const char* separator = "",
                   const std::string& detail = {}) const;
    void showNotice(TLTextNotice entry, const char* separator = "",
                    const std::string& detail = {}) const;
    int findChar(char character, int from) const;
    int findClose(int from, CloseHint& hint) const;
    // The next marker at or after from ("<~" only when keyOnly): its "<" and ">" positions.
    // A "<" without ">" shows leKeyMarker or leVariable, unless quiet, and ends the search
    // like no marker.
    bool locateMarker(int from, bool keyOnly, int& start, int& end, CloseHint& hint,
                      bool quiet = false);
    // The markers of the document as a reader sees them.
    std::vector<TRtfMarker> markers(bool keysOnly) const;
    // The variable markers, kept between calls: scanned once after a change of the document,
    // then moved along with every fill, so that single fills cost no new scan.
    const std::vector<TRtfMarker>& variables();
    // Drops the markers the edits (in order) replaced and moves the others along.
    void moveVariables(const std::vector<Edit>& edits);
    // Puts the values in place of the markers (indices into the kept markers) as pending edits,
    // put in at the next read; all, or none (leBufferTooSmall) when the document would not fit.
    void fillLater(const std::vector<std::pair<std::size_t, std::string_view>>& fills);
    // Edits that put the value (in pool at valueAt, a space before it) where the marker's "<"
    // is and remove the rest of its characters, positions moved by shift. Returns how much the
    // document grows.
    static std::int64_t markerEditsAt(const TRtfMarker& marker, std::size_t valueAt,
                                      std::size_t valueLength, std::int64_t shift,
                                      std::vector<Edit>& edits);
    // The same for a value that goes into pool escaped for the marker's \uc.
    // The fallback of each \uN is the character's byte in codePage where it has one.
    static std::int64_t markerEdits(const TRtfMarker& marker, std::string_view utf8Value,
                                    std::int64_t shift, std::vector<Edit>& edits, std::string& pool,
                                    const TRtfCodePage* codePage);
    // The code page of the \uN fallbacks (the document's, where its fonts agree); null for "?".
    const TRtfCodePage* codePage() const;
    void putUtf8(const std::string& name, std::string_view utf8Value);
    void putStringsUtf8(const std::map<std::string, std::string>& utf8Values);
    void replaceVariableUtf8(std::string_view utf8Value);
    // Puts every edit in with one move of each stretch of text between them; edits are in
    // order, apart, and the result fits.
    void applyEdits(const std::vector<Edit>& edits, std::string_view pool);
    // All edits or, showing leBufferTooSmall, none.
    bool applyAllOrNone(const std::vector<Edit>& edits, std::string_view pool);
    // Puts in the walk's replacements.
    void settle();
    // Forgets the walk's replacements along with the document.
    void dropPending();
    void replaceKeyMarkers();
    void registerKeyMarkers();
    void endWalk();
    // The document changed: any walk ends.
    void changed();

    int bufferSize_ = 100000;
    TStringList errorMessages_;
    TStringList notices_;
    bool collectingKeys_ = true;
    TStringList rtfList_;
    std::string currentTextfile_;
    FilePath directory_;
    FilePath printFilename_;
    TPictureFormat pictureFormat_ = TPictureFormat::Metafile;
    int textLength_ = 0;
    std::unique_ptr<char, FreeBlock> block_;
    // The document lacks bytes of its template (too large, or a read error).
    bool cut_ = false;
    // The last LoadTextfile failed: the document is not the template asked for.
    bool loadFailed_ = false;
    bool newPagePerDocument_ = false;
    // Counts document changes, so that work interrupted by window messages notices them.
    std::uint64_t revision_ = 0;

    // The walk, in positions of the block (before its replacements are put in).
    int variablePos_ = -1; // in positions of the document as the host sees it
    bool walking_ = false;
    bool onVariable_ = false;             // on a marker not yet replaced
    std::vector<TRtfMarker> walkMarkers_; // found when the walk began
    std::size_t walkNext_ = 0;
    std::int64_t walkShift_ = 0; // growth of the replacements put in since
    std::vector<Edit> pending_;
    std::string pendingValues_;
    std::int64_t pendingGrowth_ = 0;
    bool pendingWalk_ = false; // pending_ holds the walk's replacements

    // The kept variable markers (positions of the block before the pending edits).
    std::vector<TRtfMarker> variables_;
    std::vector<bool> filledLater_; // a pending edit replaces marker i
    bool variablesValid_ = false;
    // Indices of the markers by upper-case name; valid with byNameValid_.
    std::unordered_map<std::string, std::vector<std::size_t>> byName_;
    bool byNameValid_ = false;
};
