#pragma once
// The main window's account part: the home page's login box and what its account button counts as
// logged in (with the page to return to after a login), the settings page's "Accounts" button and
// its manage-accounts dialog, the web administration area, the account labels and the refresh
// sequence started at every show.
//
// Threads: made and used on the main thread; labels().TextForLabelsAccount and
// labels().GetUpdateAccountLabels from any thread.

#include "mainform/main_form_lifetime.h"
#include "transport/thread_event_queue.h"
#include "ui/accounts/account_labels.h"
#include "ui/accounts/login_box.h"
#include "ui/accounts/manage_accounts_form.h"
#include "ui/home/account_button.h"

#include <QPointer>
#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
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
    // Shows the page the user came from to log in when a login returns there (the home page or
    // the address book); other pages, or none, leave the window as it is.
    std::function<void(QWidget* Page)> returnToPage{};
    // The settings page's "Accounts" button (scGPButton_ManageAccount); may be missing.
    QPointer<QAbstractButton> scGPButton_ManageAccount{};
};

class WindowAccounts {
public:
    WindowAccounts(WindowAccountsParts Parts, AccountLabelWidgets Labels, AccountLabelSources Sources);
    ~WindowAccounts();

    // What the home page's login box is made with.
    LoginBoxParts loginBoxParts();
    // Gives the home page's login box its work, and tells its account button where an accepted
    // login goes back to.
    void JoinHomePage(AccountButton& Button, TLoginBox& Box);
    // The page an accepted login returns to (_prevPagePGV_MainChangePage_ForLogin).
    void RememberPageForLogin(QWidget* Page) { _prevPagePGV_MainChangePage_ForLogin = Page; }
    // "Accounts" of the settings page (scGPCharGlyphButton_AddMasterAccountClick).
    void OpenManageAccounts(QWidget* Owner);
    // The title bar's admin-area button.
    void OpenWebAdminArea();
    AccountLabels& labels() { return FLabels; }
    // At every show: a new refresh sequence (the previous one, if still running, ends first);
    // once it has run to its end its thread is joined at once, not left behind until the program
    // ends (which it does without destructors).
    void StartUpdateInfo();
    bool UpdateInfoRunning() const { return FUpdateInfo != nullptr; }
    // Ends a running sequence between two steps and joins it: the program leaves without
    // destructors, and a thread left behind then is a leaked one.
    void EndUpdateInfo();

    WindowAccountsParts& parts() { return FParts; }

private:
    void RefillSettingsAccounts(bool Empty);
    QString ChosenAccount() const;

    WindowAccountsParts FParts;
    QPointer<QWidget> _prevPagePGV_MainChangePage_ForLogin;
    AccountLabels FLabels;
    // The main thread's side of the refresh sequence: an ended sequence is joined here. Declared
    // before it, so that it outlives the sequence's last call.
    ThreadEventQueue FSequenceEnds;
    std::unique_ptr<TTHUpdateInfo> FUpdateInfo;
};
