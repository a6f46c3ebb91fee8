#include "foundation/start_up_globals.h"

#include "foundation/account_rights.h"
#include "foundation/clipboard_received.h"
#include "foundation/debug_start_up.h"
#include "foundation/exe_version.h"
#include "foundation/global_vars.h"
#include "foundation/ini_helpers.h"
#include "foundation/language_choice.h"
#include "foundation/program_folders.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "foundation/session_desktop_tests.h"
#include "foundation/session_user_info.h"
#include "foundation/start_up_databases.h"
#include "foundation/string_encryption.h"
#include "foundation/system_information.h"
#include "foundation/txt_file_log.h"
#include "platform/process_info.h"
#include "platform/session_directory.h"

#include <QFileInfo>

namespace {

void LogStartUpGlobals(const QString& text, bool always) { GF_WriteLog(QStringLiteral("[GF_InitializeGlobalVariables]") + text, always); }

void FillProcessFacts(const IProcessInfo& process) {
    GV_MachineGuid = GF_GetMachineGuid();
    GV_MachineKey = GetMachineKeyPassphrase();
    GV_ServiceExeName = QStringLiteral("ZandrexRemoteService");
    GV_PID = int32_t(process.processId());
    GV_SessionID = ISessionDirectory::create()->currentSessionId();
    GV_AppExeName = QFileInfo(GV_AppFileName.get()).fileName();
    GV_ExeFileName = QFileInfo(process.executablePath()).fileName();
    GV_ClipBoardReceived.Clear();
    GV_DebugViewerActive = false;
}

// The program log, with the origin tag every line carries, and its first line. Created once per
// process: the logs live until the process ends. Without a log folder there is no log, rather
// than one in whatever the current folder is.
void OpenProgramLog() {
    const QString folder = GV_ProgramLogPath.get();
    if (folder.isEmpty())
        return;
    auto* log = new TTxtFileLog(folder + QStringLiteral("Zandrex_remote"), QStringLiteral(".log"), true);
    log->_prefix = GV_StartedAsService ? QStringLiteral("AUTO") : QStringLiteral("PROGRAM");
    GV_MainLog = log;
    LogStartUpGlobals(GV_StartedAsService ? QStringLiteral(": Started by service ") : QStringLiteral(": Started by user "), true);
}

void OpenErrorLog() {
    const QString folder = GV_ProgramLogPath.get();
    if (!folder.isEmpty())
        GV_ErrorLog = new TTxtFileLog(folder + QStringLiteral("LastErrorInfo"), QStringLiteral(".log"), false);
}

void FillComputerFacts() {
    GV_ComputerInfo = GF_ReadComputerInfo();
    GV_VersionFull = PF_GetVersionString(QString());
    GV_VersionNumber = PF_GetVersionNumber(QString());
    GV_VersionBuild = PF_GetBuildNumber(QString());
    GV_ComputerName = GetComputerNameFull();
    GV_WindowsLanguage = LF_GetUserLanguage().left(32);
    QString nation;
    GV_Country = LF_GetUserCountry(nation);
}

// Every companion runs from its own folder under the main program's file name.
void FillCompanionNames() {
    SetCompanionFolders(GV_UserFolder.get(), true);
    const QString name = GV_ExeFileName.get();
    for (GuardedValue<QString>* exeName : {&GV_BridgeExeName, &GV_ViewerExeName, &GV_DeskViewerFileName, &GV_InboxViewerExeName,
                                           &GV_PrinterPreviewExeName, &GV_ClipboardUtilsExeName, &GV_ChatExeName})
        *exeName = name;
}

void FillRights() {
    GV_UACEnabled = WF_IsUACEnabled();
    GV_IsUserAdmin = WF_IsUserAdmin();
    GV_DebuggerPresent = GF_IsDebuggerRunning();
    GV_IsElevatedAsSystem = WF_IsElevatedAsSystem();
}

// Values later written into it through the profile functions are then stored as UTF-16.
void CreatePidIni() {
    const QString folder = GV_ProgramDataFolder.get();
    const QString file = folder + QStringLiteral("ini_pid.ini");
    if (!folder.isEmpty() && !QFileInfo::exists(file))
        IniCreateUnicodeFile(file);
}

}  // namespace

bool GF_IsStartedAsService() { return IsServiceMode(); }

bool GF_IsRunningAsSystem() { return IProcessInfo::create()->runsAsSystemAccount(); }

void GF_InitializeGlobalVariables() {
    const auto process = IProcessInfo::create();
    FillProcessFacts(*process);
    GF_CreateProgramFolders();
    GV_ProgramVersion = PF_GetProgramVersionInfo(QString());
    GV_IsRunningAsSystem = process->runsAsSystemAccount();
    GV_ProcessUserName = process->processUserName();
    GV_SessionUserName = GV_ProcessUserName.get();
    OpenProgramLog();
    GF_ConnectToDatabases();
    if (GV_DebugMode)
        LogStartUpGlobals(QStringLiteral(": DEBUG MODE ON "), true);
    OpenErrorLog();
    GF_GetSessionInfo(false);
    FillComputerFacts();
    GV_AppTerminating = false;
    GV_ConsoleIniPath = GV_ProgramDataFolder.get() + QStringLiteral("zrch.ini");
    FillCompanionNames();
    GV_bIsRebranded = GF_IsRebrandedBuild();
    FillRights();
    CreatePidIni();
    if (GV_bIsRebranded)
        LogStartUpGlobals(QStringLiteral(" REBRANDED ") + GV_AppExeName.get(), true);
}
