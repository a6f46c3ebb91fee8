// Host side: a controller's liveness answer, its questions about its rights, the host's desktop and
// the host itself, its request to restart a frozen stream, and its requests to the host program.
#include "desktopcontrol/host_text_handlers.h"

#include "desktopcontrol/controllers/controller_service.h"
#include "desktopcontrol/host_status_messages.h"
#include "desktopcontrol/input/input_service.h"
#include "desktopcontrol/peer_text_dispatch.h"
#include "desktopcontrol/screen/screen_service.h"
#include "desktopcontrol/session/session_event_table.h"
#include "foundation/session_desktop_tests.h"
#include "transport/peer_gate.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"

void HostImAlive(const peer_message::HeartBeatAnswer&, const THostTextCall& Call) {
    Call.Session.Controllers.SetAlive(Call.Id);
}

void HostRightsRequest(const peer_message::RightsRequest&, const THostTextCall& Call) {
    const std::shared_ptr<IPeer> peer = Call.HeldPeer();
    if (!PeerGate::Admits(peer.get(), PeerAction::ControllerWord))
        return;
    Call.Log(QStringLiteral("[ClientWebRTCReceiveData] GC_RERIGHTS sending rights to control ") + Call.Id);
    const TPeerInfo rights = Call.Sender->Info();
    if (!Call.Session.Controllers.SendRights(Call.Id, rights.OnlyWieving, rights.ShareFiles, rights.PrivateMode))
        Call.Log(QStringLiteral("[ClientWebRTCOnStatusChanged] SENDING FAILS "));
}

void HostGUIStateRequest(const peer_message::DesktopStateRequest&, const THostTextCall& Call) {
    const std::shared_ptr<IPeer> peer = Call.HeldPeer();
    if (!peer)
        return;
    bool shellRunning = false;
    const bool desktopShown = IsInteractiveDesktopActive(shellRunning);
    peer->SendDataToPeer(GUIStatusMessage(desktopShown, shellRunning));
}

void HostRestartStreaming(const peer_message::StreamRestartRequest&, const THostTextCall& Call) {
    Call.Session.Screen.RestartStreaming();
}

void HostAnswerInfoRequest(const peer_message::HostInfoRequest&, const THostTextCall& Call) {
    Call.Session.Controllers.SendHostInfo(Call.Id);
}

namespace {

void RaiseProgramRequest(const THostTextCall& Call, const QString& Message) {
    Call.Session.Parts.Events.Current()->Raise(control_event::OnReceiveCMDAppMessage{Call.Id, Message});
}

}  // namespace

void HostExec(const peer_message::ProgramRequest& Message, const THostTextCall& Call) {
    const QString& request = Message.Request;
    if (request == QLatin1String("CCall")) {
        Call.Session.Controllers.SetEndReason(Call.Id, TControlEndReason::ControllerLeft);
        Call.Session.CloseControllerCall(Call.Id);
        return;
    }
    if (request == QLatin1String("CInvCon")) {
        RaiseProgramRequest(Call, QStringLiteral("CInvCon|") + Message.Argument);
        return;
    }
    if (request != QLatin1String("CAutoUpdate") && request != QLatin1String("CReboot") &&
        request != QLatin1String("CRebPC"))
        return;
    // Updating, restarting the program or the computer: a controller that may only watch may not.
    if (!PeerGate::Admits(Call.Sender.get(), PeerAction::ProgramRequest)) {
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData]: Exec ") + request + QStringLiteral(" refused: ") + Call.Id +
                     QStringLiteral(" may only watch"),
                 true);
        return;
    }
    RaiseProgramRequest(Call, request);
}

void HostTypeText(const peer_message::TypeTextRequest& Message, const THostTextCall& Call) {
    if (!Message.Value.isEmpty())
        Call.Session.Input.TypeText(Message.Value);
}

void HostLogonQuestion(const peer_message::LogonQuestion& Message, const THostTextCall& Call) {
    // An unlocked session is not answered.
    if (Call.Sender->Info().OnlyWieving || Message.Text.isEmpty() || !Call.Session.SessionLocked())
        return;
    Call.SendSecured(Call.Id, EncodePeerMessage(peer_message::LogonAnswer{Message.Text, true}));
}
