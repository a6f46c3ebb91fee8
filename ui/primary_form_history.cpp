// The window's connection history: the page and its side button, the online marks the history's
// online-state thread hands over, the removal of a host and the cached passwords its connects use.

#include "ui/primary_form.h"

#include "server/last_password_cache.h"
#include "ui/history/connection_history.h"
#include "ui/main_thread_sync_calls.h"
#include "ui/settings/settings_pages.h"

#include <QToolButton>

void TPrimaryForm::CreateHistory() {
    FHistory = new ConnectionHistory(
        FWidgets.Page_Cronologia, interfaceHandle<IAddressBookRole>(),
        ConnectionHistoryParts{
            .historyButton = FWidgets.scGPCharGlyphButton_OutBoundHistory,
            .dialogOwner = this,
            .stopOnlineState = [this] { FThreads.hold(WindowThreadSlot::UpdateHistoryHostsConnectionState, nullptr); },
            .startOnlineState = [this](const QString& HostIds) { StartHistoryOnlineState(HostIds); },
            .askOnlineStates = [this] { FHistoryRefresh->ask(); },
            .onlineList = [this] { return IDLIst.get(); },
        });
    // The history page through the same unsaved-settings question as every page the settings leave for.
    connect(FWidgets.scGPCharGlyphButton_OutBoundHistory, &QToolButton::clicked, this,
            [this] { FSettings->checkPendingSettings(FWidgets.Page_Cronologia); });
}

void TPrimaryForm::PopulateChrono() {
    OnMainThread(QStringLiteral("PopulateChrono"), [this] {
        const QStringList online = IDLIst.get();
        if (online.isEmpty())
            return;
        FHistory->PopulateChrono(online);
        FHistoryRefresh->shown();
    });
}

void TPrimaryForm::RemoveHostFromHistory(const QString& identifier, const QString& name) {
    FHistory->RemoveHostFromHistory(identifier, name);
}

QString TPrimaryForm::GetLastHostPwd(const QString& hostid) { return ::GetLastHostPwd(hostid); }
