#pragma once
// Program-wide state, shared by every subsystem. Start-up fills it on the main thread before any
// worker thread exists; values that change later are read safely from any thread: flags and
// numbers are atomics, texts, records and lists are GuardedValue snapshots.

#include "foundation/custom_types.h"
#include "foundation/guarded_value.h"

#include <QMap>
#include <QStringList>
#include <atomic>
#include <cstdint>

class TDBUser;
class TTxtFileLog;

// --- Command-line flags -------------------------------------------------------------------
extern GuardedValue<QString> GV_AppFileName;
extern std::atomic<bool> GV_StartedAsService;
extern std::atomic<bool> GV_DebugMode;
extern std::atomic<bool> GV_WebSocketLog;
extern std::atomic<bool> GV_AutoUpdate;
extern std::atomic<bool> GV_RunAutoUpdate;
extern std::atomic<bool> GV_Reboot;
extern std::atomic<bool> GV_ChangeUIAccess;
extern std::atomic<bool> GV_ToElevate;
extern GuardedValue<QString> GV_PidToKill;
extern std::atomic<bool> GV_InstallService;
extern std::atomic<bool> GV_NoAutoElev;
extern std::atomic<bool> GV_NetNAE;
extern std::atomic<bool> GV_SysNAE;
extern std::atomic<bool> GV_MultiUser;
extern GuardedValue<QString> GV_DebugDLLPath;
extern std::atomic<int32_t> GV_DebugViewerPID;
extern std::atomic<int32_t> GV_PIDReViewer;
extern GuardedValue<QString> GV_CmdDescription;
extern GuardedValue<QString> GV_CmdOrganization;

// --- Process and machine ------------------------------------------------------------------
extern std::atomic<int32_t> GV_PID;
extern std::atomic<uint32_t> GV_SessionID;
extern GuardedValue<QString> GV_ExeFileName;
extern GuardedValue<QString> GV_AppExeName;
extern GuardedValue<QString> GV_ServiceExeName;
extern GuardedValue<QString> GV_MachineGuid;
extern GuardedValue<QString> GV_MachineKey;
extern GuardedValue<CT_ProgramVersionInfo> GV_ProgramVersion;
extern GuardedValue<QString> GV_VersionFull;
extern GuardedValue<QString> GV_VersionBuild;
extern std::atomic<int32_t> GV_VersionNumber;
extern GuardedValue<CT_ComputerInfo> GV_ComputerInfo;
extern GuardedValue<QString> GV_ComputerName;
extern GuardedValue<QString> GV_ProcessUserName;
extern GuardedValue<QString> GV_SessionUserName;
extern GuardedValue<QString> GV_WindowsLanguage;
extern GuardedValue<QString> GV_Country;
extern std::atomic<bool> GV_IsRunningAsSystem;
extern std::atomic<bool> GV_IsElevatedAsSystem;
extern std::atomic<bool> GV_UACEnabled;
extern std::atomic<bool> GV_IsUserAdmin;
extern std::atomic<bool> GV_DebuggerPresent;
extern std::atomic<bool> GV_SessionUserFound;
extern std::atomic<bool> GV_UserInfoSet;
extern std::atomic<bool> GV_DebugViewerActive;
extern std::atomic<int32_t> GV_PID_HostViewer;
extern std::atomic<int32_t> GV_PID_InboxViewer;
extern std::atomic<int32_t> GV_PID_Chat;
extern std::atomic<uint32_t> GV_PipeBridgeStarted;
// The pipe bridge's process id under the name its starter uses: one value, not two.
inline std::atomic<uint32_t>& GV_PID_PipeBridge = GV_PipeBridgeStarted;
extern std::atomic<bool> GV_AppTerminating;

// --- Folders and files (every folder name ends with a separator) --------------------------
extern GuardedValue<QString> GV_ProgramDataFolder;
extern GuardedValue<QString> GV_ProgramLogPath;
extern GuardedValue<QString> GV_LangFolder;
extern GuardedValue<QString> GV_RemotePrinterFolder;
extern GuardedValue<QString> GV_ProgramFilesPath;
extern GuardedValue<QString> GV_UserFolder;
extern GuardedValue<QString> GV_NativeLibFolder;
// Folder the native real-time library is loaded from; empty = the program's own folder.
extern GuardedValue<QString> RtcLibraryFolder;
extern GuardedValue<QString> GV_SnapshotsFolder;
extern GuardedValue<QString> GV_VideoFolder;
extern GuardedValue<QString> GV_DesktopFolder;
extern GuardedValue<QString> GV_TempFolder;
extern GuardedValue<QString> GV_ProgramTempFolder;
extern GuardedValue<QString> GV_ClipboardTempFolder;
extern GuardedValue<QString> GV_ConsoleIniPath;
extern GuardedValue<QString> GV_AccessAccountsIniName;
extern GuardedValue<QString> GV_ViewerFolder;
extern GuardedValue<QString> GV_BridgeFolder;
extern GuardedValue<QString> GV_ClipboardUtilsFolder;
extern GuardedValue<QString> GV_ControlViewerFolder;
extern GuardedValue<QString> GV_InboxViewerFolder;
extern GuardedValue<QString> GV_PrinterPreviewFolder;
extern GuardedValue<QString> GV_ChatFolder;
extern GuardedValue<QString> GV_BridgeExeName;
extern GuardedValue<QString> GV_ViewerExeName;
extern GuardedValue<QString> GV_DeskViewerFileName;
extern GuardedValue<QString> GV_InboxViewerExeName;
extern GuardedValue<QString> GV_PrinterPreviewExeName;
extern GuardedValue<QString> GV_ClipboardUtilsExeName;
extern GuardedValue<QString> GV_ChatExeName;

// --- Logs, stores and shared objects (objects live until the process ends) ----------------
extern std::atomic<TTxtFileLog*> GV_MainLog;
extern std::atomic<TTxtFileLog*> GV_ErrorLog;
// The machine-wide and the session user's database; both belong to the main thread (other
// threads open their own TDBUser).
extern std::atomic<TDBUser*> GV_SystemDB;
extern std::atomic<TDBUser*> GV_UserDB;
// Relay servers; keys are decimal indexes "0", "1", ...
extern GuardedValue<QMap<QString, CT_IceServer>> GV_IceServers;

// --- Server endpoints ---------------------------------------------------------------------
extern GuardedValue<QString> GV_WebSocketHost;
extern std::atomic<int32_t> GV_WebSocketPort;
extern GuardedValue<QString> GV_WebSocketPath;
extern GuardedValue<QString> GV_RestApiURL;
extern std::atomic<int32_t> GV_RestApiPort;
extern GuardedValue<QString> GV_RestApiPath;
extern GuardedValue<QString> GV_RestAPIAuthURL;
extern std::atomic<int32_t> GV_RestAPIAuthPort;
extern GuardedValue<QString> GV_RestAPIAuthPath;
extern std::atomic<bool> GV_CustomIceServers;

// --- Settings mirrored from the databases -------------------------------------------------
extern GuardedValue<QString> GV_CompanyNameOrganization;
extern GuardedValue<QString> GV_ComputerDescr;
extern std::atomic<bool> GV_NotAllowAddAddressBook;
extern std::atomic<bool> GV_AllowOnlyViewing;
extern std::atomic<bool> GV_AllowChangeResolution;
extern std::atomic<bool> GV_PreventSystemSleep;
extern std::atomic<bool> GV_BlockScreenOnEndSession;
extern std::atomic<bool> GV_BetaChannel;
extern std::atomic<bool> GV_ShareClipboard;
extern std::atomic<bool> GV_ShareFiles;
extern std::atomic<bool> GV_NeedAuthToConn;
extern std::atomic<bool> GV_AllowRemoveDesktopBackground;
extern std::atomic<bool> GV_PromptForNote;
extern std::atomic<bool> GV_FitToWindowAtConnection;
extern std::atomic<bool> GV_AllowAutoRec;
extern GuardedValue<QString> GV_CustomRecordingPath;
extern std::atomic<bool> GV_PrivateMode;
extern std::atomic<int32_t> GV_VideoCodec;  // a TVideoCodec; 2 is H264
extern std::atomic<bool> GV_ConnectionRestricted;
extern GuardedValue<QStringList> GV_RestrictedIDIP;

// --- Identity and connection state --------------------------------------------------------
extern GuardedValue<QString> GV_IDRemote;
extern GuardedValue<QString> GV_HostPassword;
extern GuardedValue<QString> GV_HostPasswordType;  // "C" stored, "A" generated
extern std::atomic<bool> GV_IsOnBook;
extern GuardedValue<QString> GV_Device_GUID;
extern GuardedValue<QString> GV_GuidRemote;
extern GuardedValue<QString> GV_Device;
extern GuardedValue<CT_TOperatorInfo> GV_OperatorInfo;
extern GuardedValue<QString> GV_OperatorUser;
extern GuardedValue<CT_TTokenRestApiInfo> GV_TokenRestApiInfo;
extern GuardedValue<QList<CT_inAddresBookEl>> GV_InAddressBooks;
extern GuardedValue<QMap<QString, CT_lastPswdWithExpire>> GV_LastPasswords;
extern GuardedValue<TNewConnectionParam> GV_NewConnectionParam;
// The peer whose relayed message arrived last; the outgoing connection's thread compares it with
// its target while the relay writes it.
extern GuardedValue<QString> GV_LastPeer;
extern std::atomic<bool> GV_ConnectionAttemptInProgress;
extern std::atomic<TZRTCVideoQualty> GV_IncomingVideoQuality;
extern std::atomic<TDateTime> GV_LastMessageTime;
extern GuardedValue<QString> GV_AutoConnectID;
extern GuardedValue<QString> GV_AutoConnectPassword;
extern GuardedValue<QString> GV_ConsolePassword;
extern GuardedValue<CT_ProgramVersionInfo> GV_LatestVersion;
extern std::atomic<int32_t> GV_LatestVersionNumber;
extern GuardedValue<QString> GV_UpdateLink;
extern std::atomic<bool> GV_ForceGDICapture;
extern GuardedValue<QList<MarketingMessageShown>> GV_MarketingMessagesShown;
extern std::atomic<bool> GV_PromoAllowed;
extern std::atomic<bool> GV_EnableInvitations;

// --- Window and language state ------------------------------------------------------------
extern std::atomic<int32_t> GV_MainFormWidth;
extern std::atomic<int32_t> GV_MainFormHeight;
extern std::atomic<int32_t> GV_ScreenWidth;
extern std::atomic<int32_t> GV_ScreenHeight;
extern std::atomic<int32_t> GV_num_monitor;
extern std::atomic<int32_t> GV_SelectedMonitor;
extern std::atomic<int32_t> GV_ActiveMonitor;
extern std::atomic<int32_t> GV_ThumbnailWidth;
extern std::atomic<int32_t> GV_ThumbnailHeight;
extern std::atomic<bool> GV_AppActive;
extern std::atomic<bool> GV_LoadingSettings;
extern GuardedValue<QString> GV_SettingsUnlockPassword;
extern GuardedValue<QString> GV_AddressBookUnlockPassword;
extern std::atomic<bool> GV_TrayIcon;
extern GuardedValue<QString> GV_sCurrentLanguageName;
extern GuardedValue<QString> GV_LanguageCode;
extern GuardedValue<QString> GV_DomainBasedOnLanguageName;
extern GuardedValue<QString> GV_FileToPrint;

// --- Rebranding state ---------------------------------------------------------------------
extern std::atomic<bool> GV_bIsRebranded;
extern GuardedValue<QString> GV_RebrandingLanguage;
extern GuardedValue<QString> GV_RebrandingAddressBookUser;
extern std::atomic<bool> GV_ReceiveOnly;
extern std::atomic<bool> GV_ReceiveOnlyShowSettings;
extern std::atomic<bool> GV_AllowStartService;
