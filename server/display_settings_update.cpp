#include "server/display_settings_update.h"

#include "foundation/program_log.h"
#include "server/login_frames.h"
#include "server/server_hub.h"

void UpdateDisplaySettings(ServerHub& hub) {
    if (!hub.isConnected())
        return;
    try {
        hub.SendToSocketServer(UpdateDisplaySettingsFrame(CurrentLoginFacts(QString(), {})));
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[UpdateDisplaySettings]: Ex ") + QString::fromUtf8(e.what()), false);
    }
}
