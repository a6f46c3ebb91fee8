#include "ui/controller_left.h"

#include "companions/file_viewer_messages.h"
#include "companions/tray_messages.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "foundation/string_utils.h"
#include "server/rtc_client_event_handlers.h"
#include "ui/connection_state_display.h"
#include "ui/wallpaper.h"

void UpdateConnectedControlsState(const QString& identifier, const ControllerLeftParts& Parts) {
    GF_SendControlDisconnectToFileViewer(identifier);
    GF_WriteLog(QStringLiteral("[UpdateConnectedControlsState]  DeleteControlFromListBox ") + identifier, false);
    try {
        if (Parts.removeFromList)
            Parts.removeFromList(identifier);
    } catch (...) {
        // A list that could not be updated must not keep the wallpaper hidden or the balloon back.
        LogCaughtException(QStringLiteral("UpdateConnectedControlsState"));
    }
    const int32_t remaining = Parts.controllersConnected ? Parts.controllersConnected() : 0;
    int32_t icon = BalloonIcon::Plain;
    if (remaining > 0) {
        icon = BalloonIcon::WithConnections;
        GF_WriteLog(QStringLiteral("[UpdateConnectedControlsState] there are ") + QString::number(remaining) +
                        QStringLiteral(" controls connected "),
                    false);
    } else {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlDeleteControl] ShowWallpaper "), false);
        ShowWallpaper();
        if (Parts.lock)
            LockScreenAtEndOfSession(remaining, *Parts.lock);
    }
    GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlDeleteControl] GF_ShowTrayIconBalloon "), false);
    const QString title = GF_GetProgramName() + QLatin1Char(' ') + GV_VersionFull.get();
    const QString text = LF_TradStr(QStringLiteral("Remote control session ended.")) + QStringLiteral("*") +
                         QStringLiteral("ID: ") + FormatIDRemote(identifier);
    if (Parts.balloon)
        Parts.balloon(title, text, icon);
    else
        GF_ShowTrayIconBalloon(title, text, icon, QStringLiteral("bi_none"));
}
