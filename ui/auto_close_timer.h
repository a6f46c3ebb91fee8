#pragma once
// Closes a dialog by itself once a delay has passed on the program's clock (platform/clock.h).
// It looks every 30 ms on the dialog's own (main) thread, so the one change it makes, the modal
// result, is made where the dialog lives; Stop() before any other ending of the dialog makes sure
// a dialog closed by the user is never touched afterwards.

#include "platform/clock.h"

#include <QObject>
#include <QTimer>
#include <functional>

class TTHCloseForm : public QObject {
public:
    // CloseAction runs once, when more than IntervalMs have passed since Start().
    TTHCloseForm(QObject* Parent, int IntervalMs, std::function<void()> CloseAction);
    void Start();
    void Stop();
    bool IsRunning() const { return FTimer.isActive(); }

private:
    void Check();

    QTimer FTimer;
    int FCloseTimerInterval;
    IClock::TimePoint FStartedAt;
    std::function<void()> FCloseAction;
};
