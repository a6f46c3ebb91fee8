#include "desktopcontrol/viewer_watchdog.h"

#include "desktopcontrol/win_viewer_interface.h"
#include "foundation/exception_text.h"
#include "platform/clock.h"

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kTick{1000};
constexpr std::chrono::milliseconds kLook{20};

}  // namespace

TTHControlConnection::TTHControlConnection(IWinViewer* WinView)
    : _WinView(WinView), FThread([this] { Execute(); }) {}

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
        if (_WinView->ClosingConnection())
            return false;
        if (Clock::now() - started >= kTick)
            return true;
        Clock::sleepFor(kLook);
    }
    return false;
}

void TTHControlConnection::Execute() {
    try {
        _WinView->WriteLog(QStringLiteral("[TTHControlConnection]: ") + _WinView->GetID() + QStringLiteral("  Started"),
                           false, false);
        while (WaitOneTick()) {
            if (_Stop || _WinView->ClosingConnection() || _WinView->ControlConnectionStatus())
                break;
        }
    } catch (...) {
        // The viewer logs its own failures; the loop only ends.
    }
    try {
        _WinView->WriteLog(QStringLiteral("[TTHControlConnection] Exit "), false, false);
    } catch (...) {
    }
    FFinished = true;
}
