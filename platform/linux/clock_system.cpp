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

// The watches of replacements. Never destroyed: a watch may go on a thread let go at the
// program's end, after the static objects.
struct Watches {
    std::mutex lock;  // held while a replacement is announced, so that a watch going waits for its call
    std::vector<const std::function<void()>*> replaced;
};

Watches& watches() {
    static auto* const all = new Watches;
    return *all;
}

}  // namespace

namespace Clock {
IClock& current() { return *activeClock.load(std::memory_order_acquire); }
IClock::TimePoint now() { return current().now(); }
QDateTime currentDateTime() { return current().currentDateTime(); }
void sleepFor(std::chrono::milliseconds duration) { current().sleepFor(duration); }
void setClock(IClock* clock) {
    activeClock.store(clock ? clock : &systemClock, std::memory_order_release);
    Watches& all = watches();
    std::lock_guard guard(all.lock);
    for (const std::function<void()>* replaced : all.replaced)
        (*replaced)();
}

ReplacementWatch::ReplacementWatch(std::function<void()> Replaced) : FReplaced(std::move(Replaced)) {
    Watches& all = watches();
    std::lock_guard guard(all.lock);
    all.replaced.push_back(&FReplaced);
}

ReplacementWatch::~ReplacementWatch() {
    Watches& all = watches();
    std::lock_guard guard(all.lock);
    all.replaced.erase(std::find(all.replaced.begin(), all.replaced.end(), &FReplaced));
}
}  // namespace Clock
