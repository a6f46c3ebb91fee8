// Host side: what the host tells its controllers about its desktop and their rights (the privacy
// mode and the monitors are the screen service's). Controller side: the commands a controller
// sends to a mobile-device host.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/host_status_messages.h"
#include "foundation/session_desktop_tests.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"
#include "transport/webrtc_client_vcl.h"

void TZRTCDesktopControl::SendGUIStatus(const QString& idPeer) {
    try {
        bool shellRunning = false;
        const bool desktopShown = IsInteractiveDesktopActive(shellRunning);
        SendText("SendGUIStatus", idPeer, GUIStatusMessage(desktopShown, shellRunning), true);
    } catch (...) {
        WriteLog(QStringLiteral("[SendGUIStatus] EX ") + CurrentExceptionText(), true, false);
    }
}

void TZRTCDesktopControl::SendHostInfo(const QString& idPeer) {
    const QString text = EncodePeerMessage(peer_message::HostInfoReport{});
    WriteLog(QStringLiteral("[SendHostInfo] : ") + text, false, false);
    SendText("SendHostInfo", idPeer, text, true);
}

bool TZRTCDesktopControl::SendRigthsToControl(const QString& id, bool OnlyWieving, bool ShareFiles, bool PrivateMode) {
    try {
        uint64_t channel = 0;
        return SecureSendPackToPeer(id, PkT_TXT, RightsMessage(OnlyWieving, ShareFiles, PrivateMode), channel, false,
                                    QByteArray(), kSecureSendTimeoutMs);
    } catch (...) {
        WriteLog(QStringLiteral("[SendRigthsToControl] :ex ") + CurrentExceptionText(), true, false);
        return false;
    }
}

void TZRTCDesktopControl::SendDeviceCommand(const char* Operation, const TPeerRef& Peer,
                                            peer_message::DeviceButton Button) {
    if (!Peer)
        return;
    const QString text = EncodePeerMessage(Button);
    WriteLog(QStringLiteral("[%1] ").arg(QLatin1String(Operation)) + text, false, false);
    SendText(Operation, Peer->GetIdPeer(), text, true);
}

namespace {
using TDeviceButton = peer_message::DeviceButton::Button;
}  // namespace

void TZRTCDesktopControl::SendRotateScreen(const TPeerRef& Peer) {
    SendDeviceCommand("SendRotateScreen", Peer, {TDeviceButton::Rotate});
}
void TZRTCDesktopControl::SendLockToDevice(const TPeerRef& Peer) {
    SendDeviceCommand("SendLockToDevice", Peer, {TDeviceButton::Lock});
}
void TZRTCDesktopControl::SendBackToDevice(const TPeerRef& Peer) {
    SendDeviceCommand("SendBackToDevice", Peer, {TDeviceButton::Back});
}
void TZRTCDesktopControl::SendRecentsToDevice(const TPeerRef& Peer) {
    SendDeviceCommand("SendRecentsToDevice", Peer, {TDeviceButton::Recents});
}
void TZRTCDesktopControl::SendVolumeUpToDevice(const TPeerRef& Peer) {
    SendDeviceCommand("SendVolumeUpToDevice", Peer, {TDeviceButton::VolumeUp});
}
void TZRTCDesktopControl::SendVolumeDownToDevice(const TPeerRef& Peer) {
    SendDeviceCommand("SendVolumeDownToDevice", Peer, {TDeviceButton::VolumeDown});
}
void TZRTCDesktopControl::SendPowerToDevice(const TPeerRef& Peer) {
    SendDeviceCommand("SendPowerToDevice", Peer, {TDeviceButton::Power});
}
void TZRTCDesktopControl::SendSettingsToDevice(const TPeerRef& Peer) {
    SendDeviceCommand("SendSettingsToDevice", Peer, {TDeviceButton::Settings});
}
void TZRTCDesktopControl::SendHomeToDevice(const TPeerRef& Peer) {
    SendDeviceCommand("SendHomeToDevice", Peer, {TDeviceButton::Home});
}
