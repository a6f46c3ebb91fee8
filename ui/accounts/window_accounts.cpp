#include "ui/accounts/window_accounts.h"

#include "ui/accounts/saved_accounts.h"
#include "ui/accounts/th_update_info.h"
#include "ui/accounts/web_admin_area.h"

#include <QAbstractButton>
#include <QComboBox>

namespace {

void Call(const std::function<void()>& f) {
    if (f)
        f();
}

}  // namespace

WindowAccounts::WindowAccounts(WindowAccountsParts Parts, AccountLabelWidgets Labels, AccountLabelSources Sources)
    : FParts(std::move(Parts)), FLabels(std::move(Labels), std::move(Sources)) {
    if (QAbstractButton* manage = FParts.scGPButton_ManageAccount)
        QObject::connect(manage, &QAbstractButton::clicked, manage, [this, manage] { OpenManageAccounts(manage->window()); });
}

WindowAccounts::~WindowAccounts() = default;

LoginBoxParts WindowAccounts::loginBoxParts() {
    return {.window = FParts.window,
            .busy = FParts.busy,
            .savedLogin =
                [this] {
                    if (FParts.accountsCombo)
                        RiempiComboboxAccounts(FParts.accountsCombo, true);
                    if (FParts.useAccountToggle)
                        FParts.useAccountToggle->setChecked(true);
                    Call(FParts.saveAllSettings);
                },
            .sessionLogin =
                [this] {
                    Call(FParts.updateLogin);
                    Call(FParts.loadRecordingSettings);
                },
            .returnToPreviousPage =
                [this] {
                    if (FParts.returnToPage)
                        FParts.returnToPage(_prevPagePGV_MainChangePage_ForLogin);
                },
            .openUrl = {}};
}

void WindowAccounts::JoinHomePage(AccountButton& Button, TLoginBox& Box) {
    Box.setParts(loginBoxParts());
    // Who is logged in the button tells itself (an operator role), as the accounts count it.
    Button.setHooks({.rememberPageForLogin = [this](QWidget* Page) { RememberPageForLogin(Page); }});
}

void WindowAccounts::RefillSettingsAccounts(bool Empty) {
    if (FParts.accountsCombo)
        RiempiComboboxAccounts(FParts.accountsCombo, true);
    if (Empty && FParts.useAccountToggle)
        FParts.useAccountToggle->setChecked(false);
}

void WindowAccounts::OpenManageAccounts(QWidget* Owner) {
    ShowManageAccounts(Owner, {.account = {.window = FParts.window, .busy = FParts.busy},
                               .lastAccountGone =
                                   [this] {
                                       Call(FParts.updateLogin);
                                       Call(FParts.loadRecordingSettings);
                                   },
                               .refillSettingsAccounts = [this](bool Empty) { RefillSettingsAccounts(Empty); }});
}

QString WindowAccounts::ChosenAccount() const {
    if (!FParts.useAccountToggle || !FParts.useAccountToggle->isChecked() || !FParts.accountsCombo ||
        FParts.accountsCombo->count() == 0)
        return {};
    return FParts.accountsCombo->currentData().toString();
}

void WindowAccounts::OpenWebAdminArea() {
    ::OpenWebAdminArea({.chosenAccount = [this] { return ChosenAccount(); }, .busy = FParts.busy, .openUrl = {}});
}

void WindowAccounts::EndUpdateInfo() { FUpdateInfo.reset(); }

void WindowAccounts::StartUpdateInfo() {
    FUpdateInfo.reset();
    FUpdateInfo = std::make_unique<TTHUpdateInfo>(FParts.window, true, [this] {
        FSequenceEnds.Post([this] {
            // A sequence started since is still running and stays.
            if (FUpdateInfo && FUpdateInfo->Finished())
                FUpdateInfo.reset();
        });
    });
    FUpdateInfo->Start();
}
