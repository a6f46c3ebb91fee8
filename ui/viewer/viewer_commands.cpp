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
    try {
        if (const std::shared_ptr<TPeer> peer = FPeer)
            peer->SendDataToPeer(Text);
    } catch (...) {
        WriteLog(Bracketed(Operation) + QStringLiteral(" EX ") + CurrentExceptionText(), false, false);
    }
}

void TZRTCWinViewer::SendSecured(const char* Operation, const QString& Text, const QString& FailureLine) {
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

void TZRTCWinViewer::SendAutoUpdate() { SendHostRestart("SendAutoUpdate", QStringLiteral("|Exec|CAutoUpdate|")); }
void TZRTCWinViewer::SendRebootRemote() { SendHostRestart("SendRebootRemote", QStringLiteral("|Exec|CReboot|")); }
void TZRTCWinViewer::SendRebootPC() { SendHostRestart("SendRebootPC", QStringLiteral("|Exec|CRebPC|")); }

void TZRTCWinViewer::SendReadClipbrdSignal() {
    if (!FPeer.get())
        return;
    SendSecured("SendReadClipbrdSignal", QStringLiteral("|RECBR|"));
    RunningAutoUpdate = true;
}

void TZRTCWinViewer::SendYouAreFreezed() { SendDirect("SendYouAreFreezed", QStringLiteral("|UAreFreezed|")); }

void TZRTCWinViewer::QueryGUIStatus() { SendDirect("QueryGUIStatus", QStringLiteral("|QGUIS|")); }

void TZRTCWinViewer::SendDoPaste() {
    if (OnlyViewing())
        return;
    try {
        if (const std::shared_ptr<TPeer> peer = FPeer)
            peer->SendDataToPeerC(QStringLiteral("|DOSPEPASTE|"));
    } catch (...) {
        WriteLog(QStringLiteral("[SendDoPaste] EX ") + CurrentExceptionText(), false, false);
    }
}

void TZRTCWinViewer::GetClipBoard() { SendSecured("GetClipBoard", QStringLiteral("|GetClip|")); }

void TZRTCWinViewer::RequestMonitorResolutions() {
    SendSecured("RequestMonitorResolutions", QStringLiteral("|RMonRes|"),
                QStringLiteral("[TZRTCWinViewer.RequestMonitorResolutions] fails "));
}

void TZRTCWinViewer::RequestInfoMonitor() {
    SendSecured("RequestInfoMonitor", QStringLiteral("|Req|Screen|"),
                QStringLiteral("[TZRTCWinViewer.RequestInfoMonitor] fails "));
}

void TZRTCWinViewer::RequestHostInfo() {
    SendSecured("RequestHostInfo", EncodePeerMessage(peer_message::HostInfoRequest{}),
                QStringLiteral("[TZRTCWinViewer.RequestHostInfo] fails "));
}

void TZRTCWinViewer::RequestControlRights() { SendSecured("RequestControlRights", QStringLiteral("|RERIGHTS|")); }

// --- Monitors, resolution, quality, privacy ----------------------------------------------------

void TZRTCWinViewer::ChangeScreenResolution(const TZRTCScreenResolution& SCRSettings) {
    const QString text = QStringLiteral("|CHSRes|") + SCRSettings.id + QLatin1Char('|') + SCRSettings.Name +
                         QLatin1Char('|') + QString::number(ActiveMonitor()) + QLatin1Char('|');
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
    SendSecured("RequestChangetActiveMonitor",
                QStringLiteral("|ChangeActiveMonitor|") + QString::number(Requested) + QLatin1Char('|'));
}

void TZRTCWinViewer::SendChangeVideoQuality(TZRTCVideoQualty VQuality) {
    if (!FPeer.get()) {
        WriteLog(QStringLiteral("[SendChangeVideoQuality] Peer not found"), true, false);
        return;
    }
    if (VQuality == VQ_NONE || VideoQualityName(VQuality) == QLatin1String("VQ_NONE"))
        return;
    SendSecured("SendChangeVideoQuality", QStringLiteral("|CVQuality|") + VideoQualityName(VQuality) + QLatin1Char('|'));
}

void TZRTCWinViewer::SetPrivacyMode(bool Activate, const QString& MsgToShow, const QString& WindowTitle) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (!peer)
        return;
    const QString text = Activate ? QStringLiteral("|CRBlScr|1|") + MsgToShow + QLatin1Char('|') + WindowTitle +
                                        QLatin1Char('|')
                                  : QStringLiteral("|CRBlScr|0|");
    WriteLog(QStringLiteral("[RequestBlackScreen] ") + text + QStringLiteral(" to ") + peer->GetIdPeer(), false, false);
    SendSecured("SetPrivacyMode", text);
}

void TZRTCWinViewer::GetPrivacyModeStatus() { SendSecured("GetPrivacyModeStatus", QStringLiteral("|CRBlScr|2|")); }

// --- Invitation and chat -----------------------------------------------------------------------

void TZRTCWinViewer::SendRevConnection() {
    try {
        const std::shared_ptr<IDesktopControl> control = DesktopControl();
        if (!control || !FPeer.get())
            return;
        const QString expiry = DateTimeToStamp14(UTCNow() + kInvitationDays);
        SendDirect("SendRevConnection",
                   QStringLiteral("|Exec|CInvCon|") + ScrambleTokenHex(expiry + control->GetID() + control->GetPassword()));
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
