#include "ui/auto_close_timer.h"

TTHCloseForm::TTHCloseForm(QObject* Parent, int IntervalMs, std::function<void()> CloseAction)
    : QObject(Parent), FCloseTimerInterval(IntervalMs), FCloseAction(std::move(CloseAction)) {
    FTimer.setInterval(30);
    connect(&FTimer, &QTimer::timeout, this, [this] { Check(); });
}

void TTHCloseForm::Start() {
    FStartedAt = Clock::now();
    FTimer.start();
}

void TTHCloseForm::Stop() { FTimer.stop(); }

void TTHCloseForm::Check() {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - FStartedAt);
    if (elapsed.count() <= FCloseTimerInterval) return;
    FTimer.stop();
    FCloseAction();
}
