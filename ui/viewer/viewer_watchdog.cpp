#include "ui/viewer/viewer_watchdog.h"

#include "foundation/exception_text.h"
#include "ui/viewer/viewer_session.h"

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kTick{1000};

}  // namespace

TTHControlConnection::TTHControlConnection(ViewerSession& Session) : FState(std::make_shared<TState>(Session)) {
    FTicks.post([state = FState] {
        state->Session.WriteLog(QStringLiteral("[TTHControlConnection]: ") + state->Session.HostId() +
                                    QStringLiteral("  Started"),
                                false);
    });
    PostTick();
}

TTHControlConnection::~TTHControlConnection() {
    FState->Stop = true;
    // Waits for a tick under way; from inside that tick, the tick sees the stop and ends itself.
    FTicks.close();
    if (!FTicks.onThisThread())
        Finish(*FState);
}

void TTHControlConnection::PostTick() {
    FTicks.postAfter(kTick, [this, state = FState] { Tick(state); });
}

void TTHControlConnection::Tick(const std::shared_ptr<TState>& State) {
    try {
        // The answer may let the watchdog go: from there on only State is safe to touch, until
        // the stop flag says the watchdog is still there.
        if (State->Stop || State->Session.Closing() || State->Session.ControlConnectionStatus() || State->Stop)
            return Finish(*State);
    } catch (...) {
        State->Session.WriteLog(QStringLiteral("[TTHControlConnection] EX ") + CurrentExceptionText(), true);
        return Finish(*State);
    }
    PostTick();
}

void TTHControlConnection::Finish(TState& State) {
    if (State.Finished.exchange(true))
        return;
    State.Session.WriteLog(QStringLiteral("[TTHControlConnection] Exit "), false);
}
