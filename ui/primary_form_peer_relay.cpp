// The main window's end of the relayed peer messages.

#include "ui/primary_form_peer_relay.h"

#include "companions/tray_messages.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "server/viewer_links.h"
#include "transport/webrtc_client_vcl.h"
#include "ui/incoming_connection_prompt.h"
#include "ui/message_functions.h"

namespace {

constexpr int kWakeOnLanNoticeMs = 5000;
constexpr int kAnswerYes = 1;

PeerMessageRelayParts RelayParts(PrimaryFormPeerRelay& window, const PrimaryFormPeerRelayParts& parts,
                                 std::optional<IncomingAdmission>& admission,
                                 std::optional<ReceivedInvitations>& invitations) {
    PeerMessageRelayParts relay{.window = &window, .viewerLinks = parts.viewerLinks, .hub = parts.hub,
                                .rtcClient = parts.rtcClient};
    if (parts.connection) {
        invitations.emplace(ReceivedInvitationsParts{
            .window = &window, .connection = parts.connection, .userDatabase = GV_UserDB.load()});
        invitations->BindToRelay(relay);
    }
    if (parts.rtcClient && parts.desktopControl)
        relay.admit = [&admission](const ReceivedPeerMessage& message) {
            if (admission)
                admission->Admit(message);
        };
    return relay;
}

}  // namespace

PrimaryFormPeerRelay::PrimaryFormPeerRelay(PrimaryFormPeerRelayParts parts)
    : FParts(std::move(parts)),
      FClientEvents(RtcClientEventHandlersParts{.hub = FParts.hub}),
      FRelay(RelayParts(*this, FParts, FAdmission, FInvitations)) {
    if (FParts.rtcClient && FParts.desktopControl) {
        FPeers.emplace(FParts.rtcClient, RtcAdmissionPeers::ThroughSession(*FParts.desktopControl));
        FAdmission.emplace(IncomingAdmissionParts{.window = this,
                                                  .peers = &*FPeers,
                                                  .hub = FParts.hub,
                                                  .initializeClientRTCConnection = FParts.initializeClientRTCConnection,
                                                  .nativeLibraryFolder = RtcLibraryFolder.get()});
    }
    // This side's descriptions and candidates go out as peer messages through the hub.
    if (FParts.rtcClient)
        FClientEvents.Bind(*FParts.rtcClient);
}

PrimaryFormPeerRelay::~PrimaryFormPeerRelay() {
    if (FParts.rtcClient)
        RtcClientEventHandlers::Unbind(*FParts.rtcClient);
}

void PrimaryFormPeerRelay::wakeonlan(const QString& addresses) {
    if (FParts.wakeOnLan)
        FParts.wakeOnLan(addresses);
}

void PrimaryFormPeerRelay::ShowWakeOnLanSent() {
    MU_ShowInfo(QStringLiteral("Wake-on-lan"), QStringLiteral("Wake-On-Lan command sent to the computer"), {},
                kWakeOnLanNoticeMs);
}

void PrimaryFormPeerRelay::DisconnectControl(const QString& controllerId, CT_TReasonsToDisconnect reason) {
    if (FParts.disconnectControl)
        FParts.disconnectControl(controllerId, reason);
}

void PrimaryFormPeerRelay::CloseIncomingConnectionPrompt(const QString& controllerId) {
    ::CloseIncomingConnectionPrompt(controllerId);
}

void PrimaryFormPeerRelay::trayBalloon(const QString& title, const QString& text) {
    GF_ShowTrayIconBalloon(title, text, -1, QStringLiteral("bi_none"));
}

bool PrimaryFormPeerRelay::AskNotice(const QString& text) {
    return MU_AskConfirm(QStringLiteral("Notice"), text) == kAnswerYes;
}

void PrimaryFormPeerRelay::BringAppToFront() {
    if (FParts.bringToFront)
        FParts.bringToFront();
}

IncomingPromptAnswer PrimaryFormPeerRelay::ShowIncomingConnectionPrompt(const IncomingPromptRequest& request) {
    return ::ShowIncomingConnectionPrompt(request);
}

void PrimaryFormPeerRelay::DisconnectAndCloseTab(const QString& hostId) {
    FParts.viewerLinks->SendCommandToViewer(hostId, ViewerCommand::DisconnectAndClose);
}
