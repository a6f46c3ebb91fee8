#include "ui/viewer/viewer_session.h"

#include "desktopcontrol/secure_pack_send.h"
#include "foundation/date_time_utils.h"
#include "foundation/exception_text.h"
#include "foundation/keyboard_layout_name.h"
#include "foundation/pack_conversions.h"
#include "platform/clock.h"
#include "transport/file_transfer_interface.h"
#include "transport/peer.h"
#include "transport/protocol/peer_codec.h"
#include "ui/viewer/clipboard_payloads.h"

#include <QStringEncoder>

using namespace peer_message;

namespace {

constexpr double kInvitationDays = 1.0 / 24.0;  // an invitation token expires after an hour

QString OperationLine(const char* Operation) {
    return QLatin1Char('[') + QLatin1String(Operation) + QLatin1Char(']');
}

}  // namespace

ViewerSession::ViewerSession() {
    FReports.update([](TViewerHostReports& reports) { reports.LastContact = Clock::currentDateTime(); });
}

ViewerSession::~ViewerSession() { FClosing = true; }

// --- The host and the links to it --------------------------------------------------------------

void ViewerSession::SetPeer(std::shared_ptr<TPeer> Value) {
    FPeer = std::move(Value);
    FRunningAutoUpdate = false;
}

bool ViewerSession::IsPeerConnected() const {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (!peer)
        return false;
    const TPeerConnectionStatus state = peer->GetConnectionStatus();
    return state == pcCONNECTED || state == pcCOMPLETED;
}

void ViewerSession::SetActiveMonitor(int32_t Value) {
    FReports.update([Value](TViewerHostReports& reports) { reports.ActiveMonitor = Value; });
    if (const std::shared_ptr<TPeer> peer = FPeer)
        peer->UpdateInfo([Value](TPeerInfo& info) { info.ActiveMonitor = Value; });
}

// --- Log ---------------------------------------------------------------------------------------

bool ViewerSession::SetLogActive(bool Value) {
    bool made = false;
    if (Value) {
        std::lock_guard lock(FLogLock);
        if (!FLogControl) {
            FLogControl = std::make_unique<ZRTC::TTxtFileLog>(FLogPath.get() + QStringLiteral("ZRTC_WView"),
                                                              QStringLiteral(".log"), true);
            FLog = FLogControl.get();
            made = true;
        }
    }
    FLogActive = Value;
    return made;
}

void ViewerSession::WriteLog(const QString& msg, bool Error, bool WriteHovewer) {
    ZRTC::TTxtFileLog* log = FLog;
    if (!FLogActive || !log || !(Error || FDebugOn || WriteHovewer))
        return;
    log->Log(msg);
}

// --- Input -------------------------------------------------------------------------------------

void ViewerSession::SendInput(const char* Operation, const PeerInputEvent& Event, bool NeedsConnection) {
    try {
        if (NeedsConnection ? !IsPeerConnected() : !FPeer.get())
            return;
        const QString text = EncodePeerInput(Event);
        if (text.isEmpty())
            return;
        QByteArray pack = text.toUtf8();
        SendDesktopEvent(pack);
    } catch (...) {
        WriteLog(OperationLine(Operation) + QStringLiteral(": EX") + CurrentExceptionText(), false);
    }
}

bool ViewerSession::SendDesktopEvent(QByteArray& pack) {
    bool posted = false;
    try {
        // A copy of its own: the worker frees it, with no count shared with the caller's bytes.
        posted = FPeer.get() && FInput.Post(QByteArray(pack.constData(), pack.size()));
    } catch (...) {
        WriteLog(QStringLiteral("[SendDesktopEvent]: EX") + CurrentExceptionText(), false);
    }
    pack.clear();
    return posted;
}

bool ViewerSession::SendQueuedDesktopEvent(const QByteArray& Pack) {
    // The peer is looked up for every attempt: none once the viewer closes, so that a retry ends.
    const TSecureSendLink link{[this](const QString&) -> std::shared_ptr<IPeer> {
                                   return FClosing ? nullptr : std::shared_ptr<IPeer>(FPeer.get());
                               },
                               [this](const QString& Line, bool Error) { WriteLog(Line, Error); }};
    uint64_t channel = 0;
    return SecureSendPack(link, TSecurePack{.SendType = PkT_DesktopEvent, .msg_data = Pack}, channel);
}

// --- Requests ----------------------------------------------------------------------------------

bool ViewerSession::SecureSend(TPackType Kind, const QString& Text, const QByteArray& Bytes) {
    const std::shared_ptr<TPeer> held = FPeer;
    if (!held)
        return false;
    const TSecureSendLink link{
        [this](const QString& id) -> std::shared_ptr<IPeer> {
            const std::shared_ptr<TPeer> peer = FPeer;
            return peer && peer->GetIdPeer() == id ? peer : nullptr;
        },
        [this](const QString& Line, bool Error) { WriteLog(Line, Error); }};
    uint64_t channel = 0;
    return SecureSendPack(
        link, TSecurePack{.idPeer = held->GetIdPeer(), .SendType = Kind, .msg_txt = Text, .msg_data = Bytes}, channel);
}

void ViewerSession::SendDirect(const char* Operation, const QString& Text) {
    if (Text.isEmpty())
        return;  // a message the codec could not write (logged there)
    try {
        if (const std::shared_ptr<TPeer> peer = FPeer)
            peer->SendDataToPeer(Text);
    } catch (...) {
        WriteLog(OperationLine(Operation) + QStringLiteral(" EX ") + CurrentExceptionText(), false);
    }
}

void ViewerSession::SendSecured(const char* Operation, const QString& Text, const QString& FailureLine) {
    if (Text.isEmpty())
        return;  // a message the codec could not write (logged there)
    try {
        if (!FPeer.get())
            return;
        if (!SecureSend(PkT_TXT, Text) && !FailureLine.isEmpty())
            WriteLog(FailureLine, true);
    } catch (...) {
        WriteLog(OperationLine(Operation) + QStringLiteral(" EX ") + CurrentExceptionText(), false);
    }
}

void ViewerSession::SendHostRestart(const char* Operation, const QString& Text) {
    if (!FPeer.get())
        return;
    SendDirect(Operation, Text);
    FRunningAutoUpdate = true;
}

void ViewerSession::SendAutoUpdate() {
    SendHostRestart("SendAutoUpdate", EncodePeerMessage(ProgramRequest{.Request = QStringLiteral("CAutoUpdate")}));
}
void ViewerSession::SendRebootRemote() {
    SendHostRestart("SendRebootRemote", EncodePeerMessage(ProgramRequest{.Request = QStringLiteral("CReboot")}));
}
void ViewerSession::SendRebootPC() {
    SendHostRestart("SendRebootPC", EncodePeerMessage(ProgramRequest{.Request = QStringLiteral("CRebPC")}));
}

void ViewerSession::SendReadClipbrdSignal() {
    if (!FPeer.get())
        return;
    SendSecured("SendReadClipbrdSignal", EncodePeerMessage(ClipboardReadRequest{}));
    FRunningAutoUpdate = true;
}

void ViewerSession::SendYouAreFreezed() { SendDirect("SendYouAreFreezed", EncodePeerMessage(StreamRestartRequest{})); }

void ViewerSession::QueryGUIStatus() { SendDirect("QueryGUIStatus", EncodePeerMessage(DesktopStateRequest{})); }

void ViewerSession::SendDoPaste() {
    try {
        if (const std::shared_ptr<TPeer> peer = FPeer)
            peer->SendDataToPeerC(EncodePeerMessage(SpecialPasteRequest{.FromViewer = true}));
    } catch (...) {
        WriteLog(QStringLiteral("[SendDoPaste] EX ") + CurrentExceptionText(), false);
    }
}

void ViewerSession::GetClipBoard() { SendSecured("GetClipBoard", EncodePeerMessage(ClipboardRequest{})); }

void ViewerSession::RequestMonitorResolutions() {
    SendSecured("RequestMonitorResolutions", EncodePeerMessage(MonitorModesRequest{}),
                QStringLiteral("[TZRTCWinViewer.RequestMonitorResolutions] fails "));
}

void ViewerSession::RequestInfoMonitor() {
    SendSecured("RequestInfoMonitor", EncodePeerMessage(ScreenRequest{QStringLiteral("Screen")}),
                QStringLiteral("[TZRTCWinViewer.RequestInfoMonitor] fails "));
}

void ViewerSession::RequestHostInfo() {
    SendSecured("RequestHostInfo", EncodePeerMessage(HostInfoRequest{}),
                QStringLiteral("[TZRTCWinViewer.RequestHostInfo] fails "));
}

void ViewerSession::RequestControlRights() { SendSecured("RequestControlRights", EncodePeerMessage(RightsRequest{})); }

void ViewerSession::ChangeScreenResolution(const TZRTCScreenResolution& SCRSettings) {
    const QString text = EncodePeerMessage(
        DisplayModeChoice{.ModeId = SCRSettings.id, .Name = SCRSettings.Name, .Monitor = Reports().ActiveMonitor});
    WriteLog(QStringLiteral("[ChangeScreenResolution] send ") + text, false);
    SendDirect("ChangeScreenResolution", text);
}

void ViewerSession::RequestChangetActiveMonitor(int32_t Requested) {
    const int32_t current = Reports().ActiveMonitor;
    WriteLog(QStringLiteral("[RequestChangetActiveMonitor] : from ") + QString::number(Requested) +
                 QStringLiteral(" to ") + QString::number(current),
             false);
    if (Requested == current)
        return;
    SendSecured("RequestChangetActiveMonitor", EncodePeerMessage(ActiveMonitorChoice{Requested}));
}

void ViewerSession::SendChangeVideoQuality(TZRTCVideoQualty VQuality) {
    if (!FPeer.get()) {
        WriteLog(QStringLiteral("[SendChangeVideoQuality] Peer not found"), true);
        return;
    }
    if (VQuality == VQ_NONE || VideoQualityName(VQuality) == QLatin1String("VQ_NONE"))
        return;
    SendSecured("SendChangeVideoQuality", EncodePeerMessage(VideoQualityChoice{VideoQualityName(VQuality)}));
}

void ViewerSession::SetPrivacyMode(bool Activate, const QString& MsgToShow, const QString& WindowTitle) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (!peer)
        return;
    const QString text = EncodePeerMessage(Activate ? PrivacyScreenRequest{QStringLiteral("1"), MsgToShow, WindowTitle}
                                                    : PrivacyScreenRequest{QStringLiteral("0")});
    WriteLog(QStringLiteral("[RequestBlackScreen] ") + text + QStringLiteral(" to ") + peer->GetIdPeer(), false);
    SendSecured("SetPrivacyMode", text);
}

void ViewerSession::GetPrivacyModeStatus() {
    SendSecured("GetPrivacyModeStatus", EncodePeerMessage(PrivacyScreenRequest{QStringLiteral("2")}));
}

void ViewerSession::SendRevConnection() {
    try {
        const std::shared_ptr<IDesktopControl> control = DesktopControl();
        if (!control || !FPeer.get())
            return;
        const QString expiry = DateTimeToStamp14(UTCNow() + kInvitationDays);
        const QString token = ScrambleTokenHex(expiry + control->GetID() + control->GetPassword());
        SendDirect("SendRevConnection",
                   EncodePeerMessage(ProgramRequest{.Request = QStringLiteral("CInvCon"), .Argument = token}));
    } catch (...) {
        WriteLog(QStringLiteral("[SendRevConnection] EX ") + CurrentExceptionText(), false);
    }
}

void ViewerSession::SendChatMessage(const QString& msg) {
    try {
        const std::shared_ptr<TPeer> peer = FPeer;
        if (!peer) {
            WriteLog(QStringLiteral("[SendChatMessage] Peer not found"), true);
            return;
        }
        peer->SendChatMessage(msg.toUtf8());
    } catch (...) {
        WriteLog(QStringLiteral("[SendChatMessage] EX ") + CurrentExceptionText(), true);
    }
}

bool ViewerSession::SendLogonInfoStatusMessage(const QString& Value) {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    return control && control->SendLogonInfoStatusMessage(HostId(), Value);
}

bool ViewerSession::SendSimulateInput(const QString& value) {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (!control)
        return false;
    QString layout;
    GetKeyboardLayoutDisplayName(layout);
    return control->SendSimulateInput(HostId(), value, layout);
}

void ViewerSession::SendToAndroid(void (IDesktopControl::*Send)(const IDesktopControl::TPeerRef&)) {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    const std::shared_ptr<TPeer> peer = FPeer;
    if (control && peer && HostPC()._device == QLatin1String("ADR"))
        ((*control).*Send)(peer);
}

// --- Clipboard ---------------------------------------------------------------------------------

void ViewerSession::SendClipboardText(const QString& Text) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (!peer || Text.isEmpty())
        return;
    const int32_t version = peer->Info().FullversionRemote;
    const QByteArray bytes = ClipboardTextBytes(Text, version);
    if (ClipboardTextInPieces(version)) {
        const TSecureSendLink link{[peer](const QString&) -> std::shared_ptr<IPeer> { return peer; },
                                   [this](const QString& Line, bool Error) { WriteLog(Line, Error); }};
        SecureSendClipboard(link, peer->GetIdPeer(), bytes, kSecureSendTimeoutMs);
    } else {
        SecureSend(PkT_CLipTXT, {}, bytes);
    }
    WriteLog(QStringLiteral("[TZRTCWinViewer.SendClipBoard] send clipboard to ") + peer->GetIdPeer(), false);
}

void ViewerSession::SendClipboardFiles(const QStringList& FileNames) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (FileNames.isEmpty() || !peer)
        return;
    // The user gives the host these files: the host may fetch them ("RCPFILE"), and no others.
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (const std::shared_ptr<IFileTransfer> transfer = control ? control->getFileTransfer() : nullptr)
        transfer->OfferFiles(peer->GetIdPeer(), FileNames);
    SecureSend(PkT_ClipFile, {}, ClipboardFileListBytes(FileNames));
}

void ViewerSession::SendClipboardDescription(const QString& Description, const QStringList& LocalFiles) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (Description.isEmpty() || !peer)
        return;
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (const std::shared_ptr<IFileTransfer> transfer = control ? control->getFileTransfer() : nullptr;
        transfer && !LocalFiles.isEmpty())
        transfer->OfferFiles(peer->GetIdPeer(), LocalFiles);
    QStringEncoder encode(QStringEncoder::Utf16LE);
    const QByteArray bytes = encode(Description);
    SecureSend(PkT_ClipFile, {}, bytes);
    WriteLog(QStringLiteral("[TZRTCWinViewer.SendClipBoard] files sent to ") + peer->GetIdPeer(), false);
}
