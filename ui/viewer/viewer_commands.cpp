// The viewer's requests to its host: direct texts on the main data channel, secured texts (the
// guarded send the session component uses, retried for 3000 ms on the viewer's own peer), chat,
// and the commands an Android host takes through the session component.
#include "ui/viewer/zrtc_win_viewer.h"

#include "desktopcontrol/secure_pack_send.h"
#include "foundation/date_time_utils.h"
#include "foundation/exception_text.h"
#include "foundation/pack_conversions.h"
#include "transport/peer.h"
#include "transport/protocol/peer_codec.h"

using namespace peer_message;

namespace {

constexpr double kInvitationDays = 1.0 / 24.0;  // an invitation token expires after an hour

QString Bracketed(const char* Operation) { return QLatin1Char('[') + QLatin1String(Operation) + QLatin1Char(']'); }

}  // namespace

bool TZRTCWinViewer::SecureSend(TPackType Kind, const QString& Text, const QByteArray& Bytes) {
    const std::shared_ptr<TPeer> held = FPeer;
    if (!held)
        return false;
    const TSecureSendLink link{
        [this](const QString& id) -> std::shared_ptr<IPeer> {
            const std::shared_ptr<TPeer> peer = FPeer;
            return peer && peer->GetIdPeer() == id ? peer : nullptr;
        },
        [this](const QString& Line, bool Error) { WriteLog(Line, Error, false); }};
    uint64_t channel = 0;
    return SecureSendPack(link, TSecurePack{.idPeer = held->GetIdPeer(), .SendType = Kind, .msg_txt = Text, .msg_data = Bytes},
                          channel);
}

void TZRTCWinViewer::SendDirect(const char* Operation, const QString& Text) {
    if (Text.isEmpty())
        return;  // a message the codec could not write (logged there)
    try {
        if (const std::shared_ptr<TPeer> peer = FPeer)
            peer->SendDataToPeer(Text);
    } catch (...) {
        WriteLog(Bracketed(Operation) + QStringLiteral(" EX ") + CurrentExceptionText(), false, false);
    }
}

void TZRTCWinViewer::SendSecured(const char* Operation, const QString& Text, const QString& FailureLine) {
    if (Text.isEmpty())
        return;  // a message the codec could not write (logged there)
    try {
        if (!FPeer.get())
            return;
        if (!SecureSend(PkT_TXT, Text) && !FailureLine.isEmpty())
            WriteLog(FailureLine, true, false);
    } catch (...) {
        WriteLog(Bracketed(Operation) + QStringLiteral(" EX ") + CurrentExceptionText(), false, false);
    }
}

// --- Host restarts and queries -----------------------------------------------------------------

void TZRTCWinViewer::SendHostRestart(const char* Operation, const QString& Text) {
    if (!FPeer.get())
        return;
    SendDirect(Operation, Text);
    RunningAutoUpdate = true;
}

void TZRTCWinViewer::SendAutoUpdate() {
    SendHostRestart("SendAutoUpdate", EncodePeerMessage(ProgramRequest{.Request = QStringLiteral("CAutoUpdate")}));
}
void TZRTCWinViewer::SendRebootRemote() {
    SendHostRestart("SendRebootRemote", EncodePeerMessage(ProgramRequest{.Request = QStringLiteral("CReboot")}));
}
void TZRTCWinViewer::SendRebootPC() {
    SendHostRestart("SendRebootPC", EncodePeerMessage(ProgramRequest{.Request = QStringLiteral("CRebPC")}));
}

void TZRTCWinViewer::SendReadClipbrdSignal() {
    if (!FPeer.get())
        return;
    SendSecured("SendReadClipbrdSignal", EncodePeerMessage(ClipboardReadRequest{}));
    RunningAutoUpdate = true;
}

void TZRTCWinViewer::SendYouAreFreezed() { SendDirect("SendYouAreFreezed", EncodePeerMessage(StreamRestartRequest{})); }

void TZRTCWinViewer::QueryGUIStatus() { SendDirect("QueryGUIStatus", EncodePeerMessage(DesktopStateRequest{})); }

void TZRTCWinViewer::SendDoPaste() {
    if (OnlyViewing())
        return;
    try {
        if (const std::shared_ptr<TPeer> peer = FPeer)
            peer->SendDataToPeerC(EncodePeerMessage(SpecialPasteRequest{.FromViewer = true}));
    } catch (...) {
        WriteLog(QStringLiteral("[SendDoPaste] EX ") + CurrentExceptionText(), false, false);
    }
}

void TZRTCWinViewer::GetClipBoard() { SendSecured("GetClipBoard", EncodePeerMessage(ClipboardRequest{})); }

void TZRTCWinViewer::RequestMonitorResolutions() {
    SendSecured("RequestMonitorResolutions", EncodePeerMessage(MonitorModesRequest{}),
                QStringLiteral("[TZRTCWinViewer.RequestMonitorResolutions] fails "));
}

void TZRTCWinViewer::RequestInfoMonitor() {
    SendSecured("RequestInfoMonitor", EncodePeerMessage(ScreenRequest{QStringLiteral("Screen")}),
                QStringLiteral("[TZRTCWinViewer.RequestInfoMonitor] fails "));
}

void TZRTCWinViewer::RequestHostInfo() {
    SendSecured("RequestHostInfo", EncodePeerMessage(HostInfoRequest{}),
                QStringLiteral("[TZRTCWinViewer.RequestHostInfo] fails "));
}

void TZRTCWinViewer::RequestControlRights() { SendSecured("RequestControlRights", EncodePeerMessage(RightsRequest{})); }

// --- Monitors, resolution, quality, privacy ----------------------------------------------------

void TZRTCWinViewer::ChangeScreenResolution(const TZRTCScreenResolution& SCRSettings) {
    const QString text =
        EncodePeerMessage(DisplayModeChoice{.ModeId = SCRSettings.id, .Name = SCRSettings.Name, .Monitor = ActiveMonitor()});
    WriteLog(QStringLiteral("[ChangeScreenResolution] send ") + text, false, false);
    SendDirect("ChangeScreenResolution", text);
}

void TZRTCWinViewer::RequestChangetActiveMonitor(int32_t Requested) {
    const int32_t current = ActiveMonitor();
    WriteLog(QStringLiteral("[RequestChangetActiveMonitor] : from ") + QString::number(Requested) + QStringLiteral(" to ") +
                 QString::number(current),
             false, false);
    if (Requested == current)
        return;
    SendSecured("RequestChangetActiveMonitor", EncodePeerMessage(ActiveMonitorChoice{Requested}));
}

void TZRTCWinViewer::SendChangeVideoQuality(TZRTCVideoQualty VQuality) {
    if (!FPeer.get()) {
        WriteLog(QStringLiteral("[SendChangeVideoQuality] Peer not found"), true, false);
        return;
    }
    if (VQuality == VQ_NONE || VideoQualityName(VQuality) == QLatin1String("VQ_NONE"))
        return;
    SendSecured("SendChangeVideoQuality", EncodePeerMessage(VideoQualityChoice{VideoQualityName(VQuality)}));
}

void TZRTCWinViewer::SetPrivacyMode(bool Activate, const QString& MsgToShow, const QString& WindowTitle) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (!peer)
        return;
    const QString text = EncodePeerMessage(Activate ? PrivacyScreenRequest{QStringLiteral("1"), MsgToShow, WindowTitle}
                                                    : PrivacyScreenRequest{QStringLiteral("0")});
    WriteLog(QStringLiteral("[RequestBlackScreen] ") + text + QStringLiteral(" to ") + peer->GetIdPeer(), false, false);
    SendSecured("SetPrivacyMode", text);
}

void TZRTCWinViewer::GetPrivacyModeStatus() { SendSecured("GetPrivacyModeStatus", EncodePeerMessage(PrivacyScreenRequest{QStringLiteral("2")})); }

// --- Invitation and chat -----------------------------------------------------------------------

void TZRTCWinViewer::SendRevConnection() {
    try {
        const std::shared_ptr<IDesktopControl> control = DesktopControl();
        if (!control || !FPeer.get())
            return;
        const QString expiry = DateTimeToStamp14(UTCNow() + kInvitationDays);
        const QString token = ScrambleTokenHex(expiry + control->GetID() + control->GetPassword());
        SendDirect("SendRevConnection",
                   EncodePeerMessage(ProgramRequest{.Request = QStringLiteral("CInvCon"), .Argument = token}));
    } catch (...) {
        WriteLog(QStringLiteral("[SendRevConnection] EX ") + CurrentExceptionText(), false, false);
    }
}

void TZRTCWinViewer::SendChatMessage(const QString& msg) {
    try {
        const std::shared_ptr<TPeer> peer = FPeer;
        if (!peer) {
            WriteLog(QStringLiteral("[SendChatMessage] Peer not found"), true, false);
            return;
        }
        peer->SendChatMessage(msg.toUtf8());
    } catch (...) {
        WriteLog(QStringLiteral("[SendChatMessage] EX ") + CurrentExceptionText(), true, false);
    }
}

// --- Android hosts -----------------------------------------------------------------------------

void TZRTCWinViewer::SendToAndroid(void (IDesktopControl::*Send)(const IDesktopControl::TPeerRef&)) {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    const std::shared_ptr<TPeer> peer = FPeer;
    if (control && peer && GetHostPC()._device == QLatin1String("ADR"))
        ((*control).*Send)(peer);
}

void TZRTCWinViewer::SendRotateScreenToDevice() { SendToAndroid(&IDesktopControl::SendRotateScreen); }
void TZRTCWinViewer::SendLockToDevice() { SendToAndroid(&IDesktopControl::SendLockToDevice); }
void TZRTCWinViewer::SendBackToDevice() { SendToAndroid(&IDesktopControl::SendBackToDevice); }
void TZRTCWinViewer::SendRecentsToDevice() { SendToAndroid(&IDesktopControl::SendRecentsToDevice); }
void TZRTCWinViewer::SendVolumeUpToDevice() { SendToAndroid(&IDesktopControl::SendVolumeUpToDevice); }
void TZRTCWinViewer::SendVolumeDownToDevice() { SendToAndroid(&IDesktopControl::SendVolumeDownToDevice); }
void TZRTCWinViewer::SendPowerToDevice() { SendToAndroid(&IDesktopControl::SendPowerToDevice); }
void TZRTCWinViewer::SendSettingsToDevice() { SendToAndroid(&IDesktopControl::SendSettingsToDevice); }
void TZRTCWinViewer::SendHomeToDevice() { SendToAndroid(&IDesktopControl::SendHomeToDevice); }
