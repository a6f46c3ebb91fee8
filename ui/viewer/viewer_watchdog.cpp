#include "ui/viewer/viewer_watchdog.h"

#include "foundation/exception_text.h"
#include "platform/sequenced_executor.h"
#include "ui/viewer/viewer_session.h"

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kTick{1000};

}  // namespace

TTHControlConnection::TTHControlConnection(ViewerSession& Session, SequencedExecutor& Executor)
    : FState(std::make_shared<TState>(Session, Executor)) {
    Session.WriteLog(QStringLiteral("[TTHControlConnection]: ") + Session.HostId() + QStringLiteral("  Started"), false);
    PostTick(FState);
}

TTHControlConnection::~TTHControlConnection() {
    FState->Stop = true;
    Finish(*FState);
}

void TTHControlConnection::PostTick(const std::shared_ptr<TState>& State) {
    State->Executor.postAfter(kTick, [State] { Tick(State); });
}

void TTHControlConnection::Tick(const std::shared_ptr<TState>& State) {
    if (State->Stop)
        return;  // released meanwhile: its exit is logged
    try {
        // The answer may release the watchdog (the session stopped it): the stop flag says so.
        if (State->Session.Closing() || State->Session.ControlConnectionStatus() || State->Stop)
            return Finish(*State);
    } catch (...) {
        State->Session.WriteLog(QStringLiteral("[TTHControlConnection] EX ") + CurrentExceptionText(), true);
        return Finish(*State);
    }
    PostTick(State);
}

void TTHControlConnection::Finish(TState& State) {
    if (State.Finished)
        return;
    State.Finished = true;
    State.Session.WriteLog(QStringLiteral("[TTHControlConnection] Exit "), false);
}
