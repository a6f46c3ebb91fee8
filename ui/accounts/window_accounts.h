#pragma once
// The main window's account part: the parts the login box needs, the entry point of the home
// page's account button (the account menu for a logged-in operator, the login box otherwise), the
// manage-accounts dialog, the web administration area, the account labels and the refresh
// sequence started at every show.
//
// Threads: made and used on the main thread; labels().TextForLabelsAccount and
// labels().GetUpdateAccountLabels from any thread.

#include "mainform/main_form_lifetime.h"
#include "ui/accounts/account_labels.h"
#include "ui/accounts/login_box.h"
#include "ui/accounts/manage_accounts_form.h"

#include <QPointer>
#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
class QMenu;
class TTHUpdateInfo;

struct WindowAccountsParts {
    MainFormHandle<IStatusRole> window{};
    std::function<void(bool)> busy{};
    // The settings page's accounts combo and use-account toggle; either may be missing.
    QPointer<QComboBox> accountsCombo{};
    QPointer<QAbstractButton> useAccountToggle{};
    std::function<void()> saveAllSettings{};
    std::function<void()> updateLogin{};
    std::function<void()> loadRecordingSettings{};
    // Back to the page the user came from to log in (home or address book).
    std::function<void()> returnToPreviousPage{};
    // The home page shows its login box; set by the home page.
    std::function<void()> showLoginBox{};
};

class WindowAccounts {
public:
    WindowAccounts(WindowAccountsParts Parts, AccountLabelWidgets Labels, AccountLabelSources Sources);
    ~WindowAccounts();

    // What the home page's login box is made with.
    LoginBoxParts loginBoxParts() const;
    // The home page's account button: with an operator logged in the account menu pops up at
    // `Anchor`; otherwise the login box shows.
    void AccountButtonClick(QWidget* Anchor, QMenu* AccountMenu);
    // "Accounts" of the settings page.
    void OpenManageAccounts(QWidget* Owner);
    // The title bar's admin-area button.
    void OpenWebAdminArea();
    AccountLabels& labels() { return FLabels; }
    // At every show: a new refresh sequence (the previous one, if still running, ends first).
    void StartUpdateInfo();

    WindowAccountsParts& parts() { return FParts; }

private:
    void RefillSettingsAccounts(bool Empty);
    QString ChosenAccount() const;

    WindowAccountsParts FParts;
    AccountLabels FLabels;
    std::unique_ptr<TTHUpdateInfo> FUpdateInfo;
};
