/*
 * Shows message, input and save boxes modally over the active window and turns their outcome into
 * the library's results and text types. Captions come from the program's own texts where it has
 * them, and otherwise stay as Qt made them. The save functions share one path:
 * SaveFileDialogOfType runs a TRefusingFileDialog, whose accept can turn a name down and keep the
 * dialog open. The input functions share prepareInput and differ in how they encode the text and
 * report a cancel.
 */
#include "QtDialogs.h"

#include "Application.h"
#include "FileFilter.h"
#include "QtText.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// The save dialog in the program's language that refuses what its request says it must, with
// the reason in a box over it; it stays open for another name.
class TRefusingFileDialog : public QFileDialog {
public:
    // The request is copied into the dialog, because accept consults it each time the user tries
    // to save.
    TRefusingFileDialog(QWidget* parent, const TSaveDialogRequest& request)
        : QFileDialog(parent, QStr(request.Title), QPath(request.InitialDir)), request_(request) {
        // Qt's own dialog: the platform's would not take our texts nor ask us before closing.
        setOption(QFileDialog::DontUseNativeDialog);
        // A title given in the request wins; this is the fallback.
        if (request.Title.empty())
            setWindowTitle(QStr(PlatformText("~SAVE_DIALOG_TITLE", "Save As")));
        applyTexts();
    }

    // Qt sets its own caption on Cancel once the dialog shows; ours goes on after it.
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        applyTexts();
    }

    // Runs when the user confirms a name. A directory skips the check and goes to the base class,
    // which opens it rather than saving. For a refused name the base accept is not called, so exec
    // in SaveFileDialogOfType keeps running until another name passes or the user cancels.
    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && !QFileInfo(files.constFirst()).isDir()) {
            const std::string refusal = SaveDialogRefusal(request_, PathOfQt(files.constFirst()));
            if (!refusal.empty()) {
                QMessageBox box(QMessageBox::Warning, windowTitle(), QStr(refusal), QMessageBox::Ok,
                                this);
                box.setObjectName(QStringLiteral("SaveDialogRefusal"));
                // An empty caption means the program has none for this button, and Qt's stays.
                if (const std::string ok = ButtonCaption(mbOK); !ok.empty())
                    box.button(QMessageBox::Ok)->setText(QStr(ok));
                box.exec();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    void applyTexts() {
        setLabelText(QFileDialog::LookIn, QStr(PlatformText("~LOOK_IN", "Look in:")));
        setLabelText(QFileDialog::FileName, QStr(PlatformText("~FILE_NAME", "File name:")));
        setLabelText(QFileDialog::FileType, QStr(PlatformText("~FILE_TYPE", "Files of type:")));
        setLabelText(QFileDialog::Accept, QStr(PlatformText("~SAVE_DIALOG_BUTTON", "&Save")));
        setLabelText(QFileDialog::Reject, QStr(PlatformText("~CANCEL", "&Cancel")));
        const QString cancel = QStr(PlatformText("~CANCEL", "&Cancel"));
        // The Cancel text is also put straight on the button itself, in each button box found
        // inside the dialog.
        for (auto* buttons : findChildren<QDialogButtonBox*>())
            if (QPushButton* button = buttons->button(QDialogButtonBox::Cancel))
                button->setText(cancel);
    }

    TSaveDialogRequest request_;
};

// A modal widget comes first, so a box opened from a modal dialog lies over that dialog and not
// over the window behind it. With no active window the result is null and the box has no parent.
QWidget* boxParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon iconOf(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

// The platform's captions of the box types; the application title where one is set.
QString captionOf(TMsgDlgType type) {
    // A set application title replaces the type's caption altogether; the icon from iconOf still
    // shows the type.
    const std::string title = Application().Title();
    if (!title.empty())
        return QStr(title);
    switch (type) {
    case mtWarning:
        return QStringLiteral("Warning");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirm");
    default:
        return QString();
    }
}

// An input box over the active window with the buttons in the program's language.
void prepareInput(QInputDialog& dialog, const std::string& caption, const std::string& prompt,
                  const QString& def) {
    dialog.setWindowTitle(QStr(caption));
    dialog.setLabelText(QStr(prompt));
    dialog.setTextValue(def);
    // As in the save dialog, an empty caption leaves Qt's text on the button.
    if (const std::string ok = ButtonCaption(mbOK); !ok.empty())
        dialog.setOkButtonText(QStr(ok));
    if (const std::string cancel = ButtonCaption(mbCancel); !cancel.empty())
        dialog.setCancelButtonText(QStr(cancel));
}

} // namespace

// Treats buttons as a bit mask, and one table serves to add the buttons, pick the default and
// translate the answer. The help context is ignored.
int QtDialogs::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                          int /*helpContext*/) {
    QMessageBox box(iconOf(type), captionOf(type), QStr(text), QMessageBox::NoButton, boxParent());
    struct Choice {
        TMsgDlgBtn Button;
        QMessageBox::StandardButton Qt;
        int Result;
    };
    // The order of the rows matters: it decides which button becomes the default.
    static const Choice choices[] = {{mbYes, QMessageBox::Yes, mrYes},
                                     {mbNo, QMessageBox::No, mrNo},
                                     {mbOK, QMessageBox::Ok, mrOk},
                                     {mbCancel, QMessageBox::Cancel, mrCancel}};
    // An empty mask is treated as OK, so that the box gets its button through the table, with the
    // program's caption.
    if (buttons == 0)
        buttons = mbOK;
    for (const auto& choice : choices)
        if (buttons & choice.Button) {
            QPushButton* button = box.addButton(choice.Qt);
            const std::string caption = ButtonCaption(choice.Button);
            if (!caption.empty())
                button->setText(QStr(caption));
        }
    // The first requested row becomes the default button: mbNo with mbCancel makes No the default,
    // and adding mbYes makes it Yes.
    for (const auto& choice : choices)
        if (buttons & choice.Button) {
            box.setDefaultButton(choice.Qt);
            break;
        }
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& choice : choices)
        if (choice.Qt == pressed)
            return choice.Result;
    // An outcome that matches no row counts as a cancel.
    return mrCancel;
}

// Cancelling returns the default, so a caller cannot tell it from confirming the default
// unchanged. Confirmed text comes back in CP1252.
std::string QtDialogs::InputBox(const std::string& caption, const std::string& prompt,
                                const std::string& def) {
    QInputDialog dialog(boxParent());
    prepareInput(dialog, caption, prompt, QStr(def));
    return dialog.exec() == QDialog::Accepted ? AnsiStr(dialog.textValue()) : def;
}

// Only the default and the result are UTF-8 here; caption and prompt still pass through QStr in
// prepareInput.
std::string QtDialogs::InputBoxUtf8(const std::string& caption, const std::string& prompt,
                                    const std::string& def) {
    QInputDialog dialog(boxParent());
    prepareInput(dialog, caption, prompt, QString::fromUtf8(def));
    return dialog.exec() == QDialog::Accepted ? dialog.textValue().toStdString() : def;
}

bool QtDialogs::InputPath(const std::string& caption, const std::string& prompt,
                          const FilePath& def, FilePath& path) {
    QInputDialog dialog(boxParent());
    prepareInput(dialog, caption, prompt, QPath(def));
    // Wide enough for the whole path (as far as the screen allows), not cut at Qt's default.
    const int wanted = dialog.fontMetrics().horizontalAdvance(QPath(def)) + 64;
    const QScreen* screen = dialog.screen();
    // At most nine tenths of the screen: on one 1920 pixels wide the limit is 1728, so a wanted
    // 2064 becomes 1728. The dialog's own size hint remains the lower bound.
    const int most = screen ? screen->availableGeometry().width() * 9 / 10 : wanted;
    dialog.resize(std::max(dialog.sizeHint().width(), std::min(wanted, most)),
                  dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The path is written only after a confirmation. Blanks around the name are cut off, and an
    // empty entry still counts as confirmed.
    path = PathOfQt(dialog.textValue().trimmed());
    return true;
}

bool QtDialogs::SaveFileDialog(const TSaveDialogRequest& request, FilePath& fileName) {
    int filterIndex = 0;
    // The chosen filter is of no interest to this caller and is dropped.
    return SaveFileDialogOfType(request, fileName, filterIndex);
}

bool QtDialogs::SaveFileDialogOfType(const TSaveDialogRequest& request, FilePath& fileName,
                                     int& filterIndex) {
    TRefusingFileDialog dialog(boxParent(), request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user enter a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The callers decide about existing files themselves and add no extension.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QtNameFilters(request.Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // Filter indexes count from 1, so 2 selects filters[1]. An index outside the list leaves the
    // dialog's own selection.
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    if (!request.FileName.empty())
        dialog.selectFile(QPath(request.FileName));
    // On a cancel both output arguments keep the caller's values.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = PathOfQt(dialog.selectedFiles().constFirst());
    // Turns the position back into an index from 1: the first filter gives 1. If the selected
    // filter is not in the list, as when there are no filters, the requested index is returned.
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    filterIndex = chosen >= 0 ? static_cast<int>(chosen) + 1 : request.FilterIndex;
    return true;
}
