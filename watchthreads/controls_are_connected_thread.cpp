#include "watchthreads/controls_are_connected_thread.h"

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/date_time_utils.h"
#include "foundation/program_log.h"
#include "platform/clock.h"
#include "watchthreads/stoppable_wait.h"

#include <cmath>

namespace {
constexpr double kSecondsPerDay = 86400.0;

// Whole seconds between two date-times, as the silent limit counts them.
int64_t WholeSecondsBetween(TDateTime later, TDateTime earlier) {
    return static_cast<int64_t>(std::floor(std::fabs(later - earlier) * kSecondsPerDay + 1e-6));
}
}  // namespace

ControlsWatchTarget DesktopControlWatchTarget(const std::weak_ptr<TZRTCDesktopControl>& desktopControl) {
    return ControlsWatchTarget{
        .snapshot =
            [desktopControl] {
                const auto component = desktopControl.lock();
                return component ? component->GetControls().ToArray() : std::vector<IControlPCPtr>{};
            },
        .sendContact =
            [desktopControl](const QString& id) {
                if (const auto component = desktopControl.lock())
                    component->SendContactToControl(id);
            },
        .closeCall =
            [desktopControl](const QString& id) {
                if (const auto component = desktopControl.lock())
                    component->ReqCloseCall(id);
            },
    };
}

TTHControlsAreConnected::TTHControlsAreConnected(ControlsWatchTarget target, bool Suspended)
    : FTarget(std::move(target)) {
    if (Suspended)
        FEnded.Set(true);
    else
        FThread = std::jthread([this](std::stop_token stop) { Execute(stop); });
}

TTHControlsAreConnected::~TTHControlsAreConnected() {
    Stop();
    std::lock_guard guard(FJoinLock);
    if (FThread.joinable())
        FThread.join();
}

void TTHControlsAreConnected::Stop() {
    _terminate = true;
    FThread.request_stop();
}

bool TTHControlsAreConnected::Join(std::chrono::milliseconds limit) {
    if (!FEnded.WaitFor(true, limit))
        return false;
    std::lock_guard guard(FJoinLock);
    if (FThread.joinable())
        FThread.join();
    return true;
}

std::thread::id TTHControlsAreConnected::ThreadId() const {
    std::lock_guard guard(FJoinLock);
    return FThread.get_id();
}

void TTHControlsAreConnected::Execute(const std::stop_token& stop) {
    GF_WriteLog(QStringLiteral("[TTHControlsAreConnected.Execute] Start "), false);
    const auto stopped = [this, &stop] { return _terminate.load() || stop.stop_requested(); };
    while (!stopped()) {
        Round();
        ++FRounds;
        WaitUnlessStopped(kRound, stopped);
    }
    GF_WriteLog(QStringLiteral("[TTHControlsAreConnected.Execute] END "), false);
    FEnded.Set(true);
}

void TTHControlsAreConnected::Round() {
    try {
        const std::vector<IControlPCPtr> controls = FTarget.snapshot();
        for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
            if (*it)
                Watch(*it);
        }
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TTHControlsAreConnected.Execute] EX ") + QString::fromUtf8(error.what()), true);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TTHControlsAreConnected.Execute] EX unknown error"), true);
    }
}

void TTHControlsAreConnected::Watch(const IControlPCPtr& control) {
    if (control->GetFullVersionRemote() < kOldestProbedVersion)
        return;
    if (WholeSecondsBetween(NowDateTime(), control->GetLastContactDateTime()) <= kSilentSeconds)
        return;
    if (control->GetAttemptToContact() < kProbesBeforeClose) {
        // Counted before sending: an answer that arrives at once must find the probe counted,
        // or its reset would be overwritten and an answering controller closed in the end.
        control->SetAttemptToContact(control->GetAttemptToContact() + 1);
        FTarget.sendContact(control->GetIdRemote());
        return;
    }
    GF_WriteLog(QStringLiteral("[TTHControlsAreConnected.Execute] Connection closed because control is unreliable"),
                true);
    control->SetEndReason(TControlEndReason::NoAnswer);
    FTarget.closeCall(control->GetIdRemote());
}
