#include "foundation/program_restart.h"

#include "foundation/app_exit.h"
#include "foundation/companion_hooks.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/session_user_starters.h"
#include "foundation/user_logon.h"
#include "platform/clock.h"
#include "platform/last_error.h"
#include "platform/process_spawner.h"
#include "platform/windows_command_line.h"

#include <QFileInfo>

namespace {

const QString kAdminLog = QStringLiteral("[GF_RestartProgramToAdministrativeUser] ");

void Wipe(QString& text) {
    text.fill(QChar(0));
    text.clear();
}

// Detached: a session of its own, no terminal, outside the job that ends companions with us.
void StartDetached(const QString& exe, const QString& parameters) {
    ProcessSpawner* spawner = ProcessSpawner::instance();
    if (!spawner) {
        GF_WriteLog(QStringLiteral("[GF_RestartProgram] no process starter"), true);
        return;
    }
    ChildStart start;
    start.program = exe;
    start.arguments = SplitWindowsArguments(parameters);
    start.workingFolder = QFileInfo(exe).absolutePath();
    start.newSession = true;
    start.nullStandardStreams = true;
    const ChildStarted started = spawner->start(start);
    if (started.processId == 0)
        GF_WriteLog(QStringLiteral("[GF_RestartProgram] Cannot run ") + exe + QStringLiteral(" - ") +
                        LastError::message(started.error),
                    true);
}

// Steps 2 to 6: the prompt, the logon check and the start, each ending with a result.
int32_t RestartAsAdministrator(uint32_t& error) {
    const QString caption = LF_TradStr(QStringLiteral("Zandrex Remote"));
    const QString message = LF_TradStr(QStringLiteral("Enter the credentials of an administrator user"));
    GF_WriteLog(kAdminLog + QStringLiteral("WF_LogonUser "), false);
    QString user, password, domain;
    if (!WF_LogonUser(caption, message, user, password, domain))
        return kAdminRestartCancelled;
    GF_WriteLog(kAdminLog + QStringLiteral("WF_GetTokenIfUserIsAdmin "), false);
    TUserToken token;
    const int32_t check = WF_GetTokenIfUserIsAdmin(user, password, domain, token);
    if (check != 0) {
        Wipe(password);
        return check == 1 ? kAdminRestartNotAdministrator : kAdminRestartLogonFailed;
    }
    // The original executable, never a copy in a folder other users may write: the copy would run
    // with the administrator's rights whatever was put there.
    const QString exe = GV_AppFileName.get();
    const QString folder = QFileInfo(exe).absolutePath();
    QString parameters = QStringLiteral("-TOELEVATE -TOKILL=") + QString::number(GV_PID.load());
    if (GV_DebugMode)
        parameters += QStringLiteral(" -DEBUGMODE");
    GF_WriteLog(kAdminLog + QStringLiteral("PF_RunProcessAsUser ") + exe, false);
    GF_WriteLog(kAdminLog + QStringLiteral("Params ") + parameters, false);
    GF_WriteLog(kAdminLog + QStringLiteral("Folder ") + folder, false);
    GF_WriteLog(kAdminLog + QStringLiteral("UserName ") + user, false);
    GF_WriteLog(kAdminLog + QStringLiteral("DomainName ") + domain, false);
    uint32_t processId = 0;
    uint32_t code = 0;
    const bool started = PF_RunProcessAsUser(exe, parameters, folder, user, domain, password, processId, code);
    Wipe(password);
    if (started) {
        GF_WriteLog(kAdminLog + QStringLiteral("Process started ") + QString::number(processId), false);
        return kAdminRestartStarted;
    }
    error = code;
    GF_WriteLog(kAdminLog + QStringLiteral("RUR_Not_Execute Error Code ") + QString::number(code) +
                    QStringLiteral(" - Last Error: ") + LastError::message(code),
                true);
    return kAdminRestartStartFailed;
}

}  // namespace

QString GF_RestartParameters(bool AddChangeUIAccess, bool MultiUser, bool DebugMode) {
    QString parameters = QStringLiteral("-REBOOT");
    if (AddChangeUIAccess)
        parameters += QStringLiteral(" -CUIA");
    if (MultiUser)
        parameters += QStringLiteral(" -MULTIUSER");
    if (DebugMode)
        parameters += QStringLiteral(" -DEBUGMODE");
    return parameters;
}

void GF_RestartProgram(bool AddChangeUIAccess) {
    const QString parameters = GF_RestartParameters(AddChangeUIAccess, GV_MultiUser, GV_DebugMode);
    GF_WriteLog(QStringLiteral("[GF_RestartProgram]  "), false);
    GF_ShowHideWallpaper(false);
    Clock::sleepFor(std::chrono::milliseconds(50));
    GF_ClosePipe();
    Clock::sleepFor(std::chrono::milliseconds(100));
    StartDetached(GV_AppFileName.get(), parameters);
    AppExit(0);
}

int32_t GF_RestartProgramToAdministrativeUser(uint32_t& Error) {
    Error = 0;
    try {
        return RestartAsAdministrator(Error);
    } catch (...) {
        GF_WriteLog(kAdminLog + QStringLiteral("EX ") + CurrentExceptionText(), false);
    }
    return kAdminRestartException;
}
