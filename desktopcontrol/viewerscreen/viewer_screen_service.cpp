#include "desktopcontrol/viewerscreen/viewer_screen_service.h"

#include "desktopcontrol/display_mode_list.h"
#include "desktopcontrol/host_status_messages.h"
#include "desktopcontrol/received_peer_bytes.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_log.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "foundation/cursor_table.h"
#include "foundation/exception_text.h"
#include "foundation/stream_differs.h"
#include "platform/clock.h"
#include "transport/peer.h"
#include "transport/peer_gate.h"
#include "transport/protocol/peer_codec.h"

#include <QPoint>
#include <chrono>

namespace {

const QString kScreenLogPrefix = QStringLiteral("[ClientWebRTCReceiveData]: ");

// How long the viewer keeps its monitor change after the host's screen answer: the frames of the
// old monitor still on their way are not taken for the new one's.
constexpr std::chrono::milliseconds kMonitorChangeSettle{150};

// The facade's operation of each button, in the order of DeviceButton::Button: the log line and
// the send's failure line name it.
constexpr const char* kDeviceButtonOperations[] = {"SendRotateScreen",      "SendLockToDevice",  "SendBackToDevice",
                                                   "SendRecentsToDevice",   "SendVolumeUpToDevice",
                                                   "SendVolumeDownToDevice", "SendPowerToDevice", "SendSettingsToDevice",
                                                   "SendHomeToDevice"};
static_assert(std::size(kDeviceButtonOperations) == peer_message::DeviceButton::Words.size());

QString SizeText(int32_t Width, int32_t Height) {
    return QString::number(Width) + QLatin1Char('x') + QString::number(Height);
}

// Statuses in which the host announced it went away: a late frame changes nothing.
bool SkipsFrames(ViewerStatus Status) {
    switch (Status) {
    case ViewerStatus::DisconnectedByHost:
    case ViewerStatus::DisconnectedToUpdate:
    case ViewerStatus::DisconnectedToRestart:
    case ViewerStatus::DisconnectedToInstallService:
    case ViewerStatus::DisconnectedToChangeDisplaySettings: return true;
    default: return false;
    }
}

// The host's pointer of that name at Position made the viewer's: a standard shape from the cursor
// table (the arrow for a name it lacks), or for "CUSTOM" the viewer's own record moved. Nothing
// for an empty name.
void ApplyPointerShape(IWinViewer& Viewer, const QString& Name, QPoint Position) {
    if (Name.isEmpty())
        return;
    TScreenInfoIcon current = Viewer.ScreeCursroInfo();
    if (Name == QLatin1String("CUSTOM")) {
        // Its image came with the host's pointer image packet: only the place is new.
        current.Position = Position;
        Viewer.SetScreeCursroInfo(current);
        return;
    }
    TScreenInfoIcon standard = FindScreenInfoIcon(Name);
    standard.IconChanged = standard.Name != current.Name ? true : current.IconChanged;
    standard.Position = Position;
    Viewer.SetScreeCursroInfo(standard);
}

}  // namespace

void SetViewerDesktopShown(IWinViewer& Viewer, bool Shown) {
    if (Viewer.isRDPGUI() != Shown)
        Viewer.SetisRDPGUI(Shown);
}

ViewerScreenService::ViewerScreenService(SessionParts Parts, TWiring Wiring)
    : FParts(Parts), FWiring(std::move(Wiring)) {}

void ViewerScreenService::Log(const QString& Line, bool Error) const { FParts.Log.Write(Line, Error); }

std::shared_ptr<IWinViewer> ViewerScreenService::ViewerOf(const QString& idHost) const {
    return FWiring.Viewer(idHost);
}

// --- Frames ------------------------------------------------------------------------------------------

void ViewerScreenService::Frame(const QString& idHost, int32_t Width, int32_t Height) {
    try {
        if (!FParts.Binding.Client())
            return;
        const TPeerRef peer = FParts.Binding.Peer(idHost);
        const std::shared_ptr<IWinViewer> viewer = ViewerOf(idHost);
        if (!peer || !viewer || !viewer->IsActive() || SkipsFrames(viewer->Status()))
            return;
        viewer->FrameArrived();
        if (!viewer->GetPeer())
            viewer->SetPeer(std::dynamic_pointer_cast<TPeer>(peer));
        if (Width == 0 || Height == 0) {
            Log(QStringLiteral("[RenderFrame]: DIM: ") + idHost + QStringLiteral(" ->") + SizeText(Width, Height));
            return;
        }
        ShowFrame(idHost, *viewer, *peer, Width, Height);
    } catch (...) {
        Log(QStringLiteral("[RenderFrame]: EX: ") + CurrentExceptionText(), true);
    }
}

void ViewerScreenService::ShowFrame(const QString& idHost, IWinViewer& Viewer, IPeer& Peer, int32_t Width,
                                    int32_t Height) const {
    Viewer.SetLastContact(Clock::currentDateTime());
    FitDesktop(idHost, Viewer, Width, Height);
    if (Viewer.DesktopHostWidth() < 1) {
        Viewer.RequestInfoMonitor();
        return;
    }
    const bool monitorChanged = Viewer.MonitorChanged();
    if (monitorChanged)
        Log(QStringLiteral("[RenderFrame]:MonitorChanged and Resolution Changed set Connected "));
    Viewer.SetFrame(Peer.RemoteFrame());
    if (!monitorChanged)
        return;
    if (Viewer.Status() != ViewerStatus::Connected)
        Viewer.SetStatus(ViewerStatus::Connected);
    Viewer.SetMonitorChanged(false);
}

void ViewerScreenService::FitDesktop(const QString& idHost, IWinViewer& Viewer, int32_t Width, int32_t Height) const {
    if (Viewer.DesktopHostWidth() == Width && Viewer.DesktopHostHeight() == Height)
        return;
    Log(QStringLiteral("[RenderFrame]: Try SetDesktop ") + idHost + QStringLiteral(" from ") +
        SizeText(Viewer.DesktopHostWidth(), Viewer.DesktopHostHeight()) + QStringLiteral(" to ") +
        SizeText(Width, Height));
    if (!Viewer.SetDesktop(Width, Height))
        return;
    Log(QStringLiteral("[RenderFrame]: SetDesktop done ") + idHost + QLatin1Char(' ') + SizeText(Width, Height));
    Log(QStringLiteral("[RenderFrame]:DView.MonitorChanged OnChangeMonitorResolution "));
    Viewer.ChangeMonitorResolution(Width, Height);
}

// --- The host's words ----------------------------------------------------------------------------------

void ViewerScreenService::MonitorChangingTold(const QString& idHost) {
    const auto viewer = ViewerOf(idHost);
    if (!viewer)
        return;
    Log(QStringLiteral("[ClientWebRTCReceiveData ] ChangingScreen Received"));
    viewer->SetChangingScreen(true);
    viewer->SetStatus(ViewerStatus::ChangingScreen);
    viewer->ResetDesktop();
    // The host's answer ends the change (ScreenInfoTold). A frame of the new monitor asks for it
    // only when its size differs from the old one's: monitors of one size would leave the viewer
    // changing for good.
    viewer->RequestInfoMonitor();
}

void ViewerScreenService::ScreenInfoTold(const QString& idHost, const peer_message::ScreenInfo& Message) {
    if (Message.What != QLatin1String("Screen"))
        return;
    const auto viewer = ViewerOf(idHost);
    if (!viewer)
        return;
    viewer->SetisRDPSession(Message.RemoteSession);
    viewer->SetActiveMonitor(Message.Active);
    if (Message.Count >= 1)
        viewer->ReceiveMonitorsInfo(Message.Count, Message.Active, Message.Width, Message.Height);
    if (viewer->GetHostPC()._device == QLatin1String("MAC"))
        viewer->SetHostResolution(Message.Width, Message.Height);
    if (!viewer->ISChanghingScreen())
        return;
    Clock::sleepFor(kMonitorChangeSettle);
    viewer->SetChangingScreen(false);
    viewer->SetMonitorChanged(true);
}

void ViewerScreenService::ModesTold(const QString& idHost, const peer_message::MonitorModes& Message) {
    Log(kScreenLogPrefix + QStringLiteral("GC_MonRES"));
    const auto viewer = ViewerOf(idHost);
    if (!viewer) {
        Log(QStringLiteral("[ClientWebRTCReceiveData]:DView null ") + idHost, true);
        return;
    }
    ApplyModes(*viewer, Message.List);
}

void ViewerScreenService::MonitorsChangedTold(const QString& idHost, const peer_message::MonitorsChanged& Message) {
    Log(kScreenLogPrefix + QStringLiteral("GC_MonCHA"));
    const auto viewer = ViewerOf(idHost);
    if (!viewer || Message.Count < 1)
        return;
    viewer->SetHostMonitorCount(Message.Count);
    viewer->SetActiveMonitor(Message.Active);
    viewer->ReceiveMonitorsInfo(Message.Count, Message.Active, 0, 0);
    if (!Message.Modes.isEmpty())
        ApplyModes(*viewer, Message.Modes);
}

void ViewerScreenService::ApplyModes(IWinViewer& Viewer, const QString& List) const {
    std::vector<int> bad;
    const std::vector<TZRTCScreenResolution> modes = ReadDisplayModes(List, &bad);
    for (const int parts : bad)
        Log(kScreenLogPrefix + QStringLiteral("detMonREs l ") + QString::number(parts));
    if (modes.empty()) {
        Log(QStringLiteral("[ClientWebRTCReceiveData]:LSCRSett void "), true);
        return;
    }
    Log(kScreenLogPrefix + QStringLiteral("SetScreenResolutions ") + QString::number(modes.size()));
    Viewer.SetScreenResolutions(modes);
}

void ViewerScreenService::ResolutionTold(const QString& idHost, const peer_message::ResolutionChanged& Message) {
    if (Message.Width < 1 || Message.Height < 1)
        return;
    if (const auto viewer = ViewerOf(idHost))
        viewer->ChangeMonitorResolution(Message.Width, Message.Height);
}

void ViewerScreenService::PointerTold(const QString& idHost, const peer_message::PointerReport& Message) {
    if (Message.What != QLatin1String("Position"))
        return;
    const auto viewer = ViewerOf(idHost);
    if (!viewer)
        return;
    if (Message.Alpha.value_or(false))
        viewer->SetAlpahScreenCursor(true);
    ApplyPointerShape(*viewer, Message.Shape, QPoint(Message.X, Message.Y));
    if (!Message.Desktop.isEmpty() && !viewer->ISChanghingScreen())
        ApplyDesktopWord(*viewer, Message.Desktop);
    if (Message.Alt)
        viewer->SetAltKeyboard(*Message.Alt);
    if (Message.Caps)
        viewer->SetCapsLockActive(*Message.Caps);
}

void ViewerScreenService::ApplyDesktopWord(IWinViewer& Viewer, const QString& Word) const {
    // Written only when it differs (SetViewerDesktopShown): every pointer message carries it.
    if (Word == QLatin1String("NoGUI")) {
        Log(QStringLiteral("[ClientWebRTCReceiveData]:GC_CMouse GC_CNoGUI"));
        SetViewerDesktopShown(Viewer, false);
    } else if (Word == QLatin1String("GUI")) {
        SetViewerDesktopShown(Viewer, true);
    }
}

void ViewerScreenService::PointerImageReceived(const TPeerRef& Sender, const QByteArray& Data) {
    if (!Sender)
        return;
    FParts.Log.Received("ClientWebRTCReceiveCustomScreenIcon", Sender, Data.size());
    // The pointer of a host shown in this side's viewer: a controller of this computer that
    // carries the host's id draws nothing there.
    const std::shared_ptr<IWinViewer> viewer = ViewerOf(Sender->GetIdPeer());
    if (!viewer || !PeerGate::Admits(Sender.get(), PeerAction::HostWord))
        return;
    ApplyPointerImage(*viewer, Data);
}

void ViewerScreenService::ApplyPointerImage(IWinViewer& Viewer, const QByteArray& Data) const {
    QString stage = QStringLiteral("Init");
    try {
        const std::optional<TCursorShapePacket> packet = ReadCursorShapePacket(Data);
        if (!packet) {
            Log(QStringLiteral("[ClientWebRTCReceiveCustomScreenIcon] bad data ") + QString::number(Data.size()), true);
            return;
        }
        stage = QStringLiteral("Setting info");
        TScreenInfoIcon record = Viewer.ScreeCursroInfo();
        if (!StreamDiffers(packet->Png, record.Img))
            return;  // the same image: nothing changes
        Viewer.SetScreeCursroInfo(packet->Name, true, true, true, record.Position, false, packet->XHotspot,
                                  packet->YHotspot);
        record = Viewer.ScreeCursroInfo();
        record.Img = packet->Png;
        Viewer.SetScreeCursroInfo(record);
    } catch (...) {
        Log(QStringLiteral("[ClientWebRTCReceiveCustomScreenIcon] ") + stage + QStringLiteral(" EX ") +
            CurrentExceptionText());
    }
}

// --- The program's reports --------------------------------------------------------------------------------

void ViewerScreenService::ShowCursorView(const QString& idHost, const TCursorView& View) {
    const std::shared_ptr<IWinViewer> viewer = ViewerOf(idHost);
    if (!viewer)
        return;
    SetViewerDesktopShown(*viewer, View.IsGUIActive);
    viewer->SetAltKeyboard(View.AltKeyboard);
    viewer->SetCapsLockActive(View.CapsLockActive);
    ApplyPointerShape(*viewer, View.CType, View.Position);
}

void ViewerScreenService::ShowDesktopState(const QString& idHost, bool Shown) {
    if (const std::shared_ptr<IWinViewer> viewer = ViewerOf(idHost))
        SetViewerDesktopShown(*viewer, Shown);
}

void ViewerScreenService::ShowModes(const QString& idHost, const std::vector<TZRTCScreenResolution>& Modes) {
    Log(QStringLiteral("[SetScreenResolutions]: ") + QString::number(Modes.size()));
    if (const std::shared_ptr<IWinViewer> viewer = ViewerOf(idHost))
        viewer->SetScreenResolutions(Modes);
}

void ViewerScreenService::ShowResolution(const QString& idHost, int32_t Width, int32_t Height) {
    if (const std::shared_ptr<IWinViewer> viewer = ViewerOf(idHost))
        viewer->ChangeMonitorResolution(Width, Height);
}

// --- Requests to the host ------------------------------------------------------------------------------------

void ViewerScreenService::RequestMonitorPower(const QString& idHost, bool Off) {
    FParts.Log.Guarded("PowerOffPeerMonitor", [&] {
        if (const TPeerRef peer = FParts.Binding.Peer(idHost))
            peer->SendDataToPeer(Off ? kPowerOffMonitorMessage : kPowerOnMonitorMessage);
    });
}

void ViewerScreenService::PressDeviceButton(const TPeerRef& Host, peer_message::DeviceButton::Button Button) {
    if (!Host)
        return;
    const peer_message::DeviceButton message{Button};
    const char* operation = kDeviceButtonOperations[message.WordIndex()];
    const QString text = EncodePeerMessage(message);
    Log(QStringLiteral("[%1] ").arg(QLatin1String(operation)) + text);
    FParts.Binding.SendText(operation, Host->GetIdPeer(), text, true);
}

void ViewerScreenService::RequestLogin(const QString& idHost, const QString& UserName, const QString& Password) {
    if (!FParts.Binding.Client() || !FParts.Binding.Peer(idHost))
        return;
    FParts.Binding.SendText("SendLoginCMD", idHost, EncodePeerMessage(peer_message::LoginRequest{UserName, Password}),
                            true);
}

bool ViewerScreenService::RequestTyping(const QString& idHost, const QString& Text, const QString& KeyboardLayout) {
    if (Text.isEmpty())
        return false;
    return FParts.Binding.SendText("SendSimulateInput", idHost,
                                   EncodePeerMessage(peer_message::TypeTextRequest{Text, KeyboardLayout}), true);
}

bool ViewerScreenService::AskLogonState(const QString& idHost, const QString& Value) {
    if (!FParts.Binding.PeerAcceptsJSON(idHost))
        return false;
    return FParts.Binding.SendText("SendLogonInfoStatusMessage", idHost,
                                   EncodePeerMessage(peer_message::LogonQuestion{Value}), true);
}
