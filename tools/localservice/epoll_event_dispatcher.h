#pragma once
// An event dispatcher for a thread that holds thousands of sockets, most of them idle. Qt's own
// dispatchers hand every socket to poll() on every pass of the event loop, so each request the
// server answered cost a walk over all its connected computers (at 10,000 idle web sockets that
// walk was most of the server's time). Here the sockets stay registered with one epoll instance
// and a pass costs what is ready, not what is open. Level-triggered, like poll(): a notifier
// fires for as long as its socket is ready and the notifier enabled. Timers fire in order of
// their due time, each never inside its own handler. Installed through Qt's public interface
// (QCoreApplication::setEventDispatcher or QThread::setEventDispatcher) before the thread runs.
// Confined to its thread, but wakeUp() and interrupt(), which any thread may call.

#include <QAbstractEventDispatcher>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <unordered_map>

class EpollEventDispatcher : public QAbstractEventDispatcher {
public:
    explicit EpollEventDispatcher(QObject* parent = nullptr);
    ~EpollEventDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;

    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    // One registration of a notifier; the serial tells a notifier registered anew on a reused
    // descriptor from the one a readiness was seen for.
    struct Watch {
        QSocketNotifier* notifier = nullptr;
        uint64_t serial = 0;
    };
    // The read, write and exception watches of one descriptor, by QSocketNotifier::Type.
    struct Watched {
        Watch byType[3];
    };
    struct Timer {
        qint64 interval = 0;
        Qt::TimerType type = Qt::CoarseTimer;
        QObject* object = nullptr;
        TimePoint due{};
        bool firing = false;  // inside its own handler: a nested loop must not fire it again
    };

    bool changeWatch(int descriptor, const Watched& watched, bool wasWatched);
    // Milliseconds until the next timer is due (0: one is due), -1 when there is none.
    int millisecondsToNextTimer() const;
    bool fireDueTimers(TimePoint now);

    int FEpoll = -1;
    int FWake = -1;  // an eventfd other threads write to end a wait
    std::atomic<bool> FInterrupted{false};
    uint64_t FLastSerial = 0;
    std::unordered_map<int, Watched> FWatched;  // by descriptor
    std::map<int, Timer> FTimers;               // by timer id
};
