#include "ui/session_change_reaction.h"

#include "foundation/app_exit.h"
#include "foundation/companion_hooks.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/session_user_info.h"
#include "ui/wallpaper.h"

namespace {

const QString Prefix = QStringLiteral("[TPrimaryForm.WndProc] WM_WTSSESSION_CHANGE : ");

void Log(const QString& text) { GF_WriteLog(text, false); }

QString LogText(SessionChange change) {
    switch (change) {
    case SessionChange::RemoteConnect: return Prefix + QStringLiteral("WTS_REMOTE_CONNECT-> ");
    case SessionChange::RemoteDisconnect: return Prefix + QStringLiteral("WTS_REMOTE_DISCONNECT-> ");
    case SessionChange::Logon: return Prefix + QStringLiteral("WTS_SESSION_LOGON-> ");
    case SessionChange::Logoff:
        return QStringLiteral("[TPrimaryForm.WndProc]WM_WTSSESSION_CHANGE : WTS_SESSION_LOGOFF ->");
    case SessionChange::Lock: return Prefix + QStringLiteral("WTS_SESSION_LOCK ->");
    case SessionChange::Unlock: return Prefix + QStringLiteral("WTS_SESSION_UNLOCK ->");
    case SessionChange::RemoteControl: return Prefix + QStringLiteral("WTS_SESSION_REMOTE_CONTROL-> ");
    case SessionChange::Create: return Prefix + QStringLiteral("WTS_SESSION_CREATE ->");
    case SessionChange::Terminate:
        return QStringLiteral("[TPrimaryForm.WndProc]WM_WTSSESSION_CHANGE : WTS_SESSION_TERMINATE ->");
    }
    return {};
}

// A session that had no known user when the program started serves one now.
void RereadUserAndRestart(bool onLogon, const QString& notAuthenticated, const SessionChangeParts& Parts) {
    if (GV_SessionUserFound)
        return;
    Log(notAuthenticated);
    if (Parts.readSessionInfo)
        Parts.readSessionInfo(onLogon);
    else
        GF_GetSessionInfo(onLogon);
    Log(QStringLiteral("[TPrimaryForm.WndProc] WM_WTSSESSION_CHANGE :restart socket connection "));
    if (Parts.restartSignalling)
        Parts.restartSignalling();
}

void CloseAndEnd(const SessionChangeParts& Parts) {
    if (Parts.closePipe)
        Parts.closePipe();
    else
        GF_ClosePipe();
    if (Parts.endProcess)
        Parts.endProcess();
    else
        AppExit(0);
}

}  // namespace

void ReactToSessionChange(SessionChange change, const SessionChangeParts& Parts) {
    const QString text = LogText(change);
    // Codes without a name of their own (console connect and the like) are taken without effect.
    if (text.isEmpty())
        return;
    Log(text + QString::number(int32_t(change)));
    switch (change) {
    case SessionChange::Logon:
        RereadUserAndRestart(
            true, QStringLiteral("[TPrimaryForm.WndProc] WM_WTSSESSION_CHANGE :session not authenticated "), Parts);
        HideWallpaper(true, Parts.controllersConnected ? Parts.controllersConnected() : 0);
        break;
    case SessionChange::Unlock:
        RereadUserAndRestart(false, Prefix + QStringLiteral("session is not authenticated "), Parts);
        break;
    case SessionChange::Logoff:
    case SessionChange::Terminate:
        CloseAndEnd(Parts);
        break;
    default:
        break;
    }
}
