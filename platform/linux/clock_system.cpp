#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class SystemClock final : public IClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
    void sleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
    bool movesOnlyWithRealTime() const override { return true; }
};

SystemClock systemClock;
std::atomic<IClock*> activeClock{&systemClock};

// Held while a replacement is announced, so that a watch being destroyed waits for its call.
std::mutex watchesLock;
std::vector<const std::function<void()>*> watches;

}  // namespace

namespace Clock {
IClock& current() { return *activeClock.load(std::memory_order_acquire); }
IClock::TimePoint now() { return current().now(); }
QDateTime currentDateTime() { return current().currentDateTime(); }
void sleepFor(std::chrono::milliseconds duration) { current().sleepFor(duration); }
void setClock(IClock* clock) {
    activeClock.store(clock ? clock : &systemClock, std::memory_order_release);
    std::lock_guard guard(watchesLock);
    for (const std::function<void()>* replaced : watches)
        (*replaced)();
}

ReplacementWatch::ReplacementWatch(std::function<void()> Replaced) : FReplaced(std::move(Replaced)) {
    std::lock_guard guard(watchesLock);
    watches.push_back(&FReplaced);
}

ReplacementWatch::~ReplacementWatch() {
    std::lock_guard guard(watchesLock);
    watches.erase(std::find(watches.begin(), watches.end(), &FReplaced));
}
}  // namespace Clock
