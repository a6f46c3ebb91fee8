#pragma once
// "Add new account" / "Modify account (user)": a user name and a password checked against the
// web service before they are saved (with a question when the check fails). In modify mode the
// password box shows the stored encrypted text until it is entered; a password never retyped is
// saved as the stored encrypted text, not encrypted a second time. The box's reveal button shows
// only once the box was entered (and emptied), so only what the user typed can be shown.
//
// Threads: main thread.

#include "mainform/main_form_lifetime.h"
#include "ui/borderless_dialog.h"

#include <functional>

class IStatusRole;
class PasswordEdit;
class QLineEdit;
class QPushButton;

struct AccountDialogParts {
    // The window whose signalling state the account check reads.
    MainFormHandle<IStatusRole> window{};
    // The busy bar on or off.
    std::function<void(bool)> busy{};
};

class TInsertNewAccount : public TBorderlessDialog {
public:
    // Copy 1..5 makes the instance "InsertNewAccount_<copy>", translated from that section.
    explicit TInsertNewAccount(QWidget* Owner, AccountDialogParts Parts = {}, int Copy = 0);

    // The M_ACCOUNTS row being modified ("user=" + escaped encrypted password); empty: a new one.
    void SetWinAccountInModifica(const QString& Row) { _WinAccountInModifica = Row; }
    QString GetWinAccountInModifica() const { return _WinAccountInModifica; }

    QLineEdit* scEdit_Username;
    PasswordEdit* scPasswordEdit_Password;
    QPushButton* scGPButton_Confirm;
    QPushButton* scGPButton_Annulla;

    // Confirm: checks, asks, saves; closes with 1 once saved.
    void btnOKClick();

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool ShouldSave(int Code);

    AccountDialogParts FParts;
    QString _WinAccountInModifica;
};
