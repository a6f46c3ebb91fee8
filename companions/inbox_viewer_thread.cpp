#include "companions/inbox_viewer_thread.h"

#include "companions/companion_check_loop.h"
#include "companions/companion_starts.h"
#include "companions/inbox_requests.h"
#include "foundation/global_vars.h"
#include "foundation/process_functions.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"

namespace {
const QString kExecute = QStringLiteral("[TTHStartInboxViewerProgramAndSincronizeInvite.Execute]");
}

TTHStartInboxViewerProgramAndSincronizeInvite::TTHStartInboxViewerProgramAndSincronizeInvite(bool CreateSuspended)
    : FLoop(QStringLiteral("TTHStartInboxViewerProgramAndSincronizeInvite"),
            {.interval = std::chrono::milliseconds(250),
             .guiActive = [this] { return FGuiActive ? FGuiActive() : GF_IsGuiActive(); },
             .check = [this] { Check(); },
             .beginLine = QStringLiteral("[TTHStartInboxViewerProgramAndSincronizeInvite.Begin] "),
             .endLine = QStringLiteral("[TTHStartInboxViewerProgramAndSincronizeInvite.End] "),
             .beginForced = true}) {
    if (!CreateSuspended)
        Start();
}

void TTHStartInboxViewerProgramAndSincronizeInvite::Check() {
    if (!GV_UserInfoSet.load())
        return;
    const int32_t viewer = GV_PID_InboxViewer.load();
    const bool running = viewer != 0 && PF_IsChildProcess(uint32_t(viewer));
    if (running || !_allowStartInboxViewer.load()) {
        if (_callmetorefreshlist.exchange(false)) {
            GF_WriteLog(kExecute + QStringLiteral(" refreshList "), true);
            GF_SendInviteToInboxViewer();
        }
        return;
    }
    GF_WriteLog(kExecute + QStringLiteral(" GV_PID_InboxViewer OLD pid ") + QString::number(viewer), true);
    GF_WriteLog(kExecute + QStringLiteral(" startinboxViewer"), true);
    GV_PID_InboxViewer = int32_t(GF_StartInboxViewer(GV_IsRunningAsSystem.load()));
    _allowStartInboxViewer = false;
}
