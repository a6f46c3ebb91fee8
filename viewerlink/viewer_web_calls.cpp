#include "viewerlink/viewer_web_calls.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/task_group.h"
#include "server/login_frames.h"
#include "server/model_functions.h"
#include "server/rest_thread.h"

#include <exception>
#include <future>
#include <memory>

namespace {

QString ErrorOf(const TRestThread& worker) { return worker.getErrID() + QStringLiteral(" - ") + worker.getErrDescr(); }

void Run(TRestThread& worker) {
    worker.Start();
    worker.WaitWithoutBlockingApp();
}

// This computer as oControlconnecthost describes it.
void SetOwnComputer(TRestThread& worker, const QString& hostId) {
    const LoginFrameFacts own = CurrentLoginFacts(QString(), {});
    const CT_TOperatorInfo operatorInfo = GV_OperatorInfo;
    worker.SetIdRemote(own.idRemote);
    worker.SetPasswordRemote(own.accessPassword);
    worker.SetVersionRemote(GV_VersionFull);
    worker.SetGatewayId(QStringLiteral("1"));
    worker.SetIdTargetRemote(hostId);
    worker.SetCountry(own.country);
    worker.SetLanguage(own.language);
    worker.SetIpaddressLan(own.ipAddressLan);
    worker.SetOsVersionNumber(own.osVersionNumber);
    worker.SetOsVersionFull(own.osVersionFull);
    worker.SetComputerName(own.computerName);
    worker.SetComputerDescr(own.computerDescr);
    worker.SetOrganizationName(own.organizationName);
    worker.setDevice(QStringLiteral("PC"));
    worker.SetDeviceGuid(own.deviceGuid);
    worker.setRemoteGuid(own.remoteGuid);
    worker.SetMasterAccountId(operatorInfo.sIdMasterAccout);
    worker.SetUsername(GV_MultiUser ? GV_SessionUserName.get() : QStringLiteral("SYSTEM"));
    worker.set_OperatorInfo(MF_CopyOperatorInfo(operatorInfo));
}

ControlledHost HostOf(const TRestThread& worker) {
    return ControlledHost{
        .computer_descr = worker.GetComputerDescr(),
        .computer_name = worker.GetComputerName(),
        .country = worker.GetCountry(),
        .ipaddress_lan = worker.GetIpaddressLan(),
        .ipaddress_public = worker.GetIpaddressPublic(),
        .language = worker.GetLanguage(),
        .organization_name = worker.GetOrganizationName(),
        .os_version_number = worker.GetOsVersionNumber(),
        .os_version_full = worker.GetOsVersionFull(),
        .username = worker.GetUsername(),
        .version_remote = worker.GetVersionRemote(),
        .screen_height = worker.GetScreenHeight(),
        .screen_width = worker.GetScreenWidth(),
        .device = worker.getDevice(),
        .session_id = worker.getIdSession(),
        .pc_cpu = worker.GetPCCpu(),
        .notallowaddaddressbook = worker.GetNotAllowAddAddressbook(),
        .mac_address = worker.MacAddresses(),
        .guid_host = worker.GetHostGuid(),
        .serviceInstalled = worker.GetServiceInstalled(),
        .pc_ram = worker.GetPCRam(),
        .active_monitor = worker.GetActiveMonitor(),
        .num_monitor = worker.GetNumMonitor(),
    };
}

}  // namespace

IceServerMap RequestIceServersHoldingTheThread() {
    // Its wait runs a local event loop, which then belongs to a task of the process's group: the
    // caller waits for the answer alone, and nothing queued for its thread runs meanwhile.
    auto answer = std::make_shared<std::promise<IceServerMap>>();
    std::future<IceServerMap> servers = answer->get_future();
    ProcessTasks().Launch([answer](std::stop_token) { answer->set_value(RequestIceServersToServer()); });
    try {
        return servers.get();
    } catch (const std::future_error& e) {
        // The process is ending: its group starts no task, and the request was dropped unmade.
        GF_WriteLog(QStringLiteral("[RequestIceServersHoldingTheThread] EX ") + QString::fromUtf8(e.what()), true);
        return {};
    }
}

void DoCloseConnectionStats(const QString& IdStats) {
    try {
        TRestThread worker(oEndStat);
        worker.SetIdStats(IdStats);
        Run(worker);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoCloseConnectionStats] EX ") + QString::fromUtf8(e.what()), true);
    }
}

std::optional<ControlledHost> RequestControlConnectHost(const QString& hostId) {
    try {
        TRestThread worker(oControlconnecthost);
        SetOwnComputer(worker, hostId);
        Run(worker);
        if (worker.get_result())
            return HostOf(worker);
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoControlConnectToHost] Er: ") + ErrorOf(worker), true);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoControlConnectToHost] EX ") + QString::fromUtf8(e.what()), true);
    }
    return std::nullopt;
}

std::optional<QString> RequestAddressBookGroups() {
    try {
        TRestThread worker(oGetGroups2);
        Run(worker);
        if (worker.get_result())
            return worker.JsonResultTXT();
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoGetADBGRoup] Err: ") + ErrorOf(worker), true);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoGetADBGRoup] EX ") + QString::fromUtf8(e.what()), true);
    }
    return std::nullopt;
}

std::optional<QString> RequestConnectionStats(const QString& linkHostId, const ConnectionStatsReport& report) {
    try {
        TRestThread worker(oSetStats);
        worker.SetIdRemoteHost(linkHostId);
        worker.SetGuidRemoteHost(report.GuidHost);
        worker.SetCandidateTypeHost(report.RemoteCandidateType);
        worker.SetIpWanHost(report.RemoteIP);
        worker.SetCandidateIpHost(report.RemoteCandidateIp);
        worker.SetCandidateProtocolHost(report.RemoteCandidateProtocol);
        worker.SetIdRemoteControl(GV_IDRemote);
        worker.SetGuidRemoteControl(GV_GuidRemote);
        worker.SetCandidateTypeControl(report.LocalCandidateType);
        worker.SetIpWanControl(GV_ComputerInfo.get().Ip);
        worker.SetCandidateIpControl(report.LocalCandidateIp);
        worker.SetCandidateProtocolControl(report.LocalCandidateProtocol);
        worker.SetIdUser(GV_OperatorInfo.get().sOperatorID);
        Run(worker);
        if (worker.get_result())
            return worker.GetIdStats();
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoRegConnectionStats] Er: ") + ErrorOf(worker), true);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoRegConnectionStats] EX ") + QString::fromUtf8(e.what()), true);
    }
    return std::nullopt;
}
