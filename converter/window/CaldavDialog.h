#pragma once
// TCaldavDialog: where the window delivers the events to: the calendar collection's address
// (typed, or chosen by name among the calendars found from a server's or account's address),
// the user and the password (or the one remembered in the secret service), whether to remember
// it there, and whether to remove the table's vanished events. OK checks the address and that
// a password is at hand before the dialog closes.
#include "CaldavTexts.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TCaldavDialog;
}

class TCaldavDialog : public QDialog {
    Q_OBJECT
public:
    TCaldavDialog(const std::vector<std::string>& texts, QWidget* parent = nullptr);
    ~TCaldavDialog() override;

    QString Url() const;
    QString User() const;
    // Fills the address and the user (the last ones used).
    void Offer(const QString& url, const QString& user);
    // The password typed, or after OK the one remembered when none was typed.
    QString Password() const { return password_; }
    bool Remember() const;
    bool Prune() const;
    // Whether the password came from the secret service.
    bool Remembered() const { return remembered_; }

    void accept() override;

private:
    // Finds the calendars of the address typed (a server's, an account's, a calendar's) and
    // offers them by name; choosing one puts its address into the address field.
    void findCalendars();

    std::unique_ptr<Ui::TCaldavDialog> ui;
    const std::vector<std::string>& texts_;
    QString password_;
    bool remembered_ = false;
};
