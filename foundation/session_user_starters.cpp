#include "foundation/session_user_starters.h"

#include "foundation/global_vars.h"
#include "foundation/process_functions.h"
#include "foundation/program_log.h"
#include "platform/last_error.h"
#include "platform/process_job.h"
#include "platform/user_account.h"
#include "platform/user_program_start.h"
#include "platform/windows_command_line.h"
#include "platform/x_display_access.h"

#include <QFileInfo>
#include <exception>
#include <unistd.h>

namespace {

QString DisplayOfSession(uint32_t sessionId) { return sessionId == 0 ? QString() : QStringLiteral(":%1").arg(sessionId - 1); }

// The session owner's environment: nothing of the program's own.
QStringList SessionUserEnvironment(const UserAccount& account, uint32_t sessionId) {
    QStringList environment = AccountEnvironment(account);
    const QString display = DisplayOfSession(sessionId);
    if (!display.isEmpty())
        environment << QStringLiteral("DISPLAY=") + display;
    const QString authority = account.home + QStringLiteral("/.Xauthority");
    if (QFileInfo::exists(authority))
        environment << QStringLiteral("XAUTHORITY=") + authority;
    const QString runtime = QStringLiteral("/run/user/%1").arg(account.userId);
    if (QFileInfo(runtime).isDir())
        environment << QStringLiteral("XDG_RUNTIME_DIR=") + runtime;
    return environment;
}

void LogTokenRequestFailed() { GF_WriteLog(QStringLiteral("[PF_RunInteractive] not WTSQueryUserToken(SessionID, hToken) "), true); }

}  // namespace

uint32_t PF_RunInteractive(const QString& ExeName, const QString& Parameters) {
    return PF_RunInteractive(ExeName, Parameters, *ISessionDirectory::create());
}

uint32_t PF_RunInteractive(const QString& ExeName, const QString& Parameters, const ISessionDirectory& Sessions) {
    const std::shared_ptr<ProcessJob> job = ProcessJob::open(GV_ExeFileName.get());
    if (!job)
        return 0;
    const uint32_t session = PF_GetSessionIdOfProcess(PF_GetOwnProcessId());
    GF_WriteLog(QStringLiteral("[PF_RunInteractive] - SessionId: ") + QString::number(session), false);
    const QString owner = session == kUnknownSessionId ? QString() : Sessions.sessionUserName(session);
    const std::optional<UserAccount> account = FindUserAccount(owner);
    if (::geteuid() != 0 || !account) {
        LogTokenRequestFailed();
        return 0;
    }
    GF_WriteLog(QStringLiteral("[PF_RunInteractive]  DuplicateToken"), false);
    try {
        const QString quoted = ExeName.startsWith(QLatin1Char('"')) ? ExeName : QLatin1Char('"') + ExeName + QLatin1Char('"');
        QStringList commandLine = SplitWindowsCommandLine(quoted + QLatin1Char(' ') + Parameters);
        ChildStart start;
        start.program = commandLine.isEmpty() ? QString() : commandLine.takeFirst();
        start.arguments = commandLine;
        start.environment = SessionUserEnvironment(*account, session);
        start.workingFolder = QFileInfo(start.program).absolutePath();
        start.identity = ChildIdentity{account->userId, account->groupId, account->groups};
        const ChildStarted started = job->start(start);
        if (started.processId == 0)
            GF_WriteLog(QStringLiteral("[PF_RunInteractive] : CreateProcessAsUser fails "), true);
        return started.processId;
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[PF_RunInteractive] : EX ") + QString::fromLocal8Bit(error.what()), true);
        return 0;
    }
}

bool PF_RunProcessAsUser(const QString& ExeName, const QString& Parameters, const QString& CurrentFolder, const QString& User,
                         const QString&, const QString& Password, uint32_t& ProcessId, uint32_t& ErrorCode) {
    ProcessId = 0;
    ErrorCode = 0;
    UserProgramStart start;
    start.program = ExeName;
    start.arguments = SplitWindowsArguments(Parameters);
    start.workingFolder = CurrentFolder;
    const QString display = qEnvironmentVariable("DISPLAY");
    if (!display.isEmpty()) {
        start.addedEnvironment << QStringLiteral("DISPLAY=") + display;
        GrantDisplayAccessToUser(display, User);
    }
    const QString authority = qEnvironmentVariable("XAUTHORITY");
    if (!authority.isEmpty())
        start.addedEnvironment << QStringLiteral("XAUTHORITY=") + authority;
    const ChildStarted started = StartProgramAsUser(User, Password, start);
    if (started.processId != 0) {
        ProcessId = started.processId;
        return true;
    }
    ErrorCode = started.error;
    GF_WriteLog(QStringLiteral("[PF_RunProcessAsUser] CreateProcessWithLogonW failed. Code=%1 (%2)")
                    .arg(ErrorCode)
                    .arg(LastError::message(ErrorCode)),
                true);
    return false;
}
