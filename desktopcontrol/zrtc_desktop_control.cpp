// The session component's home: its creation and the wiring of its services, the binding of the
// client and the engine, the hand-off of peer work off the main thread, and its own settings. What
// a peer's message asks for is done by the services and the routers it hands it to.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/desktop_control_ref.h"
#include "desktopcontrol/files/file_list_packets.h"
#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/one_shot_threads.h"
#include "desktopcontrol/printing/print_relay.h"
#include "desktopcontrol/video_rec_class.h"
#include "desktopcontrol/zrtc_win_logon.h"
#include "foundation/cursor_table.h"
#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "foundation/program_version.h"
#include "foundation/session_desktop_tests.h"
#include "platform/display_configuration.h"
#include "transport/file_transfer_dispatcher.h"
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
      FCalls(Parts(), {.AdmitController = [this](const IControlPCPtr& Control) { FControllers.Admit(Control); },
                       .InStreaming = [this] { return FScreen.InStreaming(); },
                       .StartStreaming = [this](int32_t Monitor) { FScreen.StartStreaming(Monitor); }}),
      FFiles(Parts(), {.Viewer = [this](const QString& idHost) { return FCalls.Viewer(idHost); },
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
                             }}),
      FText{.Parts = Parts(),
            .Screen = FScreen,
            .ViewerScreen = FViewerScreen,
            .Files = FFiles,
            .Clipboard = FClipboard,
            .Controllers = FControllers,
            .Calls = FCalls,
            .Input = FInput,
            .Printing = FPrinting,
            .RemoteDesktopSession = FRemoteDesktopSession,
            .SessionLocked = [this] { return SessionLocked(); },
            // The facade's own ReqCloseCall: the routers run off the main thread, but the rule
            // that a close (it may wait for the main thread) never runs there lives in one place.
            .CloseControllerCall = [this](const QString& idPeer) { ReqCloseCall(idPeer); },
            .WithTransferDispatcher = [this](const std::function<void(FileTransferDispatcher&)>& Use) {
                return WithFileTransferDispatcher(Use);
            }} {}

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
    FCalls.RemoveAllViewers();
    FControllers.Clear();
    FPrinting.RemoveAll();
    if (FVideRecorderDLLLoaded.load())
        TVideoRecClass::FinalizeWrapper();
    FLog.Close(std::chrono::milliseconds(2000));
}

// --- Binding the client ----------------------------------------------------------------------
// Every kind of received message (one router) and the frame and status events go to the
// component's handlers. Each hooked handler holds the component weakly and the number of its
// binding; it does nothing once the component is gone or another binding (or none) is current.

void TZRTCDesktopControl::SetClientWebRTC(const std::shared_ptr<TWebRtcClientVcl>& Value) {
    Guarded("SetClientWebRTC", [&] {
        FBound.BindClient(Value, &TZRTCDesktopControl::UnhookClient,
                          [this](TWebRtcClientVcl& Client, uint64_t Binding) { HookClient(Client, Binding); });
    });
}

void TZRTCDesktopControl::HookClient(TWebRtcClientVcl& Client, uint64_t Binding) {
    // Each handler locks the component first and then compares the binding numbers: one that
    // an event took before a rebinding or before the destruction finds nothing to call.
    const std::weak_ptr<TZRTCDesktopControl> weak = weak_from_this();
    auto bind = [&](auto handler) {
        return [weak, Binding, handler](auto&&... args) {
            const std::shared_ptr<TZRTCDesktopControl> control = weak.lock();
            if (!control || !control->FBound.IsCurrent(Binding))
                return;
            handler(*control, std::forward<decltype(args)>(args)...);
        };
    };
    // Every kind of received message to the component's handler of it; the library's dispatch
    // thread of the sending peer runs each (data_channel_router.h).
    using C = TZRTCDesktopControl;
    // A kind whose payload is its bytes alone goes to the member that takes them.
    auto bytes = [&](void (C::*Handler)(const TPeerRef&, const QByteArray&)) {
        return bind([Handler](C& c, const TPeerRef& s, const auto& m) { (c.*Handler)(s, m.Data); });
    };
    auto router = std::make_shared<DataChannelRouter>();
    router->on<received::Text>(bind([](C& c, const TPeerRef& s, const received::Text& m) {
              c.ClientWebRTCReceiveData(s, m.Data);
          }))
        .on<received::FileChunk>(bytes(&C::ClientWebRTCReceiveDataByte))
        .on<received::FilesList>(bytes(&C::ClientWebRTCReceiveFilesList))
        .on<received::FilesToDelete>(bytes(&C::ClientWebRTCReceiveFilesToDelete))
        .on<received::FilesDeleted>(bytes(&C::ClientWebRTCReceiveFilesDeleted))
        .on<received::FilesToSend>(bytes(&C::ClientWebRTCReceiveFilesToSend))
        .on<received::FilesListOO>(bind([](C& c, const TPeerRef& s, const received::FilesListOO& m) {
            c.ClientWebRTCReceiveFilesListFOO(s, m.ListType, m.Data);
        }))
        .on<received::DesktopEvent>(bind([](C& c, const TPeerRef& s, const received::DesktopEvent& m) {
            c.FInput.Received(s, m.Data);
        }))
        .on<received::Clipboard>(bind([](C& c, const TPeerRef& s, const received::Clipboard& m) {
            c.FClipboard.ReceivedText(s, m.Data);
        }))
        .on<received::ClipboardFiles>(bind([](C& c, const TPeerRef& s, const received::ClipboardFiles& m) {
            c.FClipboard.ReceivedFiles(s, m.Data);
        }))
        .on<received::Chat>(bind([](C& c, const TPeerRef& s, const received::Chat& m) { c.FChat.Received(s, m.Data); }))
        .on<received::PointerIcon>(bytes(&C::ClientWebRTCReceiveCustomScreenIcon))
        .on<received::PrintChunk>(bind([](C& c, const TPeerRef& s, const received::PrintChunk& m) {
            const TPrintChunk& p = m.Chunk;
            c.ClientWebRTCReceiveFileToPrint(s, p.IdFile, p.Chunk, p.NumChunk, p.ChunkSize, p.Checksum, p.Data);
        }));
    Client.EditEvents([&](TWebRtcClientEvents& events) {
        events.Received = std::move(router);
        events.OnRenderFrame = bind([](C& c, TWebRtcClientVcl* s, bool local, bool yuv, int32_t rotation,
                                       const QString& id, int32_t w, int32_t h) {
            c.ClientWebRTCRenderFrame(s, local, yuv, rotation, id, w, h);
        });
        events.OnStatusChanged = bind([](C& c, const TPeerRef& s, TWebrtcState state) {
            c.ClientWebRTCStatusChanged(s, state);
        });
    });
}

void TZRTCDesktopControl::UnhookClient(TWebRtcClientVcl& Client) {
    Client.EditEvents([](TWebRtcClientEvents& events) {
        events.Received = nullptr;
        events.OnRenderFrame = nullptr;
        events.OnStatusChanged = nullptr;
    });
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
    FCalls.ForgetViewers();
}

void TZRTCDesktopControl::Disconnect() {
    FConnected.store(false);
    FControllers.MarkAllDisconnected();
    // The viewers stay: each is told its connection failed by the viewer itself.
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


// --- Peer work off the main thread -----------------------------------------------------------
// A peer's message does not run on the main thread: what may wait for it (a call closed, a
// print job's end) would wait for itself. A handler that finds itself there hands its call to a
// one-shot thread, which makes it again through the weak interface.

void TZRTCDesktopControl::ClientWebRTCReceiveData(const TPeerRef& Sender, const QString& Data) {
    if (!Sender)
        return;
    // Handed on to the process's task group, which the component never waits for: a command may
    // wait for the main thread (a call closed).
    if (IsMainThread()) {
        StartOneShot(TTHReceiveDataThreadOLD(weak_from_this(), Sender, Data));
        return;
    }
    ReceivePeerText(FText, Sender, Data);
}

void TZRTCDesktopControl::ClientWebRTCReceiveDataJSON(const TPeerRef& Sender, const nlohmann::ordered_json& JSON) {
    if (!Sender)
        return;
    if (IsMainThread()) {
        StartOneShot(TTHReceiveDataThread(weak_from_this(), Sender, PeerJSONText(JSON)));
        return;
    }
    ReceivePeerJSON(FText, Sender, JSON);
}

void TZRTCDesktopControl::ClientWebRTCReceiveFileToPrint(const TPeerRef& Sender, const QString& idfile, int32_t chunk,
                                                         int32_t numchunk, int32_t ChunkSize, const QString& Checksum,
                                                         const QByteArray& data) {
    if (IsMainThread()) {
        // The job's end may wait for the main thread: the process's task group runs it, which
        // the component (destroyed on the main thread) never waits for.
        ProcessTasks().Launch([weak = weak_from_this(), Sender, idfile, chunk, numchunk, ChunkSize, Checksum,
                               data](std::stop_token) {
            if (const auto control = weak.lock())
                control->ClientWebRTCReceiveFileToPrint(Sender, idfile, chunk, numchunk, ChunkSize, Checksum, data);
        });
        return;
    }
    FPrinting.ChunkReceived(Sender, TPrintChunk{.IdFile = idfile,
                                                .Chunk = chunk,
                                                .NumChunk = numchunk,
                                                .ChunkSize = ChunkSize,
                                                .Checksum = Checksum,
                                                .Data = data});
}

void TZRTCDesktopControl::ClientWebRTCRenderFrame(TWebRtcClientVcl* Sender, bool Local, bool YuvFrame,
                                                  int32_t Rotation, const QString& id, int32_t width, int32_t height) {
    if (IsMainThread()) {
        // One thread per frame: frames handed on this way may overtake each other. The component's
        // own group: its end waits for them, and none waits for the main thread.
        StartOneShot(FOneShotTasks,
                     TZRTCRenderFrameThread(weak_from_this(), {Sender, Local, YuvFrame, Rotation, id, width, height}));
        return;
    }
    if (DebugOn())
        WriteLog(QStringLiteral("[ClientWebRTCRenderFrame] %1 %2 %3x%4").arg(id).arg(Local).arg(width).arg(height),
                 false, false);
    try {
        if (Local)
            FScreen.LocalFrame();
        else
            FViewerScreen.Frame(id, width, height);
    } catch (...) {
        WriteLog(QStringLiteral("[ClientWebRTCRenderFrame] EX: ") + CurrentExceptionText(), true, false);
    }
}

void TZRTCDesktopControl::ReqCloseCall(const QString& id) {
    if (!GetClientWebRTC() || id.isEmpty())
        return;
    // Closing may wait for the main thread (OnDeleteControl): never joined from there.
    if (IsMainThread()) {
        StartOneShot(TTHCloseCall(weak_from_this(), id));
        return;
    }
    FControllers.CloseCall(id);
}

// --- Sending and the engine's dispatcher -----------------------------------------------------

bool TZRTCDesktopControl::SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt,
                                               uint64_t& datachannel, bool CreateDataChannel,
                                               const QByteArray& msg_data, int MSTimeOut) {
    const TSecurePack pack{.idPeer = idPeer,
                           .SendType = SendType,
                           .msg_txt = msg_txt,
                           .CreateDataChannel = CreateDataChannel,
                           .msg_data = msg_data,
                           .MSTimeOut = MSTimeOut};
    return SecureSendPack(FBound.SendLink(), pack, datachannel);
}

bool TZRTCDesktopControl::WithFileTransferDispatcher(const std::function<void(FileTransferDispatcher&)>& Use) {
    // The engine is held for the message: it may be unbound meanwhile, not destroyed under it.
    const std::shared_ptr<TZRTCFileTransfer> engine = FileTransfer();
    if (!engine)
        return false;
    FileTransferDispatcher dispatcher(*engine, *this);
    Use(dispatcher);
    return true;
}

// --- Recorder library ------------------------------------------------------------------------

void TZRTCDesktopControl::SetVideoRecorderDLLPath(const QString& path) {
    QString error;
    if (TVideoRecClass::InitializeWrapper(path, error)) {
        FVideRecorderDLLLoaded.store(true);
        return;
    }
    WriteLog(QStringLiteral("[TZRTCDesktopControl.SetVideoRecorderDLLPath] Error InitializeWrapper in ") + path +
                 QStringLiteral(" : ") + error,
             false, false);
}
