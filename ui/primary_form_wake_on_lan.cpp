// Wake-on-LAN from the main window: the local wake of a list of hardware addresses, and the
// remote wake through installations of the target's network.

#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "server/peer_message_envelope.h"
#include "ui/local_wake_on_lan.h"
#include "ui/message_functions.h"
#include "ui/primary_form.h"
#include "ui/wake_on_lan_over_wan.h"

#include <nlohmann/json.hpp>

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

void TPrimaryForm::WakeOnLanAddBookCardClick(const QString& ipaddress_public, const QString& ipaddress_lan,
                                             const QString& idtowol, const QString& mac_addresses) {
    if (ipaddress_public.isEmpty() || ipaddress_lan.isEmpty() || idtowol.isEmpty())
        return;
    try {
        // The previous search ends (its web call first) before the new one starts.
        THWakeOnLanOverWan.reset();
        auto worker = std::make_unique<TTHWakeOnLanOverWan>(WakeOnLanOverWanParts{
            .sendToClient = [this](const QString& destClient, const QString& clientToWol, const QString& macs,
                                   const QString& giveSocketMsgBack) {
                return SendToClientToWakeUpAnotherClient(destClient, clientToWol, macs, giveSocketMsgBack);
            },
        });
        worker->SetTarget(ipaddress_public, ipaddress_lan, idtowol, mac_addresses);
        worker->Start();
        THWakeOnLanOverWan = std::move(worker);
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.WakeOnLanAddBookCardClick] error ") + QString::fromUtf8(error.what()), false);
    }
}

bool TPrimaryForm::SendToClientToWakeUpAnotherClient(const QString& destClient, const QString& clientToWol,
                                                     const QString& mac_addresses, const QString& giveSocketMsgBack) {
    try {
        const nlohmann::ordered_json payload{{"mac_addresses", mac_addresses.toStdString()},
                                             {"giveSocketMsgBack", giveSocketMsgBack.toStdString()}};
        SendToSocketServer(PrepareJSONMessage(
            {.peer = destClient, .type = QStringLiteral("wol"), .payload = QString::fromStdString(payload.dump())}));
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.SendToClientToWakeUpAnotherClient] wakeonlan wan mac ") +
                        OutsideTextForLog(mac_addresses) + QStringLiteral(" destClient ") + destClient +
                        QStringLiteral(" clientToWol ") + clientToWol + QStringLiteral(" error") +
                        QString::fromUtf8(error.what()),
                    true);
    }
    return true;
}
