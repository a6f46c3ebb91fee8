// The window's background threads (CreateAndStartAllThreads) in the table's order, and their stop
// (StopAllThreads). Threads of parts not built yet join the table as they land: the session-type
// watcher and the service pipe (multi-user), the controllers' liveness, the
// invitation badge, the marketing messages and the URL-protocol registration.

#include "companions/companion_watchdog.h"
#include "companions/inbox_viewer_thread.h"
#include "foundation/db_user_cleanup_thread.h"
#include "foundation/global_vars.h"
#include "ui/connection_state_thread.h"
#include "ui/primary_form.h"

#include <QCoreApplication>

void TPrimaryForm::CreateAndStartAllThreads() {
    FThreads.hold(WindowThreadSlot::UpdateLabelConnectionState,
                  std::make_shared<HeldWindowThread<TTHUdateLabelConnectionState>>(
                      std::make_unique<TTHUdateLabelConnectionState>(interfaceHandle<IStatusRole>(),
                                                                     QCoreApplication::applicationFilePath())));
    // The pipe bridge, and the file viewer and chat unless a file viewer runs by hand.
    auto watchdog = std::make_unique<TTHControlIfModulesIsActive>();
    watchdog->setControlFileViewer(!GV_DebugViewerActive.load());
    watchdog->Start();
    FThreads.hold(WindowThreadSlot::ControlIfPipeProgramIsActive,
                  std::make_shared<HeldWindowThread<TTHControlIfModulesIsActive>>(std::move(watchdog)));
    FThreads.hold(WindowThreadSlot::StartInboxViewerProgramAndSincronizeInvite,
                  std::make_shared<HeldWindowThread<TTHStartInboxViewerProgramAndSincronizeInvite>>(
                      std::make_unique<TTHStartInboxViewerProgramAndSincronizeInvite>()));
    // Not in the stop order: it ends with the window.
    THClearOldSqlLiteDbData = std::make_unique<TTHClearOldSqlLiteDbData>();
}

void TPrimaryForm::StopAllThreads() { FThreads.StopAll(); }
