#include "companions/tray_messages.h"

#include "companions/companion_message_ports.h"
#include "companions/companion_message_sender.h"
#include "companions/pipe_bridge_messages.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/operator_logged_in.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"

#include <array>

namespace {

bool NotificationsOn() {
    const CompanionMessagePorts ports = CompanionMessagePortsSlot::current();
    return ports.WindowsNotificationsOn && ports.WindowsNotificationsOn();
}

QString ProgramVersionText() {
    const CT_ProgramVersionInfo version = GV_ProgramVersion.get();
    return QStringLiteral("%1.%2.%3.%4").arg(version.Major).arg(version.Minor).arg(version.Release).arg(version.Build);
}

// A program started by the service may offer to turn unattended access off; a rebranded one only
// when its rebranding allows the service switch.
bool UnattendedEntryEnabled() {
    if (!GV_StartedAsService.load())
        return false;
    return !GV_bIsRebranded.load() || GF_GetRebrandingSS();
}

struct TrayEntry {
    QString label;
    bool enabled;
};

std::array<TrayEntry, 4> TrayEntries() {
    const bool service = GV_StartedAsService.load();
    return {{{LF_TradStrArgs(QStringLiteral("Open user interface of @1"), {GF_GetProgramName()}), true},
             {LF_TradStr(QStringLiteral("Disable unattended access")), UnattendedEntryEnabled()},
             {LF_TradStr(QStringLiteral("Logout")), GF_OperatorLoggedIn()},
             {LF_TradStr(service ? QStringLiteral("Hide") : QStringLiteral("Quit")), true}}};
}

uint64_t MainWindowId() {
    const CompanionMessagePorts ports = CompanionMessagePortsSlot::current();
    return ports.MainWindowId ? ports.MainWindowId() : 0;
}

}  // namespace

void GF_ShowTrayIconBalloon(const QString& title, const QString& text, int32_t iconindex, const QString& icon) {
    try {
        if (!NotificationsOn())
            return;
        if (GV_PipeBridgeStarted.load() == 0) {
            GF_WriteLog(QStringLiteral("[GF_ShowTrayIconBalloon] - GV_PipeBridgeStarted false "), false);
            return;
        }
        GF_WriteLog(QStringLiteral("[GF_ShowTrayIconBalloon] REQTISHOW ") + text, false);
        GF_ShowMessageIcon(title, text, icon, iconindex);
        GF_WriteLog(QStringLiteral("[GF_ShowTrayIconBalloon] - End "), false);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[GF_ShowTrayIconBalloon] EX ") + QString::fromLocal8Bit(e.what()), true);
    }
}

void ShowAlreadyRunningBalloon() {
    const QString name = GF_GetProgramName();
    GF_ShowTrayIconBalloon(name + QLatin1Char(' ') + ProgramVersionText(),
                           LF_TradStrArgs(QStringLiteral("@1 is already running "), {name}), -1, QStringLiteral("bi_none"));
}

bool GF_SetPipeAppTrayIconMenu() {
    const CompanionMessage message{.target = TCT_CLIPIPE, .sender = "GF_SetPipeAppTrayIconMenu", .logForm = BuildLogForm::ExColon};
    return SendCompanionMessage(message, [] {
        const std::array<TrayEntry, 4> entries = TrayEntries();
        PipeJson::Object object = PipeJson::command(QStringLiteral("RESTICHICON"));
        PipeJson::setNumber(object, "labels", qint64(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            PipeJson::setText(object, "label" + std::to_string(i), entries[i].label);
            PipeJson::setFlag(object, "status" + std::to_string(i), entries[i].enabled);
        }
        PipeJson::setNumber(object, "pid", GV_PID.load());
        PipeJson::setText(object, "MYHWND", QString::number(MainWindowId()));
        return object;
    });
}
