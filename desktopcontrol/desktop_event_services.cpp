// The interpreter's view of the process: the shared injector on the session's display.

#include "desktopcontrol/desktop_event_interpreter.h"

#include "desktopcontrol/zrtc_desktop_events.h"
#include "foundation/keyboard_layout_name.h"
#include "foundation/session_desktop_tests.h"
#include "platform/desktop_attachment.h"

TDesktopEventServices TDesktopEventServices::Default() {
    TDesktopEventServices services;
    services.Events = TZRTCDesktopEvents::Shared();
    services.HostLayout = [] {
        THostKeyboardLayout layout;
        layout.DisplayName = GetKeyboardLayoutDisplayName(layout.Id);
        return layout;
    };
    services.AttachToInputDesktop = [events = services.Events] {
        DesktopAttachment::AttachToInputDesktop();
        events->EnsureThreadConnection();
    };
    services.ServiceMode = [] { return IsServiceMode(); };
    return services;
}
