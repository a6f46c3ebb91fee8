#include "ui/viewer/viewer_watchdog.h"

#include "foundation/exception_text.h"
#include "platform/clock.h"
#include "ui/viewer/viewer_session.h"

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kTick{1000};
constexpr std::chrono::milliseconds kLook{20};

}  // namespace

TTHControlConnection::TTHControlConnection(ViewerSession& Session)
    : FSession(Session), FThread([this] { Execute(); }) {}

TTHControlConnection::~TTHControlConnection() {
    _Stop = true;
    if (FThread.joinable()) {
        if (IsOwnThread())
            FThread.detach();  // released from its own tick: the loop has nothing left to touch
        else
            FThread.join();
    }
}

bool TTHControlConnection::WaitOneTick() {
    const auto started = Clock::now();
    while (!_Stop) {
        if (FSession.Closing())
            return false;
        if (Clock::now() - started >= kTick)
            return true;
        Clock::sleepFor(kLook);
    }
    return false;
}

void TTHControlConnection::Execute() {
    try {
        FSession.WriteLog(QStringLiteral("[TTHControlConnection]: ") + FSession.HostId() + QStringLiteral("  Started"),
                          false);
        while (WaitOneTick()) {
            if (_Stop || FSession.Closing() || FSession.ControlConnectionStatus())
                break;
        }
    } catch (...) {
        // The session logs its own failures; the loop only ends.
    }
    try {
        FSession.WriteLog(QStringLiteral("[TTHControlConnection] Exit "), false);
    } catch (...) {
    }
    FFinished = true;
}
