#include "desktopcontrol/zrtc_win_logon.h"

#include "desktopcontrol/zrtc_desktop_events.h"
#include "foundation/session_lock_state.h"
#include "platform/desktop_attachment.h"
#include "platform/desktop_session.h"
#include "platform/session_directory.h"

namespace ZRTCWinLogon {

void AttachToInputDesktop() {
    DesktopAttachment::AttachToInputDesktop();
    TZRTCDesktopEvents::Shared()->EnsureThreadConnection();
}

bool GetSessionLockState(QString& Reason, const ISessionDirectory* Sessions) {
    const QString display = DesktopAttachment::ThreadDisplayName();
    std::unique_ptr<ISessionDirectory> system;
    if (!Sessions) {
        system = ISessionDirectory::create();
        Sessions = system.get();
    }
    return WF_GetLockState(Reason, *Sessions, *IDesktopSession::create(display), sessionIdFromDisplayName(display));
}

}  // namespace ZRTCWinLogon
