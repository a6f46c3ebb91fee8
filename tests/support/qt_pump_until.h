#pragma once
// Waiting on the main thread of a Qt test: its queued events run while `done` is checked, until
// it holds or `timeout` of real time has passed.

#include "tests/support/poll_until.h"

#include <QApplication>
#include <chrono>
#include <functional>
#include <thread>

inline bool PumpQtUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return PollUntil(
        done,
        [] {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        },
        timeout);
}
