#include "watchthreads/invite_badge_thread.h"

#include "foundation/db_user.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"
#include "platform/clock.h"
#include "server/invite_badge_request.h"
#include "watchthreads/stoppable_wait.h"
#include "watchthreads/thread_user_database.h"

TTHShowUpdateBellButtonBadge::TTHShowUpdateBellButtonBadge(InviteBadgeParts parts)
    : FParts(std::move(parts)), FThread([this](std::stop_token stop) { Execute(stop); }) {}

TTHShowUpdateBellButtonBadge::~TTHShowUpdateBellButtonBadge() {
    Stop();
    if (FThread.joinable())
        FThread.join();
}

void TTHShowUpdateBellButtonBadge::Stop() {
    FStopped = true;
    FThread.request_stop();
}

void TTHShowUpdateBellButtonBadge::Execute(const std::stop_token& stop) {
    GF_WriteLog(QStringLiteral("[TTHShowUpdateBellButtonBadge.Begin] "), false);
    const auto stopped = [this, &stop] { return FStopped.load() || stop.stop_requested(); };
    ThreadUserDatabase database;
    bool first = true;
    auto stopwatch = Clock::now();
    while (WaitUnlessStopped(kStep, stopped, &FSteps)) {
        if (TakeInviteBadgeCountRequest())
            sleepSecs = kStep;
        if (!first && Clock::now() - stopwatch < sleepSecs)
            continue;
        const bool gui = FParts.guiActive ? FParts.guiActive() : GF_IsGuiActive();
        if (gui) {
            Count(database);
            first = false;
        }
        stopwatch = Clock::now();
    }
    database.Close();
    GF_WriteLog(QStringLiteral("[TTHShowUpdateBellButtonBadge.END] "), false);
}

void TTHShowUpdateBellButtonBadge::Count(ThreadUserDatabase& database) {
    TDBUser* connection = database.Open();
    if (!connection)
        return;
    try {
        const int32_t count = connection->CountNotViewedInvite();
        FParts.window.with([count](IStatusRole& window) { window.ShowInvite(count); });
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TTHShowUpdateBellButtonBadge.Execute] EX ") + QString::fromUtf8(error.what()), true);
    }
    sleepSecs = kRefresh;
}
