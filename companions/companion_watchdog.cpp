#include "companions/companion_watchdog.h"

#include "companions/companion_check_loop.h"
#include "companions/companion_starts.h"
#include "foundation/global_vars.h"
#include "foundation/process_functions.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"

namespace {

const QString kExecute = QStringLiteral("[TTHControlIfPipeProgramIsACtive.Execute]");

bool running(uint32_t processId) { return processId != 0 && PF_IsChildAppRunningInSameSession(processId); }

}  // namespace

TTHControlIfModulesIsActive::TTHControlIfModulesIsActive()
    : FLoop(QStringLiteral("TTHControlIfModulesIsActive"),
            {.interval = std::chrono::milliseconds(1000),
             .guiActive = [this] { return FGuiActive ? FGuiActive() : GF_IsGuiActive(); },
             .check = [this] { Check(); },
             .beginLine = QStringLiteral("[TTHControlIfPipeProgramIsACtive.Begin] "),
             .endLine = QStringLiteral("[TTHControlIfPipeProgramIsACtive.End] ")}) {}

void TTHControlIfModulesIsActive::Check() {
    const uint32_t bridge = GV_PID_PipeBridge.load();
    if (!running(bridge)) {
        GF_WriteLog(kExecute + QStringLiteral(" NOT RUNNNIG AppPipeBrigde ( ") + QString::number(bridge) + QStringLiteral(" )"),
                    false);
        GF_WriteLog(kExecute + QStringLiteral("  GF_StartPipeBridgeAndLoadSettings ") + GV_SessionUserName.get() +
                        QStringLiteral(" = ") + GV_ProcessUserName.get(),
                    false);
        GF_StartPipeBridgeAndLoadSettings();
    }
    if (!_controlFileViewer || !GV_UserInfoSet.load())
        return;
    const int32_t viewer = GV_PID_HostViewer.load();
    if (viewer != 1 && !running(uint32_t(viewer))) {
        GF_WriteLog(kExecute + QStringLiteral(" NOT RUNNNIG HostViewer ( ") + QString::number(viewer) + QStringLiteral(" )"),
                    false);
        GV_PID_HostViewer = int32_t(GF_StartFileTransferViewer(GV_IsRunningAsSystem.load()));
    }
    // The chat names the sender of every message by this installation's identifier, read from its
    // command line: it starts once the identifier is known (a first start learns it from the
    // service only after logging in), or its messages would name nobody and be dropped.
    const int32_t chat = GV_PID_Chat.load();
    if (!running(uint32_t(chat)) && !GV_IDRemote.get().isEmpty()) {
        GF_WriteLog(kExecute + QStringLiteral(" NOT RUNNNIG ZRChat ( ") + QString::number(chat) + QStringLiteral(" )"), false);
        GV_PID_Chat = int32_t(GF_StartZRChatExe(GV_IsRunningAsSystem.load()));
    }
}
