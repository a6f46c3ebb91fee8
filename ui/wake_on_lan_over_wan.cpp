#include "ui/wake_on_lan_over_wan.h"

#include "foundation/address_book_record_lists.h"
#include "foundation/global_vars.h"
#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "server/rest_functions.h"
#include "server/web_api_bases.h"
#include "watchthreads/stoppable_wait.h"

namespace {

const QString kWanSearchTag = QStringLiteral("[TTHWakeOnLanOverWan.GetClientSameIpAddressPublic]");

}  // namespace

TTHWakeOnLanOverWan::TTHWakeOnLanOverWan(WakeOnLanOverWanParts parts) : FParts(std::move(parts)) {}

TTHWakeOnLanOverWan::~TTHWakeOnLanOverWan() {
    _Terminate = true;
    FThread.request_stop();
    if (FThread.joinable())
        FThread.join();
}

void TTHWakeOnLanOverWan::SetTarget(const QString& ipaddress_public, const QString& ipaddress_lan,
                                    const QString& id_to_wol, const QString& mac_addresses) {
    _ipaddress_public = ipaddress_public;
    _ipaddress_lan = ipaddress_lan;
    _id_to_wol = id_to_wol;
    _mac_addresses = mac_addresses;
}

void TTHWakeOnLanOverWan::Start() {
    if (!FThread.joinable())
        FThread = std::jthread([this](std::stop_token stop) { Execute(stop); });
}

void TTHWakeOnLanOverWan::Execute(const std::stop_token& stop) {
    GF_WriteLog(QStringLiteral("[TTHWakeOnLanOverWan.Execute] Start "), false);
    const auto stopped = [this, &stop] { return _Terminate.load() || stop.stop_requested(); };
    while (!stopped()) {
        WaitUnlessStopped(kDelay, stopped);
        if (stopped())
            break;
        if (_ipaddress_public.isEmpty() || _ipaddress_lan.isEmpty() || _id_to_wol.isEmpty())
            break;
        GetClientSameIpAddressPublic();
    }
    _Terminate = true;
    GF_WriteLog(QStringLiteral("[TTHWakeOnLanOverWan.Execute]"), false);
}

std::vector<TTHWakeOnLanOverWan::Request> TTHWakeOnLanOverWan::RelayRequests(const std::vector<TClientsSameLan>& clients,
                                                                           const QString& id_to_wol,
                                                                           const QString& knownAddresses) {
    // The relays broadcast the target's own addresses: an installation's own list would wake
    // machines already awake. The target itself, off-line, is never asked.
    QString target = knownAddresses;
    for (const TClientsSameLan& client : clients)
        if (client.id_remote == id_to_wol && !client.mac_address.isEmpty())
            target = client.mac_address;
    std::vector<Request> requests;
    if (target.isEmpty())
        return requests;
    for (const TClientsSameLan& client : clients) {
        if (client.id_remote == id_to_wol || client.id_remote.isEmpty() || client.mac_address.isEmpty())
            continue;
        requests.push_back({client.id_remote, target, requests.empty() ? QStringLiteral("1") : QStringLiteral("0")});
        if (int(requests.size()) == kMaxRelays)
            break;
    }
    return requests;
}

void TTHWakeOnLanOverWan::GetClientSameIpAddressPublic() {
    GF_WriteLog(kWanSearchTag + QStringLiteral(" START "), true);
    try {
        TRestFunctions2_0 rest;
        rest.SetHostURL(WebApiBase());
        rest.setAccessTokenRestApi(GV_TokenRestApiInfo.get().sToken);
        rest.setToken(GV_OperatorInfo.get().sToken);
        if (!rest.GetAllClientSameLan(_ipaddress_public, _ipaddress_lan)) {
            GF_WriteLog(kWanSearchTag + QStringLiteral(" error raised, with message : ") + rest.getErrID() +
                            QLatin1Char(' ') + rest.getErrDescr(),
                        true);
        } else if (const auto& clients = rest.ClientsSameLanList(); clients && !clients->empty()) {
            for (const Request& request : RelayRequests(*clients, _id_to_wol, _mac_addresses)) {
                GF_WriteLog(kWanSearchTag +
                                QStringLiteral(" PrimaryForm.SendToClientToWakeUpAnotherClient PCSL.mac_address: ") +
                                OutsideTextForLog(request.mac_addresses),
                            true);
                if (FParts.sendToClient)
                    FParts.sendToClient(request.destClient, _id_to_wol, request.mac_addresses, request.giveSocketMsgBack);
            }
        }
    } catch (const std::exception& error) {
        GF_WriteLog(kWanSearchTag + QStringLiteral(" error raised, with message : ") + QString::fromUtf8(error.what()), true);
    } catch (...) {
        GF_WriteLog(kWanSearchTag + QStringLiteral(" error raised, with message : unknown error"), true);
    }
    _Terminate = true;
}
