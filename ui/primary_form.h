#pragma once
// The program's main window: its widgets under their names (empty page shells that later parts
// fill), the whole main-window interface with the fields behind its accessors and the identifier
// list; operations whose bodies belong to other parts stay without effect (neutral results) until
// those parts exist.
// Callers reach it only through handles (handle()), which find no window once it is gone.
//
// Threads: created, shown and destroyed on the main thread. The accessors, SetIdList, ResetIDList
// and idList() may be used from any thread.

#include "foundation/guarded_value.h"
#include "mainform/main_form_interface.h"
#include "ui/console_agent_close.h"
#include "ui/other_instances.h"
#include "ui/primary_form_widgets.h"
#include "ui/printer_job_monitor.h"
#include "ui/settings/settings_flags.h"
#include "ui/shadow_form.h"
#include "ui/window_threads.h"
#include "ui/window_events.h"
#include "watchthreads/history_refresh_request.h"

#include <QStringList>
#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class AddressBook;
class AddressBookCards;
class AddressBookListViews;
class ConnectionHistory;
class HomeBookLists;
class LocalWakeOnLan;
class TTHWakeOnLanOverWan;
class BusyIndicator;
class TTHBringToFront;
class ClientRtcActivation;
class DesktopViewerLinks;
class ConnectionStateDisplay;
class HomePage;
class ProgramRestarts;
struct ProgramRestartParts;
struct ServiceControlParts;
class ZandrexServiceControl;
class MainThreadSyncCalls;
class ThreadEventQueue;
class IdleNudge;
class IdentityStores;
class PrimaryFormServerPorts;
class PrimaryFormPeerRelay;
class PrimaryFormHostSession;
class RemotePrinterWindow;
class PrimaryFormOutgoingWindow;
class OutgoingConnection;
class ServerHub;
class ServerMessages;
class SettingsPages;
class TTHClearOldSqlLiteDbData;
class TTHControlTypeSession;
class TWebRtcClientVcl;
class TZRTCDesktopControl;
class TZRTCFileTransfer;
class WindowAccounts;
class TMainWindowUpdate;

// What the window's closing reaches that is not its own yet, and what a test replaces.
struct PrimaryFormCloseSeams {
    static constexpr std::chrono::milliseconds kSaveWait{5000};
    static constexpr std::chrono::milliseconds kViewersWait{10000};
    static constexpr std::chrono::milliseconds kPollStep{50};
    // The open desktop-viewer links, and DISEXT to each of them; empty: the window's own links.
    std::function<int()> viewerCount{};
    std::function<void()> sendDisconnectToViewers{};
    // The balloon through the pipe bridge; empty: GF_ShowTrayIconBalloon.
    std::function<void(const QString& title, const QString& text)> balloon{};
    // The end of the process with exit code 0; empty: AppExit.
    std::function<void()> endProcess{};
    // The console agent's service and INI file.
    ConsoleAgentCloseParts consoleAgent{};
};

// What a test replaces in the window's creation.
struct PrimaryFormCreateSeams {
    OtherInstancesParts otherInstances{};
    // The end of the process when the user keeps the other instances; empty: the pipe bridge
    // closed, then AppExit(0).
    std::function<void()> endProcess{};
    // The printer-job monitor started when elevated as the system account; empty: the system's.
    std::function<std::unique_ptr<IPrinterJobMonitor>()> printerJobMonitor{};
    // Whether the pipe bridge has registered, asked by the one bring-to-front after the first
    // show (which waits for it, then raises the window); empty: the pipe server says.
    std::function<bool()> bridgeRegistered{};
};

class TPrimaryForm final : public QMainWindow, public IMainFormInterface {
    Q_OBJECT
public:
    // The window's size as designed; the start-up keeps the width in GV_MainFormWidth.
    static constexpr int kDesignWidth = 1000;
    static constexpr int kDesignHeight = 640;

    explicit TPrimaryForm(QWidget* parent = nullptr);
    ~TPrimaryForm() override;

    // The operations of the server half go to `serverHalf` once the window has one (the window's
    // signalling link); until then a message is dropped and leaving the gateway has nothing to do.
    // Main thread.
    void setServerHalf(IRemoteMainForm* serverHalf) { FServerHalf = serverHalf; }

    // Sets the window up (FormCreate): language, other instances, the real-time client and the
    // session components, identity, screen values, settings, clipboard, the signalling link and
    // the background threads, each step logged. Called once by the start-up, right after the
    // window is made. Main thread.
    void FormCreate(const PrimaryFormCreateSeams& Seams = {});
    // The close (FormCloseQuery): true when the window may close, which ends the process. A
    // settings save under way is waited for (5 s, then the process ends at once); a service-started
    // instance only hides; open connections are asked about. Main thread.
    bool FormCloseQuery();
    // Ends the program without questions (AppTerminate). Main thread.
    void AppTerminate();
    void setCloseSeams(PrimaryFormCloseSeams Seams) { FCloseSeams = std::move(Seams); }
    // Who answers the window's questions without time-out (Yes is true); empty: MU_AskConfirm.
    void setQuestions(std::function<bool(const QString& title, const QString& text)> Ask) { FAsk = std::move(Ask); }
    // The session's display and logind, and the alias prompt, as a test has them; before
    // FormCreate. Main thread.
    void setWindowEventSeams(WindowEventSeams Seams) { FWindowEventSeams = std::move(Seams); }
    // The display and session changes followed since FormCreate; null before. Main thread.
    WindowEvents* windowEvents() const { return FWindowEvents.get(); }
    // Settings changed and not saved (_modified). Main thread.
    void setSettingsModified(bool Value) { _modified = Value; }
    // Set while the settings save runs (_waitForCloseApp). Main thread.
    void setWaitForCloseApp(bool Value) { _waitForCloseApp = Value; }
    // The program-wide terminating flag (GV_AppTerminating). Any thread.
    static bool terminating();

    // Tells the background threads to stop; waits for none of them. Main thread.
    void StopAllThreads();
    // After a load of the history: the online-state thread of the previous load is told to stop,
    // and with an operator signed in a new one follows `HostIds` (joined by "|"). Main thread.
    void StartHistoryOnlineState(const QString& HostIds);
    // The window wants fresh online states of the history's hosts, not yet shown. Any thread.
    bool historyRefreshAsked() const { return FHistoryRefresh->asked(); }
    void askHistoryRefresh() { FHistoryRefresh->ask(); }
    WindowThreads& threads() { return FThreads; }
    // The idle nudge (SimulateMouseActivity); the heartbeat decides when. Main thread.
    void SimulateMouseActivity();

    // The parts FormCreate made; null before it ran. Main thread.
    ServerHub* serverHub() const { return FServerHub.get(); }
    const std::shared_ptr<TWebRtcClientVcl>& rtcClient() const { return FRtcClient; }
    const std::shared_ptr<TZRTCDesktopControl>& desktopControl() const { return RTCDesktopControl; }
    const std::shared_ptr<TZRTCFileTransfer>& fileTransfer() const { return ZRTCFileTrans; }
    // The host side of live sessions (controllers list, session events, clipboard relay). Main thread.
    PrimaryFormHostSession* hostSession() const { return FHostSession.get(); }

    // Starts the printer-job monitor `Make` gives (empty: the system's); when it cannot be
    // activated the window has none. Main thread.
    void StartPrintersMonitor(const std::function<std::unique_ptr<IPrinterJobMonitor>()>& Make = {});
    bool hasPrintersMonitor() const { return FPrintersMonitor != nullptr; }
    // A job of the monitor: a new job of the remote printer opens the progress window through
    // `Window`, a completed one is logged, everything else is ignored. Any thread.
    static void JobPrinterNotification(const MainFormHandle<IPrintingRole>& Window, const PrinterJob& Job);

    // The link's state as recorded and shown (status bar, balloons). Main thread.
    ConnectionStateDisplay& stateDisplay() { return *FStateDisplay; }
    void updateAppState(CT_TClientState state);
    // The recorded state at once (after a change of language). Main thread.
    void UpdateStateLabel(bool ShowBalloon);
    // The busy bar; hiding when none shows is harmless. Main thread.
    void HideThreadBar();
    BusyIndicator& busyIndicator() { return *FBusy; }

    // The named widgets. Main thread.
    PrimaryFormWidgets& widgets() { return FWidgets; }
    // The operator accounts: the home page's login box and account button, the manage dialog,
    // the admin area and the labels. Main thread.
    WindowAccounts& accounts() { return *FAccounts; }
    // For the program's end, which leaves without destructors: joins the helper threads that have
    // run to their end (and ends the refresh sequence between two steps). A helper still waiting
    // for the main thread stays.
    void JoinEndedHelpers();

    // The program's service and the restarts, made at their first use with the window's own parts;
    // a test changes those parts first. Main thread.
    ZandrexServiceControl& serviceControl();
    ProgramRestarts& programRestarts();
    void setServiceSeams(std::function<void(ServiceControlParts&)> Change) { FServiceSeams = std::move(Change); }
    void setRestartSeams(std::function<void(ProgramRestartParts&)> Change) { FRestartSeams = std::move(Change); }
    // The settings page: its load, change tracking and gate. Main thread.
    SettingsPages& settings() { return *FSettings; }
    // HostReconnectInterval emptied in the user database (the service installation). Main thread.
    void ClearHostReconnectInterval();
    const SettingsChangeFlags& settingsFlags() const { return FSettingsFlags; }
    // The address-book page: its widgets, lists, card windows and loaders. Main thread.
    AddressBook& addressBook() { return *FAddressBook; }
    AddressBookCards& addressBookCards() { return *FAddressBookCards; }
    AddressBookListViews& addressBookLists() { return *FAddressBookLists; }
    HomeBookLists& homeBookLists() { return *FHomeBookLists; }
    // The connection-history page. Main thread.
    ConnectionHistory& history() { return *FHistory; }
    // The side button "Address book": the page behind its password, or the login first when no
    // operator is signed in. Main thread.
    void scGPCharGlyphButton_AddressBookClick();
    // The home page's identity and connect panels, the About page and the invitation dialog. Main thread.
    HomePage& home() { return *FHome; }
    // The home page's own ID and, in the automatic password mode only, the password with its
    // refresh button. Main thread.
    void SetIDAndPasswordLabels();
    // After a login answer: the account labels, the promotions download allowed, the identifier
    // and password, the recording settings; each guarded. Main thread.
    void RefreshAccountAndLabels();
    // Renders the text as the QR code the window keeps (QRCodeBitmap). Main thread.
    void UpdateIDAndPassword(const QString& text);

    // The identifier list as it is now. Any thread.
    QStringList idList() const { return IDLIst.get(); }

    // IRemoteMainForm (server half)
    void SendToSocketServer(const QString& msg) override;
    bool DisconnectFromGateway(CT_TReasonsToDisconnect reason) override;

    // IAddressBookRole
    // The card windows of the address book (primary_form_address_book.cpp). Any thread.
    void SetGroupIndex(int32_t aValue) override;
    int32_t GetGroupIndex() const override;
    void SetGroupOffSet(int32_t aValue) override;
    int32_t GetGroupOffSet() const override;
    void SetComputerIndex(int32_t value) override;
    int32_t GetComputerIndex() const override;
    void SetComputerOffSet(int32_t value) override;
    int32_t GetComputerOffSet() const override;
    void ConnectToHost(const QString& HostId, const QString& Pwd, const QString& Hashed_password,
                       const QString& sender, const QString& AllowFileSharing, const QString& AllowOnlyVieving,
                       const QString& ShareClipboard, const QString& NeedApprovation) override;
    // Takes the host's cached password out of the last-password store.
    QString GetLastHostPwd(const QString& hostid) override;
    // An address-book computer by its id_computer: refused offline, asked for its own password when
    // protected, then connected with its stored access password.
    void ConnectToAddressBookComputer(const QString& identifier) override;
    void ToggleComputerDetailsPanel(const QString& panelName) override;
    // "remfrombook" for the book of that id through the signalling link.
    void RemoveHostFromAddressBook(const QString& identifier) override;
    // Asks "Remove @1 from history ?", then deletes the host's rows and refreshes the history page.
    void RemoveHostFromHistory(const QString& identifier, const QString& name) override;
    // Sends the packets for every valid address of the "|"-joined list on the local network
    // (primary_form_wake_on_lan.cpp); with `showmessages` (main thread) the busy bar and the end
    // message. Any thread without messages.
    void wakeonlan(QObject* Sender, const QString& macaddresses, bool showmessages) override;
    // A TTHWakeOnLanOverWan for the target, kept in THWakeOnLanOverWan (the previous one ends).
    void WakeOnLanAddBookCardClick(const QString& ipaddress_public, const QString& ipaddress_lan, const QString& idtowol,
                                   const QString& mac_addresses) override;
    // One "wol" request to `destClient` through the signalling link; true in every case. Any thread.
    bool SendToClientToWakeUpAnotherClient(const QString& destClient, const QString& clientToWol,
                                           const QString& mac_addresses, const QString& giveSocketMsgBack);
    void PopulateScrollBoxGroups() override;
    void PopulateScrollBoxComputer(const QString& groupIdentifier) override;
    // A search of one or two characters is refused with a warning; the argument is the name of
    // the component that asks.
    void StartLoadAddressBook(const QString& SenderName) override;
    void StartLoadComputersInGroup() override;
    // One "session_invite" per identifier through the signalling link; false without a link or
    // at the first entry that is no nine-digit identifier.
    bool SendInviteToSession(const QStringList& tslIdDest, CT_TimeUnit UnitToInc, int64_t ValueToInc, const QString& note,
                             bool AllowFileSharing, bool AllowOnlyVieving, bool ShareClipboard, bool NeedApprovation) override;
    void ResetIDList() override;
    void SetIdList(QStringList Value) override;
    // The online list applied to the history's cards and rows, on the main thread (waited for
    // from any other); an empty list changes nothing and leaves the request for fresh states set.
    void PopulateChrono() override;

    // IStatusRole
    // The busy bar hidden, the settings' two-factor switch enabled and set to `st` (not 0: on).
    void EnableDisableToggleEnable2FA(int32_t st) override;
    // The settings' saved-login switch set, which stores its value.
    void EnableDisable2FASavedLogin(int32_t st) override;
    void ShowThreadBar() override;
    // The account labels (any thread; drawn on the main thread).
    bool GetUpdateAccountLabels() override;
    void SetUpdateLabelStatus(bool value) override;
    void TextForLabelsAccount(const QString& caller) override;
    // Queued to the main thread from any other.
    void SetFormInormationforShow() override;
    CT_TClientState GetClientStatus() const override;
    bool IsVisible() const override { return isVisible(); }
    void SetFormStatus(CT_TClientState Status, bool OnlyLabel) override;
    // "autoaddtobook" through the signalling link; false only after a failure.
    bool AddHostToAddressBookFromRebranding(const QString& ma_username, const QString& id_target,
                                            const QString& password_target) override;
    void CheckAndGetAutomaticConnect() override;
    bool GetUpdateStatus() const override;
    bool GetUpdateLabelStatus() const override;
    void ShowInvite(int32_t) override {}

    // IPrintingRole (primary_form_printers.cpp). The window operations pass themselves to the
    // main thread; the others may run on any thread.
    void PrintRecivedFile(const QString& TitleDoc, const QString& FileName) override;
    void SendingfileToPrint(const QString& op, int32_t Progress, int32_t Sending, int32_t ToSend) override;
    void SendFileToControlPrinter(const QString& nf) override;
    bool IsSendFileControlPrinterStopped() override;
    void ShowRemotePrinterWindow(int32_t MessageType, int32_t Perc, int32_t SendingFileN,
                                 int32_t TotalFileToSend) override;
    void CloseRemotePrinterWindow();
    // "Abort" of the progress window: printing to the controllers stops. Main thread.
    void StopRemotePrinter();
    // The progress window's owner; null before FormCreate. Main thread.
    RemotePrinterWindow* remotePrinter() const { return FRemotePrinter.get(); }
    // Who shows the progress window's warning; empty: MU_ShowWarning. Main thread.
    void setPrinterWarning(std::function<void(const QString&, const QString&)> Warn) { FPrinterWarn = std::move(Warn); }

    // IMarketingRole
    bool GetAllowDownloadMarketingMessageList() const override { return _AllowDownloadMarketingMessageList; }
    bool GetMorningMarketingMessage() const override { return _morningMarketingMessage; }
    bool GetAfternoonMarketingMessage() const override { return _afternoonMarketingMessage; }
    void SetAfternoonMarketingMessage(bool value) override { _afternoonMarketingMessage = value; }
    void SetMorningMarketingMessage(bool value) override { _morningMarketingMessage = value; }
    TDateTime GetDayCheckMarketingMessage() const override { return _dayCheckMarketingMessage; }
    void SetDayCheckMarketingMessage(TDateTime value) override { _dayCheckMarketingMessage = value; }
    // The gate, in this order: the promotion flag (GV_ControllerUse), the promotion switch of the
    // settings, the window neither minimised nor hidden, the content site answering, a fetched
    // list. Any thread: the window is read on the main thread, the site asked on the caller's.
    bool ShowMarketingMessage() override;
    // Opens the pop-up on url ("lang=" added) over a shadow on the window; ignored while one
    // shows. Main thread.
    void ShowMarketingMessageForm(const QString& url, bool modal) override;
    // The pop-up now shown, if any (tests). Main thread.
    QWidget* webPopBrowser() const { return _AdvWebPopBrowserShowing ? FWebPopBrowser.data() : nullptr; }
    TShadowForm* shadowForm() const { return FShadowForm.data(); }

    // IPipeServicesRole
    // Operation 23: the desktop viewer's DISNOTE; queues itself to the main thread.
    void disablePromptFotNoteAtTheEndOfsession() override;
    void Answer(const QString& id, TZRTCVideoQualty VQuality) override;
    void SetAppInForeground(uint64_t handle) override;
    void SendDisconnectHostToServer(const QString& id_target_host, const QString& IdSession, const QString& EffectiveTime) override;
    void RemovePipeViewer(const QString& HostId) override;
    bool AddNoteToSession(const QString& id_Session, const QString& note) override;
    // "addtobook" through the signalling link ("id_group" left out when empty); true when sent.
    bool AddHostToAddressBook2(const QString& id_host, const QString& password_host, const QString& id_group) override;
    void SendInviteToConnect2(const QString&) override {}
    void BringAppToFront(bool FirstExecution) override;
    void CloseFromTaskBar() override;
    // Both queue themselves to the main thread when called from another.
    void ManageZandrexService() override;
    void AutoLogoff() override;
    // The host session's relays and forwarding operations (primary_form_host_session.cpp); each
    // does nothing (false) while the part it forwards to is absent.
    void SendClipBoardTXTToPeers(const QString& Text) override;
    void SendClipBoardFileToPeers(const QString& MSGJson, const QString& MSGJsonOLD) override;
    bool GetPeer(const QString& PeerId, std::shared_ptr<IPeer>& Peer) override;
    void RebootPCinSafeMode() override {}
    bool SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt, uint64_t& datachannel,
                              bool CreateDataChannel, const QByteArray& msg_data, int32_t MSTimeOut) override;
    void StopTransferFile(const QString& idFile, QChar ListType, QChar Caller) override;
    void StopTransferDragAndDropFile(const QString& idFile) override;
    void StartThreadPrepareToRequestRemoteFiles(const QStringList& FilesList, const QString& idHost,
                                                const QString& DestPath, const QString& DeviceType,
                                                bool OnFileTransfer, bool Clipboard) override;
    void ExpectClipboardFile(const QString& idPeer, const QString& wireName) override;
    void Seted_IDTargetHost(const QString& id) override;
    void ClickConnettiButton(QObject* Sender) override;

protected:
    std::weak_ptr<MainFormLifetime> lifetime() const override { return FLifetime.weak(); }
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // FormShow: the first show sets the pages up; every show refreshes the account information.
    void FormShow();
    bool Ask(const QString& title, const QString& text);
    // PGV_MainChangePage: the unsaved-settings question, the first loads, the option buttons.
    void PGV_MainChangePage();
    bool WaitForSettingsSave();
    bool ConfirmWithActiveConnections();
    int OpenViewerCount() const;
    void SendDisconnectToViewers();
    void DisconnectViewers();
    void LeaveAndEnd();
    bool Alive() const;
    void MakeStatusWidgets();
    void StartBringToFront();
    bool WaitPumping(const std::function<bool()>& done, std::chrono::milliseconds limit);
    void EndTheProcess();
    void FirstShow();
    void CreateSessionComponents();
    void SetUpDesktopControl();
    void SetUpFileTransfer();
    void SetUpWebSocket();
    void LoadIdentity();
    void ReadScreenValues();
    void StoreCommandLineValues();
    void StartSocketConnection();
    void CreateViewerLinks();
    void CreatePeerRelay();
    void CreateHostSession();
    void CreateOutgoingConnection();
    void CloseAllConrtolConnection(CT_TReasonsToDisconnect reason);
    void CreateAndStartAllThreads();
    // The display and session changes of the window's session (CreateWnd's registration).
    void StartWindowEvents();
    void OnDisplayChange(int32_t width, int32_t height);
    void OnSessionChange(SessionChange change);
    int32_t ControllersConnected() const;
    void CreateAndStartThreadMarketingMessage();
    void RestartForNewSessionType();
    // The buttons of the service work and the restarts that exist on the pages.
    void ConnectServiceButtons();
    // What "Save all", the language list and the multi-user switch reach of the window.
    void ConnectSettingsSave();
    // The home page's panels, the About page and the invitation button (before the service buttons,
    // which find "Restart" and "Export Logs" on the About page).
    void CreateHomePage();
    // "updatelogin1" with the account the databases hold.
    void SendUpdateLogin();
    // The account part and the admin-area button (primary_form_accounts.cpp).
    void CreateAccounts();
    // The update status of the About page, its buttons and "New version" (primary_form_update.cpp).
    void CreateUpdate();
    // The silent update of the server's "update" and a controller's "CAutoUpdate". Main thread.
    void RunSilentUpdate();
    // The About page's update status (again, after the beta channel changed).
    void RefreshUpdateStatus();
    // The option button of the page shown pressed (the buttons are exclusive: any other is released).
    void PressCurrentPageButton();
    // The address-book page, its side button and its card/list switch (primary_form_address_book.cpp).
    void CreateAddressBook();
    // The card/list switch changed: the choice stored at once, the page loaded again.
    void scGPToggleSwitch_ListOrCardChange();
    // The connection-history page and its side button (primary_form_history.cpp).
    void CreateHistory();

    MainFormLifetimeKeeper FLifetime;
    PrimaryFormWidgets FWidgets;
    std::unique_ptr<MainThreadSyncCalls> FSyncCalls;
    // Calls a worker thread leaves for the main thread without waiting for them.
    std::unique_ptr<ThreadEventQueue> FQueuedCalls;
    std::unique_ptr<ConnectionStateDisplay> FStateDisplay;
    std::unique_ptr<BusyIndicator> FBusy;
    std::unique_ptr<TTHBringToFront> FBringToFront;
    std::function<bool()> FBridgeRegistered;  // the seam of the same name, kept from FormCreate
    std::unique_ptr<IPrinterJobMonitor> FPrintersMonitor;
    std::unique_ptr<RemotePrinterWindow> FRemotePrinter;
    std::function<void(const QString&, const QString&)> FPrinterWarn;
    // Runs Work on the main thread and returns once it ran (or the window went).
    void OnMainThread(const QString& Caller, const std::function<void()>& Work);
    void CreateRemotePrinter();
    // The window was minimised and not restored since.
    bool FMinimized = false;
    // Declared in the order they are made; the link goes first, the components last.
    std::shared_ptr<TWebRtcClientVcl> FRtcClient;
    std::shared_ptr<TZRTCDesktopControl> RTCDesktopControl;
    std::shared_ptr<TZRTCFileTransfer> ZRTCFileTrans;
    std::unique_ptr<IdentityStores> FStores;
    std::unique_ptr<ClientRtcActivation> FRtcActivation;
    std::unique_ptr<PrimaryFormServerPorts> FServerPorts;
    std::unique_ptr<ServerMessages> FServerMessages;
    std::shared_ptr<DesktopViewerLinks> FViewerLinks;  // shared: its deleter is made where the type is known
    std::unique_ptr<ServerHub> FServerHub;
    // What the creation chose for the signalling socket before the link exists: its read
    // time-out, and its trace file (empty: no trace).
    std::chrono::milliseconds FSocketReadTimeout{0};
    QString FSocketLogFile;
    std::unique_ptr<PrimaryFormOutgoingWindow> FOutgoingWindow;
    std::unique_ptr<OutgoingConnection> FOutgoing;  // its thread waits for the window only while it lives
    std::unique_ptr<PrimaryFormPeerRelay> FPeerRelay;  // after the hub, the links and the connection it uses
    std::unique_ptr<PrimaryFormHostSession> FHostSession;  // goes before the components its handlers reach
    // The background threads (the thread table); the database clean-up is held apart, since
    // StopAllThreads leaves it running (it ends with the window).
    WindowThreads FThreads;
    std::unique_ptr<TTHClearOldSqlLiteDbData> THClearOldSqlLiteDbData;
    // Multi-user only; not in the stop order: it ends when the window closes its tasks.
    std::unique_ptr<TTHControlTypeSession> ControlTypeSession;
    PrimaryFormCloseSeams FCloseSeams;
    std::unique_ptr<IdleNudge> FIdleNudge;
    std::function<bool(const QString&, const QString&)> FAsk;
    QWidget* _prevPagePGV_MainChangePage = nullptr;
    SettingsChangeFlags FSettingsFlags;
    bool& _modified = FSettingsFlags._modified;
    bool& _donotcheckagain = FSettingsFlags._donotcheckagain;
    std::unique_ptr<SettingsPages> FSettings;
    std::unique_ptr<HomePage> FHome;  // after the settings, whose pages it fills
    std::unique_ptr<WindowAccounts> FAccounts;  // after the settings, whose widgets it uses
    std::unique_ptr<TMainWindowUpdate> FUpdate;  // after the home page, whose About page it fills
    // After the settings and the accounts it reaches; before the sync calls its loaders use go.
    std::unique_ptr<AddressBook> FAddressBook;
    std::unique_ptr<AddressBookCards> FAddressBookCards;
    std::unique_ptr<AddressBookListViews> FAddressBookLists;
    std::unique_ptr<HomeBookLists> FHomeBookLists;
    ConnectionHistory* FHistory = nullptr;  // a child of the history page
    // After the busy bar its end handler hides.
    std::unique_ptr<LocalWakeOnLan> FLocalWakeOnLan;
    // The last remote wake; it sends through the signalling link, so it ends before the link goes.
    std::unique_ptr<TTHWakeOnLanOverWan> THWakeOnLanOverWan;
    // End of a local wake shown with messages: the busy bar hidden, the outcome told.
    void QueryFinished(bool sent);
    void CreateWakeOnLan();
    // Shared with the history's online-state thread, which may outlive the window.
    std::shared_ptr<HistoryRefreshRequest> FHistoryRefresh = std::make_shared<HistoryRefreshRequest>();
    bool _firstShow = true;
    bool _waitForCloseApp = false;
    std::atomic<bool> _CloseAllTask{false};  // the session-type watch reads it
    bool _initializeDate = true;
    int32_t _connectionAttempt = 0;
    IRemoteMainForm* FServerHalf = nullptr;

    // Marketing messages.
    std::atomic<bool> _AllowDownloadMarketingMessageList{false};
    std::atomic<bool> _morningMarketingMessage{false};
    std::atomic<bool> _afternoonMarketingMessage{false};
    std::atomic<TDateTime> _dayCheckMarketingMessage{0};
    // A pop-up exists and has not been closed. Main thread.
    bool _AdvWebPopBrowserShowing = false;
    QPointer<QWidget> FWebPopBrowser;
    QPointer<TShadowForm> FShadowForm;
    // Online states of the history's hosts, "id=state" per line.
    GuardedValue<QStringList> IDLIst;
    WindowEventSeams FWindowEventSeams;
    // Children of the window, made at their first use.
    ZandrexServiceControl* FServiceControl = nullptr;
    ProgramRestarts* FProgramRestarts = nullptr;
    std::function<void(ServiceControlParts&)> FServiceSeams;
    std::function<void(ProgramRestartParts&)> FRestartSeams;
    // Last: it goes first, before anything its handlers reach.
    std::unique_ptr<WindowEvents> FWindowEvents;
};
