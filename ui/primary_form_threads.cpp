// The window's background threads (CreateAndStartAllThreads) in the table's order, and their stop
// (StopAllThreads). Threads of parts not built yet join the table as they land: the service pipe
// (multi-user) and the URL-protocol registration. The history's online states are started by the
// history lists after each load (StartHistoryOnlineState).

#include "companions/companion_watchdog.h"
#include "companions/inbox_viewer_thread.h"
#include "foundation/db_user_cleanup_thread.h"
#include "foundation/global_vars.h"
#include "foundation/operator_logged_in.h"
#include "foundation/program_log.h"
#include "foundation/program_restart.h"
#include "foundation/session_desktop_tests.h"
#include "ui/connection_state_thread.h"
#include "ui/main_thread_sync_calls.h"
#include "ui/primary_form.h"
#include "watchthreads/control_type_session_thread.h"
#include "watchthreads/controls_are_connected_thread.h"
#include "watchthreads/history_online_state_thread.h"
#include "watchthreads/invite_badge_thread.h"
#include "watchthreads/promo_display_thread.h"
#include "watchthreads/promo_fetch_thread.h"

#include <QCoreApplication>

namespace {

template <class Thread>
std::shared_ptr<IWindowThread> Held(std::unique_ptr<Thread> thread) {
    return std::make_shared<HeldWindowThread<Thread>>(std::move(thread));
}

}  // namespace

void TPrimaryForm::CreateAndStartAllThreads() {
    // Multi-user only: a local session that becomes a remote one restarts the program.
    ControlTypeSession = TTHControlTypeSession::CreateForProgram(
        GV_MultiUser.load(), {.isRemoteSession = [] { return IsRemoteSession(); },
                              .restart = [this] { RestartForNewSessionType(); },
                              .closingAllTasks = [this] { return _CloseAllTask.load(); }});
    FThreads.hold(WindowThreadSlot::UpdateLabelConnectionState,
                  Held(std::make_unique<TTHUdateLabelConnectionState>(interfaceHandle<IStatusRole>(),
                                                                      QCoreApplication::applicationFilePath())));
    // The pipe bridge, and the file viewer and chat unless a file viewer runs by hand.
    auto watchdog = std::make_unique<TTHControlIfModulesIsActive>();
    watchdog->setControlFileViewer(!GV_DebugViewerActive.load());
    watchdog->Start();
    FThreads.hold(WindowThreadSlot::ControlIfPipeProgramIsActive, Held(std::move(watchdog)));
    FThreads.hold(WindowThreadSlot::ControlsAreConnected,
                  Held(std::make_unique<TTHControlsAreConnected>(DesktopControlWatchTarget(RTCDesktopControl))));
    FThreads.hold(WindowThreadSlot::StartInboxViewerProgramAndSincronizeInvite,
                  Held(std::make_unique<TTHStartInboxViewerProgramAndSincronizeInvite>()));
    // Not in the stop order: it ends with the window.
    THClearOldSqlLiteDbData = std::make_unique<TTHClearOldSqlLiteDbData>();
    if (GV_EnableInvitations.load())
        FThreads.hold(WindowThreadSlot::ShowUpdateBellButtonBadge,
                      Held(std::make_unique<TTHShowUpdateBellButtonBadge>(
                          InviteBadgeParts{.window = interfaceHandle<IStatusRole>()})));
    CreateAndStartThreadMarketingMessage();
}

// The promotions: fetched from the web API, shown on the main thread while the window lives.
void TPrimaryForm::CreateAndStartThreadMarketingMessage() {
    FThreads.hold(WindowThreadSlot::GetPromoNotifications,
                  Held(std::make_unique<TTHGetPromoNotifications>(
                      PromoFetchParts{.window = interfaceHandle<IMarketingRole>()})));
    FThreads.hold(WindowThreadSlot::ShowPromoNotifications,
                  Held(std::make_unique<TTHShowPromoNotifications>(PromoDisplayParts{
                      .window = interfaceHandle<IMarketingRole>(),
                      .onMainThread = [this](const std::function<void()>& work) {
                          FSyncCalls->RunAndWait(work, [this] { return Alive(); });
                      }})));
}

// The session watch's restart, on the main thread: the gateway is left as for any restart.
void TPrimaryForm::RestartForNewSessionType() {
    FSyncCalls->RunAndWait(
        [this] {
            GV_AppTerminating = true;
            DisconnectFromGateway(CT_TReasonsToDisconnect::toRestart);
            GF_RestartProgram(false);
        },
        [this] { return Alive(); });
}

void TPrimaryForm::StopAllThreads() { FThreads.StopAll(); }

void TPrimaryForm::StartHistoryOnlineState(const QString& HostIds) {
    FThreads.hold(WindowThreadSlot::UpdateHistoryHostsConnectionState, nullptr);
    if (!GF_OperatorLoggedIn())
        return;
    auto thread = std::make_unique<TTHUpdateHistoryHostsConnectionState>(HistoryOnlineStateParts{
        .window = interfaceHandle<IAddressBookRole>(),
        .refresh = FHistoryRefresh});
    thread->SetPShl(HostIds);
    thread->Start();
    FThreads.hold(WindowThreadSlot::UpdateHistoryHostsConnectionState,
                  std::make_shared<StopFlagWindowThread<TTHUpdateHistoryHostsConnectionState>>(std::move(thread)));
}
