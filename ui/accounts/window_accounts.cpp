#include "ui/accounts/window_accounts.h"

#include "foundation/global_vars.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/accounts/th_update_info.h"
#include "ui/accounts/web_admin_area.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMenu>

namespace {

void Call(const std::function<void()>& f) {
    if (f)
        f();
}

}  // namespace

WindowAccounts::WindowAccounts(WindowAccountsParts Parts, AccountLabelWidgets Labels, AccountLabelSources Sources)
    : FParts(std::move(Parts)), FLabels(std::move(Labels), std::move(Sources)) {}

WindowAccounts::~WindowAccounts() = default;

LoginBoxParts WindowAccounts::loginBoxParts() const {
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
            .returnToPreviousPage = FParts.returnToPreviousPage,
            .openUrl = {}};
}

void WindowAccounts::AccountButtonClick(QWidget* Anchor, QMenu* AccountMenu) {
    const bool loggedIn = !GV_OperatorInfo.get().sOperatorRole.isEmpty();
    if (loggedIn && AccountMenu && Anchor) {
        AccountMenu->popup(Anchor->mapToGlobal(QPoint(0, Anchor->height())));
        return;
    }
    Call(FParts.showLoginBox);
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

void WindowAccounts::StartUpdateInfo() {
    FUpdateInfo.reset();
    FUpdateInfo = std::make_unique<TTHUpdateInfo>(FParts.window, false);
}
