#include "apps/zandrex_remote_service/session_program_start.h"

#include "platform/user_account.h"
#include "platform/user_program_start.h"

#include <QFileInfo>
#include <unistd.h>

namespace {

constexpr uint32_t kNoneMapped = 1332;

QStringList SessionEnvironment(const UserAccount& account, const Installation& where, uint32_t sessionId) {
    QStringList environment = AccountEnvironment(account);
    environment << QStringLiteral("DISPLAY=:%1").arg(sessionId - 1) << QStringLiteral("LANG=C.UTF-8");
    if (!where.dataRoot.isEmpty())
        environment << QStringLiteral("ZANDREX_DATA_ROOT=") + where.dataRoot;
    return environment;
}

}  // namespace

QStringList ServiceProgramArguments(bool MultiUser) {
    QStringList arguments{QStringLiteral("-SERVICE")};
    if (MultiUser)
        arguments << QStringLiteral("-MULTIUSER");
    return arguments;
}

ChildStarted StartProgramInSession(const Installation& Where, const GraphicalSession& Session, bool MultiUser) {
    const std::optional<UserAccount> account = FindUserAccount(Session.userName);
    if (!account)
        return ChildStarted{0, kNoneMapped};
    ProcessSpawner* spawner = ProcessSpawner::instance();
    if (!spawner)
        return ChildStarted{0, 5};
    ChildStart start;
    start.program = Where.programPath;
    start.arguments = ServiceProgramArguments(MultiUser);
    start.environment = SessionEnvironment(*account, Where, Session.sessionId);
    start.workingFolder = QFileInfo(Where.programPath).absolutePath();
    start.newSession = true;
    start.nullStandardStreams = true;
    // Only root can start a program as another user; a service of a plain user serves only itself.
    if (::geteuid() == 0)
        start.identity = ChildIdentity{account->userId, account->groupId, account->groups};
    else if (account->userId != uint32_t(::geteuid()))
        return ChildStarted{0, 5};
    return spawner->start(start);
}
