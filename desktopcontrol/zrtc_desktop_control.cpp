#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/desktop_control_ref.h"
#include "desktopcontrol/files/file_list_packets.h"
#include "desktopcontrol/printing/print_relay.h"
#include "desktopcontrol/video_rec_class.h"
#include "desktopcontrol/zrtc_win_logon.h"
#include "foundation/cursor_table.h"
#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "foundation/program_version.h"
#include "foundation/session_desktop_tests.h"
#include "platform/display_configuration.h"
#include "transport/peer_interface.h"
#include "transport/webrtc_client_vcl.h"
#include "transport/zrtc_file_transfer.h"

namespace {

QString VersionText() {
    const CT_ProgramVersionInfo version = OwnProgramVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(version.Major).arg(version.Minor).arg(version.Release).arg(version.Build);
}

}  // namespace

TZRTCDesktopControl::TZRTCDesktopControl(TServices Services)
    : FSessionLockState(Services.SessionLockState
                            ? Services.SessionLockState
                            : [](QString& Reason) { return ZRTCWinLogon::GetSessionLockState(Reason); }),
      FRemoteDesktopSession(Services.RemoteSession ? Services.RemoteSession() : IsRemoteSession()),
      FVersion(VersionText()),
      FScreen(Parts(), Services.Displays ? Services.Displays : IDisplayConfiguration::create(),
              {.Controllers = [this] { return FControllers.Registry().ToArray(); },
               .StartCursorFeed =
                   [this](TaskGroup& Owner) { return TTHSendMouseCursorInfo::Create(weak_from_this(), Owner); }}),
      FFiles(Parts(), {.Viewer = [this](const QString& idHost) { return getViewer(idHost); },
                       .Stopping = [this] { return FScreen.StopRequested(); },
                       .WithDispatcher =
                           [this](const std::function<void(FileTransferDispatcher&)>& Use) {
                               // Held for the message: the engine's own hold on the component,
                               // taken inside it, may be the last, and the service's worker must
                               // not be where the component ends, mid-message or after it (its
                               // end waits for that worker). Nothing once it goes.
                               bool handled = false;
                               WithDesktopControl(TDesktopControlRef(weak_from_this()), [&](IDesktopControl&) {
                                   handled = WithFileTransferDispatcher(Use);
                               });
                               return handled;
                           }}),
      FInput(Parts(), Services.InputInjector ? Services.InputInjector : IInputInjector::CreateDefault(),
             [this](int32_t X, int32_t Y) { return FScreen.ToDesktop(X, Y); }),
      FClipboard(Parts(), Services.DropPathSource ? Services.DropPathSource : IDropPathSource::CreateDefault()),
      FControllers(Parts(), {.LastControllerRemoved = [this] {
                                 StopStreaming();
                                 // Keys the controllers left down would stay down for the host's user.
                                 FInput.ReleaseHeldKeys();
                             }}) {}

std::shared_ptr<TZRTCDesktopControl> TZRTCDesktopControl::Create(TServices Services) {
    std::shared_ptr<TZRTCDesktopControl> control(new TZRTCDesktopControl(std::move(Services)));
    control->Start();
    return control;
}

void TZRTCDesktopControl::Start() {
    FInput.Start(weak_from_this());
}

TZRTCDesktopControl::~TZRTCDesktopControl() {
    // The stop flag set, local input free again, the cursor feed ended and waited for: it finds
    // the component gone through its weak reference at its next pass.
    FScreen.Close();
    // No worker can still be inside a call (each held the component for it); what waits to start
    // finds it gone.
    FOneShotTasks.StopAndWait();
    FFiles.Close();
    FChat.Close();
    FPrinting.Close();
    FInput.Close();
    // From here on no handler of this component does anything, whichever table raised it.
    const auto [client, engine] = FBound.Release();
    try {
        if (engine)
            engine->SetDesktopControl({});
        if (client)
            UnhookClient(*client);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TZRTCDesktopControl.Destroy] EX ") + CurrentExceptionText(), true);
    }
    FControllers.MarkAllDisconnected();
    RemoveAllViewers(true);
    FControllers.Clear();
    FPrinting.RemoveAll();
    if (FVideRecorderDLLLoaded.load())
        TVideoRecClass::FinalizeWrapper();
    FLog.Close(std::chrono::milliseconds(2000));
}

// --- Events ----------------------------------------------------------------------------------

TZRTCDesktopControlEventsPtr TZRTCDesktopControl::Events() const { return FEventTable.Current(); }

void TZRTCDesktopControl::SetEvents(const TZRTCDesktopControlEvents& Events) { FEventTable.Set(Events); }

void TZRTCDesktopControl::EditEvents(const std::function<void(TZRTCDesktopControlEvents&)>& Edit) {
    FEventTable.Edit(Edit);
}

// --- Binding the engine ----------------------------------------------------------------------

void TZRTCDesktopControl::SetFileTransfer(const std::shared_ptr<TZRTCFileTransfer>& Value) {
    if (!Value)
        return;
    Guarded("SetFileTransfer", [&] {
        FBound.SetEngine(Value);
        Value->SetDesktopControl(std::weak_ptr<ITransferSession>(weak_from_this()));
    });
}

std::shared_ptr<TZRTCFileTransfer> TZRTCDesktopControl::FileTransfer() const { return FBound.Engine(); }

void TZRTCDesktopControl::UseFileTransferCalls(const std::shared_ptr<IFileTransfer>& Calls) {
    FBound.UseEngineCalls(Calls);
}

std::shared_ptr<IFileTransfer> TZRTCDesktopControl::getFileTransfer() { return FBound.EngineCalls(); }

// --- Session state ---------------------------------------------------------------------------

void TZRTCDesktopControl::Connect() {
    WriteLog(QStringLiteral("[TZRTCDesktopControl.Connect] "), false, false);
    MonitorInfo();
    if (CurrentCursorTable()->CursorTable.empty()) {
        try {
            const int count = UT_LoadOEMCursorList2();
            WriteLog(QStringLiteral("[TZRTCDesktopControl.Connect] Standard Cursors loaded %1").arg(count), false, false);
        } catch (...) {
            WriteLog(QStringLiteral("[TZRTCDesktopControl.Connect] UT_LoadOEMCursorList2 EX ") + CurrentExceptionText(),
                     true, false);
        }
    }
    FConnected.store(true);
    std::lock_guard lock(FViewersLock);
    FDesktopViewers.clear();
}

void TZRTCDesktopControl::Disconnect() {
    FConnected.store(false);
    FControllers.MarkAllDisconnected();
    RemoveAllViewers(false);
}

int32_t TZRTCDesktopControl::GetCountPeers() {
    int32_t count = 0;
    Guarded("GetCountPeers", [&] {
        if (const auto client = GetClientWebRTC())
            count = client->CountPeer();
    });
    return count;
}

void TZRTCDesktopControl::GetStats(const QString& id) {
    Guarded("GetStats", [&] {
        if (const auto client = GetClientWebRTC())
            client->GetStats(id);
    });
}

IDesktopControl::TPeerRef TZRTCDesktopControl::GetPeer(const QString& id) { return FBound.Peer(id); }

std::shared_ptr<TWebRtcClientVcl> TZRTCDesktopControl::GetClientWebRTC() { return FBound.Client(); }

int64_t TZRTCDesktopControl::GetDCBufferedAmount(uint64_t datachannel) {
    int64_t amount = -2;
    Guarded("GetDCBufferedAmount", [&] {
        if (const auto client = GetClientWebRTC())
            amount = client->GetDCBufferedAmount(datachannel);
    });
    return amount;
}

int64_t TZRTCDesktopControl::WaitDCBufferedBelow(uint64_t datachannel, int64_t limit, std::chrono::milliseconds maxWait) {
    int64_t amount = -2;
    Guarded("WaitDCBufferedBelow", [&] {
        if (const auto client = GetClientWebRTC())
            amount = client->WaitDCBufferedBelow(datachannel, limit, maxWait);
    });
    return amount;
}

bool TZRTCDesktopControl::GetDcMaxSendQueueSize(uint64_t datachannel, int64_t& MaxSendQueueSize) {
    bool read = false;
    Guarded("GetDcMaxSendQueueSize", [&] {
        int32_t sent = 0, received = 0;
        int64_t bytesSent = 0, bytesReceived = 0;
        if (const auto client = GetClientWebRTC())
            read = client->GetDcStatistics(datachannel, MaxSendQueueSize, sent, received, bytesSent, bytesReceived);
    });
    return read;
}

// --- Properties ------------------------------------------------------------------------------

void TZRTCDesktopControl::SetDesktopPath(const QString& Value) {
    FDesktopPath = Value;
    FClipboard.SetDesktopFolder(Value);
}

void TZRTCDesktopControl::SetLogActive(bool Value) {
    FLog.SetActive(Value);
    ApplyLogSettingsToEngine();
}

void TZRTCDesktopControl::ApplyLogSettingsToEngine() {
    Guarded("SetLogActive", [&] {
        if (const std::shared_ptr<TZRTCFileTransfer> engine = FileTransfer()) {
            engine->SetLogPath(FLog.Folder());
            engine->SetLogActive(FLog.Active());
            engine->SetDebugOn(FLog.DebugOn());
        }
    });
}

bool TZRTCDesktopControl::DrainLog(std::chrono::milliseconds limit) { return FLog.Drain(limit); }

QByteArray TZRTCDesktopControl::MakePakToSendList(const QStringList& data, QChar ListType) {
    QByteArray packet;
    Guarded("MakePakToSendList", [&] { packet = FileListPacketPC(data, ListType); });
    return packet;
}

QByteArray TZRTCDesktopControl::MakePakToSendList00(const QStringList& data, QChar ListType) {
    QByteArray packet;
    Guarded("MakePakToSendList00", [&] { packet = FileListPacketOO(data, ListType); });
    return packet;
}

void TZRTCDesktopControl::WriteLog(const QString& msg, bool Error, bool WriteHovewer) {
    FLog.Write(msg, Error, WriteHovewer);
}

// --- Event raisers ---------------------------------------------------------------------------

void TZRTCDesktopControl::DoOnReceiveCMDAppMessage(const QString& idPeer, const QString& MSG) {
    Guarded("DoOnReceiveCMDAppMessage", [&] { Events()->Raise(control_event::OnReceiveCMDAppMessage{idPeer, MSG}); });
}

// --- Printing ------------------------------------------------------------------------------

void TZRTCDesktopControl::DoAbortFilteToPrint(const QString& idPeer) {
    // The spool files go with the sending jobs, as on a stop.
    Guarded("DoAbortFilteToPrint", [&] { FPrinting.DropJobsOfPeer(idPeer, QStringLiteral("[DoAbortFilteToPrint] ")); });
}

void TZRTCDesktopControl::DoOnSendFileToPrint(const QString& idPeer, const QString& idFile, bool Aborted, bool Error) {
    const QChar ending = Aborted ? QLatin1Char('A') : Error ? QLatin1Char('E') : QLatin1Char('O');
    FPrinting.EndSent(idPeer, idFile, ending, QStringLiteral("[DoOnSendFileToPrint]: "));
}

// --- Helpers ---------------------------------------------------------------------------------

void TZRTCDesktopControl::NotYet(const char* Operation) {
    WriteLog(QStringLiteral("[%1] not handled by this build").arg(QLatin1String(Operation)), false, false);
}
