#include "companions/inbox_viewer_thread.h"

#include "companions/companion_check_loop.h"
#include "companions/companion_starts.h"
#include "companions/inbox_requests.h"
#include "foundation/global_vars.h"
#include "foundation/process_functions.h"
#include "foundation/program_log.h"

namespace {
const QString kExecute = QStringLiteral("[TTHStartInboxViewerProgramAndSincronizeInvite.Execute]");
}

TTHStartInboxViewerProgramAndSincronizeInvite::TTHStartInboxViewerProgramAndSincronizeInvite(bool CreateSuspended) {
    if (!CreateSuspended)
        Start();
}

TTHStartInboxViewerProgramAndSincronizeInvite::~TTHStartInboxViewerProgramAndSincronizeInvite() {
    Stop();
    if (FThread.joinable())
        FThread.join();
}

void TTHStartInboxViewerProgramAndSincronizeInvite::Start() {
    if (!FThread.joinable())
        FThread = std::thread([this] { Execute(); });
}

void TTHStartInboxViewerProgramAndSincronizeInvite::Execute() {
    GF_WriteLog(QStringLiteral("[TTHStartInboxViewerProgramAndSincronizeInvite.Begin] "), true);
    CompanionCheckLoop{.interval = std::chrono::milliseconds(250), .guiActive = FGuiActive, .check = [this] { Check(); }}
        .run(_terminate);
    GF_WriteLog(QStringLiteral("[TTHStartInboxViewerProgramAndSincronizeInvite.End] "), false);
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
