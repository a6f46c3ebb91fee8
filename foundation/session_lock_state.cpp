#include "foundation/session_lock_state.h"

#include "platform/desktop_attachment.h"

namespace {

bool looksLikeLockScreen(const QString& className) {
    for (const char* part : {"Lock", "Credential", "LogonUI"})
        if (className.contains(QLatin1String(part), Qt::CaseSensitive))
            return true;
    return className.compare(QLatin1String("Windows.UI.Core.CoreWindow"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool WF_GetLockState(QString& Text) {
    const QString display = DesktopAttachment::ThreadDisplayName();
    const auto sessions = ISessionDirectory::create();
    const auto desktop = IDesktopSession::create(display);
    return WF_GetLockState(Text, *sessions, *desktop, sessionIdFromDisplayName(display));
}

bool WF_GetLockState(QString& Text, const ISessionDirectory& Sessions, const IDesktopSession& Desktop,
                     uint32_t SessionId) {
    Text = QStringLiteral("NONE");
    const LogindSessionState state = Sessions.sessionState(SessionId);
    if (state.known && !state.active) {
        Text = QStringLiteral("Session_Locked");
        return true;
    }
    Text = state.lockedHint ? QStringLiteral("Winlogon") : QStringLiteral("Default");
    if (state.lockedHint)
        return true;
    const ForegroundWindowFacts foreground = Desktop.foregroundWindow();
    if (!foreground.displayOpens) {
        Text = QStringLiteral("Input_Desktop_Blocked");
        return true;
    }
    if (foreground.window == 0 || !foreground.viewable)
        return false;
    for (const QString& className : foreground.classNames) {
        if (looksLikeLockScreen(className)) {
            Text = QStringLiteral("LockScreen_Found");
            return true;
        }
    }
    return false;
}
