#pragma once
// "Manage accounts": the saved accounts in a list with Add, Modify, Delete and Close. Modify and
// Delete act on the selected account, or on the only one when the list holds exactly one.
// Deleting asks first (more pointedly for the account in use); deleting the last account clears
// the account keys and announces that no account is set.
//
// Threads: main thread.

#include "ui/accounts/insert_new_account_form.h"

#include <functional>

class QListWidget;

struct ManageAccountsParts {
    AccountDialogParts account{};
    // The last saved account was deleted: "updatelogin1" and the recording settings.
    std::function<void()> lastAccountGone{};
    // The settings page's accounts combo refilled (keeping its selection) after the account in
    // use was deleted and when the dialog closes; `Empty`: no account is left.
    std::function<void(bool Empty)> refillSettingsAccounts{};
};

class TManageMOAccounts : public TBorderlessDialog {
public:
    // Copy 1..5 makes the instance "ManageMOAccounts_<copy>", translated from that section.
    explicit TManageMOAccounts(QWidget* Owner, ManageAccountsParts Parts = {}, int Copy = 0);

    QListWidget* lstAccounts;
    QPushButton* scGPButton_AddAccount;
    QPushButton* scGPButton_ModAccount;
    QPushButton* scGPButton_RemoveAccount;
    QPushButton* scGPButton_Close;

    // The list filled again from M_ACCOUNTS.
    void FillList();

protected:
    void showEvent(QShowEvent* Event) override;
    void CloseButtonClicked() override;

private:
    // The row to act on, or empty after "No account selected".
    QString SelectedRow();
    void OpenAccountDialog(const QString& Row);
    void DeleteSelected();
    void CloseDialog();

    ManageAccountsParts FParts;
};

// Opens the dialog modally; a dialog left from before is freed first. Main thread.
void ShowManageAccounts(QWidget* Owner, const ManageAccountsParts& Parts);
