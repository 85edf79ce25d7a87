#pragma once
// TKonvertForm: the converter's main window. The user picks a dBASE or Paradox table, moves
// its date column and one or two text columns to the target list, and OK writes the export
// file (see Export.h); a successful export ends the program.
#include "Export.h"
#include "Lgmfor2s.h"
#include "Table.h"

#include <QPointer>

#include <memory>

namespace Ui {
class TKonvertForm;
}
class TSaveDialog;

// The fixed messages of table opening and export (not translated).
extern const char* const TableErrorText;
extern const char* const MoreFieldsText;
extern const char* const ConversionDoneText;

// Entries of TKonvertForm::Messages behind the base's msgIniFileError, in the order FormCreate
// adds their keys.
enum TKonvertMessage : int {
    kmOpeningTable = 1, // "~ERROR_OPENING_TAB" (kept for language files; table errors show the
                        // fixed text with the reader's reason)
    kmExportCounts,     // "~EXPORT_COUNTS"
    kmExportUndated,    // "~EXPORT_UNDATED"
    kmExportProgress,   // "~EXPORT_PROGRESS"
    kmExportCancelled,  // "~EXPORT_CANCELLED"
    kmCaldavFirst,      // CaldavTextKeys (CaldavDialog.h) from here on, in their order
};

class TKonvertForm : public TLgMForm2 {
    Q_OBJECT
public:
    explicit TKonvertForm(QWidget* owner = nullptr);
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
    void FormDestroy();
    // Options menu: the chosen columns' events to a calendar server.
    void CaldavItemClick();

    // Target columns an export needs: 2 (date and one text) or 3 (date and two texts).
    int ColumnCount = 2;
    // Field names of the table opened last, in field order.
    TStringList FieldNames;

    void HelpItemClick();
    void InfiItemClick();
    void ChangeLanguageItemClick();
    void EditLanguageItemClick();

protected:
    void FormCreate() override;

private:
    void connectHandlers();
    TExportCounts exportWithProgress(const TExportOptions& options, const FilePath& fileName);
    void setFonts();

    std::unique_ptr<Ui::TKonvertForm> ui;
    TSaveDialog* saveDialog_;
};

// The program's main window, set by the program's start (Vornaxel.cpp) where the application
// creates it, and read by the tests and the picture tool; it clears itself when the window is
// destroyed.
extern QPointer<TKonvertForm> KonvertForm;
