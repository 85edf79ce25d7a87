#pragma once
// TSelCountryDlg: the dialog in which the user picks a country number (a language). The
// converter's version lists the language files and shows the picked number in CountryNr; the
// installer's offers each number once in CountryNrComboBox, fed by a hidden file list. The
// version follows Variant().LanguageDialogWithCombo when the dialog is built.
#include "LgForms.h"

#include <memory>
#include <string>

namespace Ui {
class TSelCountryDlg;
}
class QComboBox;
class QLabel;
class QLineEdit;
class TBitBtn;
class TFileListBox;

class TSelCountryDlg : public TLgForm {
    Q_OBJECT
protected:
    friend struct TFormFactory; // made by CreateForm/MakeForm only
    explicit TSelCountryDlg(QWidget* owner = nullptr);

public:
    ~TSelCountryDlg() override;

    // The chosen number: CountryNr's text (converter) or CountryNrComboBox's (installer).
    std::string CountryNumber() const;

    TFileListBox* CountryFileListBox() const;
    QLabel* Label1() const;
    // Converter only (null in the installer).
    QLineEdit* CountryNr() const;
    // Installer only (null in the converter).
    QComboBox* CountryNrComboBox() const;
    TBitBtn* OKBtn() const;
    TBitBtn* CancelBtn() const;

    // The country number of a file: the characters at positions 3 and 4 of its extension
    // (the dot counting as 1); fewer when the extension is shorter.
    static std::string CountryNrOfFile(const FilePath& fileName);
    // The language files the dialog lists: the program's own ("setup.0*").
    static std::string LanguageFileMask();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void CountryFileListBoxClick();
    void CountryFileListBoxChange();
    void CountryFileListBoxDblClick();
    void CountryNrComboBoxChange();
    void CountryNrComboBoxEdited();
    void OKBtnClick();
    void CancelBtnClick();

    std::unique_ptr<Ui::TSelCountryDlg> ui;
    bool installer_;
};
