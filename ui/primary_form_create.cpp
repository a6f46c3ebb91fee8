// The main window's creation (FormCreate) in its order, each step logged.

#include "companions/companion_message_ports.h"
#include "companions/companion_part.h"
#include "companions/pipe_server.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/app_exit.h"
#include "foundation/companion_hooks.h"
#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "server/client_rtc_activation.h"
#include "server/identity_startup.h"
#include "server/identity_stores.h"
#include "server/server_hub.h"
#include "server/server_messages.h"
#include "server/signalling_traffic_log.h"
#include "server/update_login.h"
#include "transport/webrtc_client_vcl.h"
#include "transport/zrtc_file_transfer.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/caption_bar_icon.h"
#include "ui/clipboard_qt.h"
#include "ui/connection_state_display.h"
#include "ui/file_transfer_viewer_events.h"
#include "ui/language_setup.h"
#include "ui/old_logs.h"
#include "ui/primary_form.h"
#include "ui/window_placement.h"
#include "ui/addressbook/home_book_lists.h"
#include "ui/hostsession/primary_form_host_session.h"
#include "ui/primary_form_peer_relay.h"
#include "ui/primary_form_server_ports.h"
#include "ui/settings/settings_pages.h"
#include "ui/program_settings_load.h"
#include "ui/rebranded_caption.h"
#include "viewerlink/desktop_viewer_links.h"
#include "viewerlink/viewer_link_hooks.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>

namespace {

void Log(const QString& step, bool forced = false) {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.FormCreate]") + step, forced);
}

// The recorder library the desktop control loads from the program-data folder when present.
constexpr char kVideoRecorderLibrary[] = "libQUOLVideoRec.so";

// The signalling socket waits this long for the next frame of a message begun.
constexpr std::chrono::milliseconds kSocketReadTimeout{5000};

// The designed size of a history card's screenshot: the thumbnails are taken at this size.
constexpr int kThumbnailWidth = 164;
constexpr int kThumbnailHeight = 110;

QString ScreenLine(int width, int height, int count) {
    return QString::number(width) + QStringLiteral("x ") + QString::number(height) + QStringLiteral(" Monitor count:") +
           QString::number(count);
}

void EndProcess(const PrimaryFormCreateSeams& seams) {
    if (seams.endProcess)
        return seams.endProcess();
    GF_ClosePipe();
    AppExit(0);
}

}  // namespace

void TPrimaryForm::FormCreate(const PrimaryFormCreateSeams& Seams) {
    Log(QStringLiteral(" - start "));
    FBridgeRegistered = Seams.bridgeRegistered;
    Log(QStringLiteral(" - initialize varibles "));
    _firstShow = true;
    _CloseAllTask = false;
    _initializeDate = true;
    _connectionAttempt = 0;
    Log(QStringLiteral(" - ClearOldLog "));
    ClearOldLog(GV_ProgramLogPath.get(), Clock::currentDateTime());
    Log(QStringLiteral(" - LF_ImpostaLingua "));
    LF_ImpostaLingua(this);

    CreateSessionComponents();
    if (GV_MultiUser) {
        if (FRtcClient)
            FRtcClient->SessionNumber(int32_t(GV_SessionID.load()));
    } else {
        Log(QStringLiteral(" - closeOtherIstancesBeforeStart "));
        if (closeOtherIstancesBeforeStart(Seams.otherInstances) == OtherInstancesOutcome::EndProcess)
            return EndProcess(Seams);
    }
    SetUpDesktopControl();
    Log(QStringLiteral(" - GV_ProgramLogPath ") + GV_ProgramLogPath.get());
    SetUpFileTransfer();
    SetUpWebSocket();

    // The thumbnails of the history cards.
    GV_ThumbnailWidth = kThumbnailWidth;
    GV_ThumbnailHeight = kThumbnailHeight;
    LoadIdentity();
    ReadScreenValues();

    Log(QStringLiteral(" - BEFORE LoadCustomProgramSettings "));
    // The prevent-sleep flag comes with them.
    LoadCustomProgramSettings({.desktopControl = RTCDesktopControl.get(), .fileTransfer = ZRTCFileTrans.get()});
    Log(QStringLiteral(" - AFTER LoadCustomProgramSettings "));
    Log(QStringLiteral(" - SetVarPreventSystemSleepDuringConnection "));

    GF_ConfigureCaptionBarIcon(FWidgets.Image_Logo);
    Log(QStringLiteral(" - GF_ConfigureCaptionBarIcon "));
    Log(QStringLiteral(" - installing custom fonts"));
    if (RTCDesktopControl)
        RTCDesktopControl->SetPassword(GV_HostPassword.get());
    if (GV_IsElevatedAsSystem)
        StartPrintersMonitor(Seams.printerJobMonitor);
    ConfigureRebrandedCaption(FWidgets, RebrandedCaptionFlags::fromGlobals());
    RestoreWindowPlacement(*this, GV_UserDB.load(), QSize(kDesignWidth, kDesignHeight));
    // The program's clipboard; its private format is GV_CF_DataObject.
    if (!GF_ProgramClipboard())
        Log(QStringLiteral(" RegisterClipboardFormat ex : no clipboard"), true);

    StoreCommandLineValues();
    Log(QStringLiteral(" - StartSocketConnection "));
    StartSocketConnection();
    Log(QStringLiteral(" - END "));
    Log(QStringLiteral(" - create and start alla threads"));
    CreateAndStartAllThreads();
    StartWindowEvents();
}

// The form's components: they exist before the creation's first step, as the form's own.
void TPrimaryForm::CreateSessionComponents() {
    auto client = std::make_shared<TWebRtcClientVcl>();
    // Without the native library there is no real-time client; the link then shows DLLProblem.
    if (client->ReadyForConnection())
        FRtcClient = std::move(client);
    RTCDesktopControl = TZRTCDesktopControl::Create();
    ZRTCFileTrans = std::make_shared<TZRTCFileTransfer>();
    RTCDesktopControl->SetFileTransfer(ZRTCFileTrans);
    ZRTCFileTrans->SetDesktopControl(RTCDesktopControl);
    if (FRtcClient)
        RTCDesktopControl->SetClientWebRTC(FRtcClient);
    // The chat program's messages for a controller of this host leave through this component
    // (GF_SendChatMSGToPeer); nothing is sent once it has gone.
    CompanionMessagePortsSlot::change([control = std::weak_ptr<TZRTCDesktopControl>(RTCDesktopControl)](
                                          CompanionMessagePorts& ports) {
        ports.SendChatMessage = [control](const QString& controlId, const QString& message) {
            if (const std::shared_ptr<TZRTCDesktopControl> held = control.lock())
                held->SendChatMessage(controlId, message);
        };
    });
}

void TPrimaryForm::SetUpDesktopControl() {
    TZRTCDesktopControl& control = *RTCDesktopControl;
    control.SetWinUserName(GV_SessionUserName.get());
    control.SetLogPath(GV_ProgramLogPath.get());
    control.SetLogActive(true);
    control.SetDebugOn(GV_DebugMode);
    control.SetTemporaryPath(GV_TempFolder.get());
    control.SetTemporaryClipPath(GV_ClipboardTempFolder.get());
    control.SetDesktopPath(GV_DesktopFolder.get());
    const QString folder = GV_ProgramDataFolder.get();
    if (QFile::exists(folder + QLatin1String(kVideoRecorderLibrary)))
        control.SetVideoRecorderDLLPath(folder);
    else
        Log(QStringLiteral(" SetVideoRecorderDLLPath ") + folder + QLatin1String(kVideoRecorderLibrary) +
            QStringLiteral("  not found "));
}

void TPrimaryForm::SetUpFileTransfer() {
    TZRTCFileTransfer& transfer = *ZRTCFileTrans;
    transfer.SetLogPath(GV_ProgramLogPath.get());
    transfer.SetLogActive(true);
    transfer.SetDebugOn(GV_DebugMode);
    transfer.SetTempPath(GV_TempFolder.get());
    BindFileTransferViewerEvents(transfer);
}

// Taken by the link when it is made (StartSocketConnection).
void TPrimaryForm::SetUpWebSocket() {
    FSocketReadTimeout = kSocketReadTimeout;
    FSocketLogFile = GV_WebSocketLog ? SignallingTrafficLog::fileName(GV_ProgramLogPath.get(), Clock::currentDateTime().date())
                                     : QString();
}

void TPrimaryForm::LoadIdentity() {
    FStores = std::make_unique<IdentityStores>(IdentityStores::forCallingThread());
    LoadIdentityAtStartup(*FStores);
    Log(QStringLiteral(" - GF_GetIDRemote ") + GV_IDRemote.get());
    Log(QStringLiteral(" - GF_GetGuidRemote ") + GV_GuidRemote.get());
    Log(QStringLiteral(" - GV_Device_GUID ") + GV_Device_GUID.get());
}

// The screen first, then the desktop control's monitor list (the numbering of ListXMonitors),
// whose primary monitor wins.
void TPrimaryForm::ReadScreenValues() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    GV_ScreenWidth = screen ? screen->size().width() : 0;
    GV_ScreenHeight = screen ? screen->size().height() : 0;
    GV_num_monitor = int32_t(QGuiApplication::screens().size());
    Log(QStringLiteral(" - SystemMetrics info ") + ScreenLine(GV_ScreenWidth, GV_ScreenHeight, GV_num_monitor));
    try {
        const std::vector<ZRTCMonitor> monitors = RTCDesktopControl->MonitorInfo();
        if (monitors.empty())
            return;
        GV_num_monitor = int32_t(monitors.size());
        for (int32_t index = 0; index < int32_t(monitors.size()); ++index) {
            if (!monitors[size_t(index)].Primary)
                continue;
            GV_ScreenWidth = monitors[size_t(index)].wdith;
            GV_ScreenHeight = monitors[size_t(index)].height;
            GV_ActiveMonitor = index;
            GV_SelectedMonitor = index;
        }
        Log(QStringLiteral(" - Monitor Info ") + ScreenLine(GV_ScreenWidth, GV_ScreenHeight, GV_num_monitor));
    } catch (...) {
        Log(QStringLiteral(" GV_num_monitor : ") + CurrentExceptionText() + QStringLiteral(" "), true);
    }
}

void TPrimaryForm::StoreCommandLineValues() {
    Log(QStringLiteral("  PrimaryForm.ConnectToGateway"));
    TDBUser* userDatabase = GV_UserDB.load();
    const auto store = [userDatabase](const QString& key, const QString& value, const QString& logText) {
        if (value.isEmpty())
            return;
        Log(logText + value);
        if (userDatabase)
            userDatabase->SetConfigValue(key, value, 0);
    };
    store(QStringLiteral("ComputerDescr"), GV_CmdDescription.get(), QStringLiteral("  Set Description by cmdl "));
    store(QStringLiteral("CompanyNameOrganization"), GV_CmdOrganization.get(),
          QStringLiteral("  Set Oragnization by cmdl "));
}

void TPrimaryForm::StartSocketConnection() {
    FRtcActivation = std::make_unique<ClientRtcActivation>(ClientRtcActivationParts{.rtcClient = FRtcClient});
    FServerPorts = std::make_unique<PrimaryFormServerPorts>(PrimaryFormServerPortsCalls{
        .showState = [this](CT_TClientState state) { updateAppState(state); },
        .showLinkProblem = [this](TLinkProblem problem) { FStateDisplay->setLinkProblem(problem); },
        .closing = [this] { return _CloseAllTask.load(); },
        .stopAllThreads = [this] { StopAllThreads(); },
        .simulateMouseActivity = [this] { SimulateMouseActivity(); },
        .closeAllControls = [this](CT_TReasonsToDisconnect reason) { CloseAllConrtolConnection(reason); },
        .showAccountVerified = [this](const QString& state) { FSettings->ShowAccountVerified(state); },
        .useMasterAccountSwitch = [this] { return FSettings->useMasterAccountSwitch(); },
        .refreshAccountAndLabels = [this] { RefreshAccountAndLabels(); },
        .runSilentUpdate = [this] { RunSilentUpdate(); },
        .populateAddressBookRelation = [this] { FHomeBookLists->populateScrollBoxAddressBookRelation(); },
    });
    CreateViewerLinks();
    FServerHub = std::make_unique<ServerHub>(ServerHubParts{
        .window = FServerPorts.get(),
        .viewerLinks = FViewerLinks.get(),
        .rtcClient = FRtcClient,
        .desktopControl = RTCDesktopControl,
        .loginFrame = [](const QString& userName) {
            return LoginFrameForConnect(userName, {.tempCurrentMA = TempCurrentMA(), .userDB = GV_UserDB.load(), .machineDB = GV_SystemDB.load()});
        },
        .clientMessage = [this](const QString& text) {
            if (FServerMessages)
                FServerMessages->ClientMessage(text);
        },
    });
    FServerMessages = std::make_unique<ServerMessages>(ServerMessagesParts{
        .window = FServerPorts.get(),
        .hub = FServerHub.get(),
        .resetWatchdog = [this] { FServerHub->ResetWatchdog(); },
        .stores = FStores.get(),
        .rtcClient = FRtcClient,
        .desktopControl = RTCDesktopControl,
        .initializeClientRtc = [this](bool activation, bool defaultServers) {
            FRtcActivation->InitializeClientRTCConnection(activation, defaultServers, TVideoCodec::VP8);
        },
        .peerMessage = [this](const QString& text) {
            if (FPeerRelay)
                FPeerRelay->DoOnPeerMessage(text);
        },
    });
    CreateOutgoingConnection();
    CreateHostSession();
    CreatePeerRelay();
    setServerHalf(FServerHub.get());
    if (FSocketReadTimeout.count() > 0)
        FServerHub->link().setReadTimeout(FSocketReadTimeout);
    FServerHub->link().setTrafficLog(FSocketLogFile);
    FServerHub->StartSocketConnection();
}

// Relayed peer messages: a host's answers to the viewer links, a controller's "init" to the
// admission, this side's descriptions and candidates back through the hub.
void TPrimaryForm::CreatePeerRelay() {
    FPeerRelay = std::make_unique<PrimaryFormPeerRelay>(PrimaryFormPeerRelayParts{
        .hub = FServerHub.get(),
        .viewerLinks = FViewerLinks.get(),
        .rtcClient = FRtcClient,
        .desktopControl = RTCDesktopControl,
        .initializeClientRTCConnection = [this](bool activate, bool defaultServers, TVideoCodec codec) {
            return FRtcActivation->InitializeClientRTCConnection(activate, defaultServers, codec);
        },
        .wakeOnLan = [this](const QString& addresses) { wakeonlan(nullptr, addresses, false); },
        .bringToFront = [this] { BringAppToFront(false); },
        .connection = FOutgoing.get(),
        .disconnectControl = [this](const QString& id, CT_TReasonsToDisconnect reason) {
            if (FHostSession)
                FHostSession->DisconnectControl(id, reason);
        },
    });
}

// Each controller of the registry's snapshot hears why and its call ends.
void TPrimaryForm::CloseAllConrtolConnection(CT_TReasonsToDisconnect reason) {
    if (FHostSession)
        FHostSession->CloseAllConrtolConnection(reason);
}

// The desktop-viewer links of outgoing sessions: the road of the hosts' frames, the way of the
// chat's and RECLFI's lines to them, and the viewers the closing counts and asks to close.
void TPrimaryForm::CreateViewerLinks() {
    FViewerLinks = std::make_shared<DesktopViewerLinks>(DesktopViewerLinksParts{
        .mainWindowId = [this] { return uint64_t(winId()); },
        .refreshLastConnections =
            [this] {
                if (FWidgets.PGV_Main->currentWidget() == FWidgets.Page_Home)
                    FHomeBookLists->PopulateSearchBoxLastConnHosts();
            },
        .window = interfaceHandle(),
    });
    InstallViewerLinkHooks(*FViewerLinks, GV_PipeServer());
}

void TPrimaryForm::RemovePipeViewer(const QString& HostId) {
    if (FViewerLinks)
        FViewerLinks->RemovePipeViewer(HostId);
}
