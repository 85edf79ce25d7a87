#pragma once
// TKonvertForm: the converter's main window. The user picks a dBASE or Paradox table, moves
// its date column and one or two text columns to the target list, and OK writes the export
// file (see Export.h); a successful export ends the program.
#include "CaldavDialog.h"
#include "Export.h"
#include "ExportJob.h"
#include "Lgmfor2s.h"
#include "Table.h"
#include "TextRecoder.h"

#include <QPointer>

#include <array>
#include <memory>

namespace Ui {
class TKonvertForm;
}
class TSaveDialog;

// The German texts of table opening and export, each the default of its key (shown where the
// language file lacks the key).
extern const char* const TableErrorText;
extern const char* const MoreFieldsText;
extern const char* const ConversionDoneText;
struct TBuiltInText {
    const char* Key;
    const char* German;
};
inline constexpr TBuiltInText kTableErrorText{"~TABLE_OPEN_ERROR", "Fehler beim \xD6"
                                                                   "ffenen der Tabelle!"};
inline constexpr TBuiltInText kMoreFieldsText{"~CHOOSE_MORE_FIELDS", "Mehr Felder ausw\xE4hlen!"};
inline constexpr TBuiltInText kConversionDoneText{"~CONVERSION_DONE", "Konvertierung fertig!"};
inline constexpr TBuiltInText kDbaseFileText{"~DBASE_FILE", "DBASE-Datei"};
inline constexpr TBuiltInText kParadoxFileText{"~PARADOX_FILE", "Paradox-Datei"};
inline constexpr TBuiltInText kDifFormatText{"~DIF_FORMAT", "DIF-Format"};
// The text of the loaded language, or the German one.
std::string BuiltInText(const TBuiltInText& text);

// Entries of TKonvertForm::Messages behind the base's msgIniFileError, in the order of
// KonvertMessageKeys.
enum TKonvertMessage : int {
    kmOpeningTable = 1, // kept for language files; table errors show the fixed text with the
                        // reader's reason
    kmExportCounts,
    kmExportUndated,
    kmExportProgress,
    kmExportCancelled,
    kmExportReplaced, // %1 characters the .dif export wrote otherwise, in code page %2
    kmExportLost,     // %1 records of a damaged table lost, from record %2 on
    kmSalvageOffer,   // the question after a damaged table's error box
    kmTypeText,       // the type words of the field list
    kmTypeMemo,
    kmTypeDate,
    kmTypeTime,
    kmTypeTimestamp,
    kmTypeNumber,
    kmTypeLogical,
    kmTypeBinary,
    kmExportMemosLost, // %1 memo texts a salvaging export could not read, from record %2 on
    kmCodePageDosHint, // an unmarked table whose texts look like a DOS program's
    kmCodePageUnknown, // a code-page mark that cannot be followed
    kmCaldavFirst,     // the calendar server's texts (TCaldavText, CaldavDialog.h) from here on
    kmCaldavLast = kmCaldavFirst + static_cast<int>(kCaldavTextCount) - 1,
};

// Each entry's language-file key, in the entries' order: FormCreate adds them, the tests read
// them from here.
struct TKonvertMessageKey {
    TKonvertMessage Message;
    const char* Key;
};
namespace konvert_keys {
inline constexpr TKonvertMessageKey Own[] = {
    {kmOpeningTable, "~ERROR_OPENING_TAB"},
    {kmExportCounts, "~EXPORT_COUNTS"},
    {kmExportUndated, "~EXPORT_UNDATED"},
    {kmExportProgress, "~EXPORT_PROGRESS"},
    {kmExportCancelled, "~EXPORT_CANCELLED"},
    {kmExportReplaced, "~EXPORT_REPLACED"},
    {kmExportLost, "~EXPORT_LOST"},
    {kmSalvageOffer, "~SALVAGE_OFFER"},
    {kmTypeText, "~TYPE_TEXT"},
    {kmTypeMemo, "~TYPE_MEMO"},
    {kmTypeDate, "~TYPE_DATE"},
    {kmTypeTime, "~TYPE_TIME"},
    {kmTypeTimestamp, "~TYPE_TIMESTAMP"},
    {kmTypeNumber, "~TYPE_NUMBER"},
    {kmTypeLogical, "~TYPE_LOGICAL"},
    {kmTypeBinary, "~TYPE_BINARY"},
    {kmExportMemosLost, "~EXPORT_MEMOS_LOST"},
    {kmCodePageDosHint, "~CODEPAGE_DOS_HINT"},
    {kmCodePageUnknown, "~CODEPAGE_UNKNOWN"},
};
// Own's keys, then the calendar server's.
constexpr auto all() {
    std::array<TKonvertMessageKey, std::size(Own) + kCaldavTextCount> keys{};
    size_t i = 0;
    for (const TKonvertMessageKey& k : Own)
        keys[i++] = k;
    for (int t = 0; t < kCaldavTextCount; ++t)
        keys[i++] = {static_cast<TKonvertMessage>(kmCaldavFirst + t), CaldavTextKeys[t]};
    return keys;
}
} // namespace konvert_keys
inline constexpr auto KonvertMessageKeys = konvert_keys::all();
constexpr bool keysInOrder() {
    int next = kmOpeningTable;
    for (const TKonvertMessageKey& k : KonvertMessageKeys)
        if (k.Message != next++)
            return false;
    return next == kmCaldavLast + 1;
}
static_assert(keysInOrder(), "KonvertMessageKeys follows TKonvertMessage");

// The message of a field type's word in the field list.
TKonvertMessage FieldTypeMessage(TFieldType type);

class TKonvertForm : public TLgMForm2 {
    Q_OBJECT
protected:
    friend struct TFormFactory; // made by CreateForm/MakeForm only
    explicit TKonvertForm(QWidget* owner = nullptr);

public:
    ~TKonvertForm() override;

    // The source table (read-only).
    TTable Table1;
    TSaveDialog* SaveDialog() const { return saveDialog_; }
    // An export that runs longer than this shows its progress with Cancel.
    int ProgressDelayMs = 1000;

    void InputFileListBoxChange();
    void InputFileEditChange();
    // Also the click handler of CopyCol.
    void SourceColListBoxDblClick();
    void DelColClick();
    void ZweimalTextClick();
    void OKBitBtnClick();
    // Options menu: the chosen columns' events to a calendar server.
    void CaldavItemClick();

    // Target columns an export needs: 2 (date and one text) or 3 (date and two texts).
    int ColumnCount = 2;
    // The code page the table is read in (iconv name), chosen in the options menu; empty: as the
    // table says.
    std::string TableCodePage;

    void HelpItemClick();
    void InfiItemClick();
    void ChangeLanguageItemClick();
    // The base's translation, then the file types of the lists, which are no keys.
    void TranslateForm() override;
    void EditLanguageItemClick();

protected:
    void FormCreate() override;

private:
    void connectHandlers();
    // The export job's request of what the window shows: the open table, its code page and
    // salvage, the chosen columns and check boxes.
    TExportRequest exportRequest() const;
    TExportResult exportWithProgress(const TExportRequest& request);
    // Opens the chosen table (salvage: its intact records) and lists its fields; false when it
    // cannot be opened (the box has been shown).
    bool openTable(const FilePath& fileName, bool salvage);
    void listFields();
    void buildCodePageMenu();
    // Says once per table when its code page is unknown or looks like DOS's.
    void tellCodePage(const FilePath& fileName, const std::vector<TExportWarning>& warnings);
    FilePath toldCodePage_;
    void chooseCodePage(const std::string& codePage);
    void setFonts();

    std::unique_ptr<Ui::TKonvertForm> ui;
    TSaveDialog* saveDialog_;
};

// The program's main window, set by the program's start (Vornaxel.cpp) where the application
// creates it, and read by the tests and the picture tool; it clears itself when the window is
// destroyed.
extern QPointer<TKonvertForm> KonvertForm;
