#include "desktopcontrol/one_shot_threads.h"

#include "transport/peer_command_json.h"
#include "transport/webrtc_client_vcl.h"

TTHReceiveDataThreadOLD::TTHReceiveDataThreadOLD(TDesktopControlRef AControl, std::shared_ptr<IPeer> ASender,
                                                 QString AData)
    : FControl(std::move(AControl)), FSender(std::move(ASender)), FData(std::move(AData)) {}

void TTHReceiveDataThreadOLD::Execute() const {
    WithDesktopControl(FControl, [&](IDesktopControl& control) { control.ClientWebRTCReceiveData(FSender, FData); });
}

TTHReceiveDataThread::TTHReceiveDataThread(TDesktopControlRef AControl, std::shared_ptr<IPeer> ASender,
                                           const QString& JsonMSG)
    : FControl(std::move(AControl)), FSender(std::move(ASender)), FJsonData(JSON_ParseText(JsonMSG)) {}

void TTHReceiveDataThread::Execute() const {
    if (!FJsonData)
        return;
    WithDesktopControl(FControl,
                       [&](IDesktopControl& control) { control.ClientWebRTCReceiveDataJSON(FSender, *FJsonData); });
}

TZRTCRenderFrameThread::TZRTCRenderFrameThread(TDesktopControlRef AControl, TFrame Frame)
    : FControl(std::move(AControl)), FFrame(std::move(Frame)) {}

void TZRTCRenderFrameThread::Execute() const {
    WithDesktopControl(FControl, [&](IDesktopControl& control) {
        // Held for the call; a client that is gone, or another one, is not passed on.
        const std::shared_ptr<TWebRtcClientVcl> client = control.GetClientWebRTC();
        TWebRtcClientVcl* const sender = client.get() == FFrame.Sender ? FFrame.Sender : nullptr;
        control.ClientWebRTCRenderFrame(sender, FFrame.Local, FFrame.YuvFrame, FFrame.Rotation, FFrame.id, FFrame.width,
                                        FFrame.height);
    });
}

TTHCloseCall::TTHCloseCall(TDesktopControlRef DesktopControl, QString IdPeer)
    : _DesktopControl(std::move(DesktopControl)), _IdPeer(std::move(IdPeer)) {}

void TTHCloseCall::Execute() const {
    if (_IdPeer.isEmpty())
        return;
    WithDesktopControl(_DesktopControl, [&](IDesktopControl& control) { control.ReqCloseCall(_IdPeer); });
}

