// The recorder library's loading.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/desktop_event_thread.h"

#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/one_shot_threads.h"
#include "desktopcontrol/video_rec_class.h"
#include "transport/peer_command_json.h"
#include "transport/peer_interface.h"


// --- Recorder library --------------------------------------------------------------------------
void TZRTCDesktopControl::SetVideoRecorderDLLPath(const QString& path) {
    QString error;
    if (TVideoRecClass::InitializeWrapper(path, error)) {
        FVideRecorderDLLLoaded.store(true);
        return;
    }
    WriteLog(QStringLiteral("[TZRTCDesktopControl.SetVideoRecorderDLLPath] Error InitializeWrapper in ") + path +
                 QStringLiteral(" : ") + error,
             false, false);
}

