// Wake-on-LAN from the main window: the local wake of a list of hardware addresses.

#include "ui/local_wake_on_lan.h"
#include "ui/message_functions.h"
#include "ui/primary_form.h"

void TPrimaryForm::CreateWakeOnLan() {
    FLocalWakeOnLan = std::make_unique<LocalWakeOnLan>(LocalWakeOnLanParts{
        .showBusy = [this] { ShowThreadBar(); },
        .queryFinished = [this](bool sent) { QueryFinished(sent); },
    });
}

void TPrimaryForm::wakeonlan(QObject*, const QString& macaddresses, bool showmessages) {
    FLocalWakeOnLan->wakeonlan(macaddresses, showmessages);
}

// Success only when a packet really went out: an address the worker could not send is no wake.
void TPrimaryForm::QueryFinished(bool sent) {
    HideThreadBar();
    if (sent)
        MU_ShowInfo(QStringLiteral("Wake-on-lan"), QStringLiteral("Wake-On-Lan command sent to the computer"));
    else
        MU_ShowWarning(QStringLiteral("Wake-on-lan"), QStringLiteral("Unable to identify the computer on your lan"));
}
