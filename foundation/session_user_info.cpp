#include "foundation/session_user_info.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/main_thread_call.h"
#include "foundation/process_user.h"
#include "foundation/program_folders.h"
#include "foundation/program_log.h"
#include "foundation/server_endpoints.h"
#include "foundation/start_up_databases.h"
#include "foundation/system_folders.h"
#include "foundation/ui_hooks.h"
#include "platform/file_ownership.h"
#include "platform/last_error.h"
#include "platform/user_account.h"

#include <QDir>
#include <exception>

namespace {

// The error of a session without a user token (ERROR_NO_TOKEN).
constexpr int32_t kNoToken = 1008;
// The session lookup itself failed.
constexpr int32_t kLookupFailed = -1;

struct SessionUser {
    QString name;
    QString desktop;
    QString temp;
    QString localAppData;
};

void LogSessionInfo(const QString& text, bool always) { GF_WriteLog(QStringLiteral("[GF_GetSessionInfo] ") + text, always); }

SessionUser ProcessOwnUser(const QString& localAppData) {
    return {GV_ProcessUserName.get(), GetDesktopFolder(), GetTempFolder(), localAppData};
}

void LogSessionFailure(int32_t error) {
    if (error == kNoToken)
        LogSessionInfo(QStringLiteral("Anonimous session "), true);
    else if (error == kLookupFailed)
        LogSessionInfo(QStringLiteral("GetSessionInfo Err %1").arg(error), true);
    else
        LogSessionInfo(QStringLiteral("GetSessionInfo Err %1 %2").arg(error).arg(LastError::message(uint32_t(error))), true);
}

SessionUser SessionUserAsSystem() {
    TSessionInfo info;
    info.ID = int32_t(GV_SessionID.load());
    int32_t error = kLookupFailed;
    try {
        error = PU_GetSessionUserFoldersPath(info);
    } catch (const std::exception& e) {
        LogSessionInfo(QStringLiteral("GetSessionInfo EX ") + QString::fromLocal8Bit(e.what()), true);
    }
    if (error != 0 || info.ID <= 0 || info.user.isEmpty()) {
        LogSessionFailure(error);
        if (info.user.isEmpty())
            return ProcessOwnUser(GetCommonAppDataFolder());
        GV_SessionUserFound = true;
        return ProcessOwnUser(GetLocalAppDataFolder());
    }
    LogSessionInfo(QStringLiteral("Session is Authenticated "), false);
    GV_SessionUserFound = true;
    return {info.user, info.Desktop_Path, info.Temp_Path, info.LocalAppData_Path};
}

// Made as the user when this process is root, so the user's own instance can use it later.
void CreateUserFolder(const QString& folder, const QString& user) {
    if (!QDir::isAbsolutePath(folder))
        return;
    const bool made = FindUserAccount(user) ? FileOwnership::CreateFolderAsUser(folder, user) : QDir().mkpath(folder);
    if (!made)
        GF_WriteLog(QStringLiteral("[GF_SetUserInfo] cannot create ") + folder, true);
}

void SetTemporaryFolders(const QString& user, const QString& temp) {
    GV_TempFolder = temp;
    GV_ProgramTempFolder = temp + QStringLiteral("ZandrexRemoteTemp/");
    GV_ClipboardTempFolder = temp + QStringLiteral("ZandrexRemoteClip/");
    CreateUserFolder(GV_ProgramTempFolder.get(), user);
    CreateUserFolder(GV_ClipboardTempFolder.get(), user);
}

void SetUserFolders(const QString& user, const QString& userFolder) {
    GV_UserFolder = userFolder;
    GV_SnapshotsFolder = userFolder + QStringLiteral("Snapshots/");
    GV_VideoFolder = userFolder + QStringLiteral("Video/");
    CreateUserFolder(GV_SnapshotsFolder.get(), user);
    CreateUserFolder(GV_VideoFolder.get(), user);
    SetCompanionFolders(userFolder, false);
}

void ReopenUserDatabase(const QString& userFolder) {
    delete GV_UserDB.exchange(nullptr);
    LogSessionInfo(QStringLiteral("Connect to local db ") + userFolder, false);
    auto* database = new TDBUser(userFolder);
    GV_UserDB = database;
    const QString error = database->ConnectDB();
    if (!error.isEmpty()) {
        GF_WriteLog(QStringLiteral("[GF_SetUserInfo] ") + error, true);
        return;
    }
    LogSessionInfo(QStringLiteral("Initialize Global Variables "), false);
    GF_LoadDBSettings();
    LogSessionInfo(QStringLiteral("Initialize Socket connection "), false);
    GF_GetWebSocketPort();
    if (GV_BetaChannel)
        GF_WriteLog(QStringLiteral(" **************** BETA CHANNEL ACTIVE *********** "), true);
}

void ApplyToMainWindow() {
    IUiHooks& window = UiHooks::current();
    if (!window.MainFormExists())
        return;
    window.SetUserInfoProperties({.TemporaryPath = GV_ProgramTempFolder.get(),
                                  .TemporaryClipPath = GV_ClipboardTempFolder.get(),
                                  .WinUserName = GV_SessionUserName.get(),
                                  .DebugOn = GV_DebugMode});
    if (!window.MainFormShowing())
        return;
    window.SetAllSettingsFields(QStringLiteral("UN_GlobalFunctions.GF_SetUserInfo"));
    window.ImpostaLingua();
    window.CreateLangMenu();
    window.LanguageChange();
}

void SetUserInfoHere(const QString& user, const QString& desktop, const QString& temp, const QString& localAppData) {
    try {
        GV_SessionUserName = user;
        GV_DesktopFolder = FolderWithSeparator(desktop);
        SetTemporaryFolders(user, FolderWithSeparator(temp));
        const QString userFolder = UserDataFolderIn(localAppData);
        SetUserFolders(user, userFolder);
        ReopenUserDatabase(userFolder);
        ApplyToMainWindow();
        GV_UserInfoSet = true;
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[GF_SetUserInfo] : EX: ") + QString::fromLocal8Bit(error.what()), true);
    }
}

}  // namespace

void SetCompanionFolders(const QString& UserFolder, bool WithPrinterPreview) {
    GV_ViewerFolder = UserFolder + QStringLiteral("ZandrexRemoteViewer/");
    GV_BridgeFolder = UserFolder + QStringLiteral("ZandrexRemoteBridge/");
    GV_ClipboardUtilsFolder = UserFolder + QStringLiteral("ZandrexClipboardUtils/");
    GV_ControlViewerFolder = UserFolder + QStringLiteral("ZandrexRemoteControlViewer/");
    GV_InboxViewerFolder = UserFolder + QStringLiteral("ZandrexInboxViewer/");
    GV_ChatFolder = UserFolder + QStringLiteral("ZandrexChat/");
    if (WithPrinterPreview)
        GV_PrinterPreviewFolder = UserFolder + QStringLiteral("VUDaridudAdurova/");
}

void GF_GetSessionInfo(bool OnLogon) {
    if (OnLogon)
        LogSessionInfo(QStringLiteral("OnLogon "), false);
    SessionUser user;
    if (GV_IsRunningAsSystem) {
        user = SessionUserAsSystem();
    } else {
        GV_SessionUserFound = true;
        user = ProcessOwnUser(GetLocalAppDataFolder());
    }
    LogSessionInfo(QStringLiteral("SetUserInfo "), false);
    GF_SetUserInfo(user.name, user.desktop, user.temp, user.localAppData);
}

void GF_SetUserInfo(const QString& User, const QString& Desktop, const QString& Temp, const QString& LocalAppData) {
    RunOnMainThreadAndWait([&] { SetUserInfoHere(User, Desktop, Temp, LocalAppData); });
}
