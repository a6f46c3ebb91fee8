#include "server/incoming_admission.h"

#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "foundation/outside_json_reader.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"
#include "server/connection_restriction.h"
#include "server/peer_message_envelope.h"
#include "server/peer_values_reader.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace {

const QString kWhere = QStringLiteral("[TPrimaryForm.DoOnPeerMessage]");

void Log(const QString& line) { GF_WriteLog(kWhere + QStringLiteral(":init") + line, false); }

// Default relay servers are the controller's choice only on the global signalling host.
bool OnGlobalSignallingHost() {
    const QString global = Deployment::endpoints().globalSignallingHost;
    return !global.isEmpty() && GV_WebSocketHost.get().compare(global, Qt::CaseInsensitive) == 0;
}

}  // namespace

TZRTCVideoQualty RequestedVideoQuality(const QString& setting) {
    static const struct {
        const char* name;
        TZRTCVideoQualty level;
    } kLevels[] = {{"VQ_Poor", VQ_Poor}, {"VQ_Lower", VQ_Lower}, {"VQ_Medium", VQ_Medium}, {"VQ_Highest", VQ_Highest}};
    for (const auto& entry : kLevels)
        if (setting == QLatin1String(entry.name))
            return entry.level;
    return VQ_Medium;
}

void UAreNotAllowedToconnect(IRemoteMainForm& hub, const QString& peer) {
    GF_WriteLog(QStringLiteral("[UAreNotAllowedToconnect] : ") + OutsideTextForLog(peer, 40), false);
    hub.SendToSocketServer(PrepareJSONMessage({.peer = peer, .type = QStringLiteral("notallowed")}));
}

IncomingAdmission::IncomingAdmission(IncomingAdmissionParts parts) : FParts(std::move(parts)) {}

void IncomingAdmission::Admit(const ReceivedPeerMessage& message) {
    const QString controller = message.from;
    const QString setting = message.frame.text("VideoSetting");
    GV_IncomingVideoQuality = RequestedVideoQuality(setting);
    Log(QStringLiteral(" connection with ") + OutsideTextForLog(setting, 20));
    Log(QStringLiteral(" control if is connected with ") + OutsideTextForLog(controller, 40));
    try {
        FParts.window->DisconnectAndCloseTab(controller);
    } catch (const std::exception& e) {
        Log(QStringLiteral(" DisconnectAndCloseTab EX: ") + QString::fromUtf8(e.what()));
    }

    TPeerValues values = GetIntPeeerMessage(message.frame);
    if (!GF_IsIDOrIPAllowed(controller, values.Ipaddress_public)) {
        UAreNotAllowedToconnect(*FParts.hub, controller);
        return;
    }
    if (values.NeedApprovation && !Approved(controller, values))
        return;

    if (FParts.peers->CountPeer() == 0)
        Activate(controller, values);
    if (FParts.peers->ContainPeer(controller)) {
        Log(QStringLiteral(" close Call ") + OutsideTextForLog(controller, 40));
        FParts.peers->CloseCall(controller);
        Log(QStringLiteral(" add Peer ") + OutsideTextForLog(controller, 40) + QLatin1Char('|') + OutsideTextForLog(values.Device, 20));
    }
    const int32_t endpoint = FParts.peers->FindEndPoint();
    if (endpoint >= kEndpointSlots)
        return;  // the controller's connection thread times out on its own
    const bool forceGdi = ForceGdiCaptureMarker();
    Log(QStringLiteral(" AddPeer ") + OutsideTextForLog(controller, 40) + QLatin1Char('|') + OutsideTextForLog(values.Device, 20));
    FParts.peers->AddPeer(controller, endpoint, values, forceGdi);
    FParts.peers->CreateOffer(controller);
}

// False when the controller was refused (answered) or a newer prompt took over (nothing sent).
bool IncomingAdmission::Approved(const QString& controller, TPeerValues& values) {
    FParts.window->BringAppToFront();
    const uint64_t mine = ++FNewestPrompt;
    const IncomingPromptAnswer answer = FParts.window->ShowIncomingConnectionPrompt({.allowFileSharing = values.ShareFiles,
                                                                                     .allowOnlyVieving = values.AllowOnlyWieving,
                                                                                     .shareClipboard = values.ShareClipboard,
                                                                                     .idIncomingConnection = controller,
                                                                                     .pcNameIncomingConnection = values.Computer_descr,
                                                                                     .ipIncomingConnection = values.Ipaddress_public});
    if (mine != FNewestPrompt)
        return false;  // a newer prompt was answered meanwhile; this one changes nothing
    if (answer.aborted) {
        UAreNotAllowedToconnect(*FParts.hub, controller);
        return false;
    }
    values.ShareFiles = answer.allowFileSharing;
    values.AllowOnlyWieving = answer.allowOnlyVieving;
    values.ShareClipboard = answer.shareClipboard;
    values.PrivateMode = false;
    Log(QStringLiteral(" Connection accepted from ") + OutsideTextForLog(controller, 40) +
        (values.ShareFiles ? QStringLiteral(" ShareFiles on") : QString()) +
        (!values.AllowOnlyWieving ? QStringLiteral(" Control on") : QString()) +
        (values.ShareClipboard ? QStringLiteral(" ShareClipboard on") : QString()));
    return true;
}

void IncomingAdmission::Activate(const QString& controller, const TPeerValues& values) {
    Log(QStringLiteral(" InitializeClientRTCConnection ") + GF_VideoCodecNumberToName(int(values.VideoCodec)));
    const bool defaultServers = OnGlobalSignallingHost() ? values.UseDefaultICE : true;
    if (FParts.initializeClientRTCConnection && !FParts.initializeClientRTCConnection(true, defaultServers, values.VideoCodec))
        Log(QStringLiteral(" InitializeClientRTCConnection failed for ") + OutsideTextForLog(controller, 40));
}

bool IncomingAdmission::ForceGdiCaptureMarker() {
    const QString marker = QDir(FParts.nativeLibraryFolder).filePath(QStringLiteral("ForceGDICapture"));
    const bool exists = !FParts.nativeLibraryFolder.isEmpty() && QFileInfo::exists(marker);
    GV_ForceGDICapture = exists;
    GF_WriteLog(kWhere + QLatin1Char(' ') + marker + (exists ? QStringLiteral(" exists ") : QStringLiteral(" not exists ")), false);
    return exists;
}
