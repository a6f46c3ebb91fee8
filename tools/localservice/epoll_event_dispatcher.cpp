#include "tools/localservice/epoll_event_dispatcher.h"

#include "foundation/program_log.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace {

// Readinesses taken from the kernel per pass; more wait for the next pass.
constexpr int kReadyPerPass = 256;

uint32_t EpollEventsOf(const QSocketNotifier* read, const QSocketNotifier* write, const QSocketNotifier* exception) {
    return (read ? uint32_t(EPOLLIN | EPOLLRDHUP) : 0u) | (write ? uint32_t(EPOLLOUT) : 0u) |
           (exception ? uint32_t(EPOLLPRI) : 0u);
}

}  // namespace

EpollEventDispatcher::EpollEventDispatcher(QObject* parent) : QAbstractEventDispatcher(parent) {
    FEpoll = epoll_create1(EPOLL_CLOEXEC);
    FWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.fd = FWake;
    if (FEpoll < 0 || FWake < 0 || epoll_ctl(FEpoll, EPOLL_CTL_ADD, FWake, &wake) != 0)
        GF_WriteLog(QStringLiteral("[EpollEventDispatcher.EpollEventDispatcher] EX cannot make the epoll instance"), true);
}

EpollEventDispatcher::~EpollEventDispatcher() {
    if (FWake >= 0)
        ::close(FWake);
    if (FEpoll >= 0)
        ::close(FEpoll);
}

// --- Socket notifiers -----------------------------------------------------------------------------

bool EpollEventDispatcher::changeWatch(int descriptor, const Watched& watched, bool wasWatched) {
    epoll_event event{};
    event.events = EpollEventsOf(watched.byType[QSocketNotifier::Read].notifier,
                                 watched.byType[QSocketNotifier::Write].notifier,
                                 watched.byType[QSocketNotifier::Exception].notifier);
    event.data.fd = descriptor;
    if (event.events == 0)
        return epoll_ctl(FEpoll, EPOLL_CTL_DEL, descriptor, &event) == 0 || errno == EBADF || errno == ENOENT;
    // A descriptor closed before its notifiers went has left epoll by itself, and its number may
    // be back already: either operation may find the other's state.
    if (epoll_ctl(FEpoll, wasWatched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, descriptor, &event) == 0)
        return true;
    if (errno == ENOENT)
        return epoll_ctl(FEpoll, EPOLL_CTL_ADD, descriptor, &event) == 0;
    if (errno == EEXIST)
        return epoll_ctl(FEpoll, EPOLL_CTL_MOD, descriptor, &event) == 0;
    return false;
}

void EpollEventDispatcher::registerSocketNotifier(QSocketNotifier* notifier) {
    const int descriptor = int(notifier->socket());
    const auto type = int(notifier->type());
    const auto found = FWatched.find(descriptor);
    const bool wasWatched = found != FWatched.end();
    Watched watched = wasWatched ? found->second : Watched{};
    watched.byType[type] = Watch{notifier, ++FLastSerial};
    if (!changeWatch(descriptor, watched, wasWatched)) {
        GF_WriteLog(QStringLiteral("[EpollEventDispatcher.registerSocketNotifier] EX descriptor %1: %2")
                        .arg(descriptor)
                        .arg(QString::fromLocal8Bit(strerror(errno))),
                    true);
        return;
    }
    FWatched[descriptor] = watched;
}

void EpollEventDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier) {
    const int descriptor = int(notifier->socket());
    const auto found = FWatched.find(descriptor);
    if (found == FWatched.end())
        return;
    Watch& watch = found->second.byType[int(notifier->type())];
    if (watch.notifier != notifier)
        return;
    watch = Watch{};
    changeWatch(descriptor, found->second, true);
    const Watched& left = found->second;
    if (!left.byType[0].notifier && !left.byType[1].notifier && !left.byType[2].notifier)
        FWatched.erase(found);
}

// --- Timers -----------------------------------------------------------------------------------------

void EpollEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) {
    FTimers[timerId] = Timer{.interval = std::max<qint64>(interval, 0),
                             .type = timerType,
                             .object = object,
                             .due = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval)};
}

bool EpollEventDispatcher::unregisterTimer(int timerId) { return FTimers.erase(timerId) > 0; }

bool EpollEventDispatcher::unregisterTimers(QObject* object) {
    return std::erase_if(FTimers, [object](const auto& entry) { return entry.second.object == object; }) > 0;
}

QList<QAbstractEventDispatcher::TimerInfo> EpollEventDispatcher::registeredTimers(QObject* object) const {
    QList<TimerInfo> timers;
    for (const auto& [id, timer] : FTimers)
        if (timer.object == object)
            timers.append(TimerInfo(id, int(std::min<qint64>(timer.interval, INT_MAX)), timer.type));
    return timers;
}

int EpollEventDispatcher::remainingTime(int timerId) {
    const auto found = FTimers.find(timerId);
    if (found == FTimers.end())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(found->second.due - std::chrono::steady_clock::now());
    return int(std::clamp<qint64>(left.count(), 0, INT_MAX));
}

int EpollEventDispatcher::millisecondsToNextTimer() const {
    std::optional<TimePoint> next;
    for (const auto& [id, timer] : FTimers)
        if (!timer.firing && (!next || timer.due < *next))
            next = timer.due;
    if (!next)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - std::chrono::steady_clock::now());
    return int(std::clamp<qint64>(left.count(), 0, INT_MAX));
}

// Each timer due by `now` fires once, in order of due time; one that fell behind by more than its
// interval skips the beats it missed, as Qt's own timers do. `now` is when the wait ended, so a
// timer started by this pass's socket handlers waits for the next pass, after the events they
// posted: an answer's queued flush comes before a zero-time quit started beside it.
bool EpollEventDispatcher::fireDueTimers(TimePoint now) {
    std::vector<std::pair<TimePoint, int>> due;
    for (const auto& [id, timer] : FTimers)
        if (!timer.firing && timer.due <= now)
            due.emplace_back(timer.due, id);
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        // A handler before this one may have stopped or restarted it.
        auto found = FTimers.find(id);
        if (found == FTimers.end() || found->second.firing || found->second.due > now)
            continue;
        Timer& timer = found->second;
        timer.due += std::chrono::milliseconds(timer.interval);
        if (timer.due <= now)
            timer.due = now + std::chrono::milliseconds(timer.interval);
        timer.firing = true;
        QObject* object = timer.object;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        // The handler may have ended the timer, or started another under the same id.
        found = FTimers.find(id);
        if (found != FTimers.end())
            found->second.firing = false;
    }
    return !due.empty();
}

// --- The loop --------------------------------------------------------------------------------------

void EpollEventDispatcher::wakeUp() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t wrote = ::write(FWake, &one, sizeof one);
}

void EpollEventDispatcher::interrupt() {
    FInterrupted.store(true);
    wakeUp();
}

bool EpollEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags) {
    FInterrupted.store(false);
    emit awake();
    // Posted events (queued calls, deferred deletes) first; posting another wakes the wait below.
    QCoreApplication::sendPostedEvents();
    if (FInterrupted.load())
        return false;

    const bool withTimers = !flags.testFlag(QEventLoop::X11ExcludeTimers);
    const bool mayWait = flags.testFlag(QEventLoop::WaitForMoreEvents);
    const int timeout = !mayWait ? 0 : withTimers ? millisecondsToNextTimer() : -1;
    if (timeout != 0)
        emit aboutToBlock();
    std::array<epoll_event, kReadyPerPass> events;
    int ready = epoll_wait(FEpoll, events.data(), kReadyPerPass, timeout);
    const TimePoint waited = std::chrono::steady_clock::now();
    emit awake();
    if (ready < 0)
        ready = 0;  // EINTR: a signal came; the caller loops again

    // Readinesses are all taken before any is handled: a handler may end notifiers, and a
    // descriptor it closes may come back at once under a new notifier, which the serial tells.
    struct Activation {
        QSocketNotifier* notifier;
        int descriptor;
        int type;
        uint64_t serial;
    };
    std::vector<Activation> activations;
    bool woken = false;
    for (int i = 0; i < ready; ++i) {
        const int descriptor = events[size_t(i)].data.fd;
        const uint32_t what = events[size_t(i)].events;
        if (descriptor == FWake) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(FWake, &count, sizeof count);
            woken = true;
            continue;
        }
        const auto found = FWatched.find(descriptor);
        if (found == FWatched.end())
            continue;
        const bool types[3] = {(what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0,
                               (what & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0, (what & EPOLLPRI) != 0};
        for (int type = 0; type < 3; ++type) {
            const Watch& watch = found->second.byType[type];
            if (types[type] && watch.notifier)
                activations.push_back({watch.notifier, descriptor, type, watch.serial});
        }
    }
    bool handled = woken;
    if (!flags.testFlag(QEventLoop::ExcludeSocketNotifiers)) {
        for (const Activation& activation : activations) {
            if (FInterrupted.load())
                return handled;
            const auto found = FWatched.find(activation.descriptor);
            if (found == FWatched.end())
                continue;
            const Watch& watch = found->second.byType[activation.type];
            if (watch.notifier != activation.notifier || watch.serial != activation.serial)
                continue;
            QEvent event(QEvent::SockAct);
            QCoreApplication::sendEvent(activation.notifier, &event);
            handled = true;
        }
    }
    if (withTimers && !FInterrupted.load())
        handled = fireDueTimers(waited) || handled;
    return handled;
}
