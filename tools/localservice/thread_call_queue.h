#pragma once
// Carries work from other threads onto the thread this object lives on, in the order it was
// given. The work waits in a list of ours under a standard mutex, and a caller that waits for its
// work is woken through a standard condition variable; Qt's event loop only carries a wake-up
// without data. So the thread sanitizer sees every value pass both ways (the work's captures
// going, its result coming back), which it cannot inside Qt's own queue and blocking call.
// Work still waiting when the object goes is dropped unrun.

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>

class ThreadCallQueue final : public QObject {
    Q_OBJECT
public:
    ThreadCallQueue() = default;

    // Queues `work` and returns at once. Any thread; on the queue's own thread it runs at once.
    void post(std::function<void()> work);
    // Runs `work` on the queue's thread and returns when it has run. Any thread; on the queue's
    // own thread it runs at once. The thread must be running its event loop.
    void run(const std::function<void()>& work);
    // As run(), with the work's result.
    template <typename Work>
    auto call(Work&& work) -> std::invoke_result_t<Work> {
        using Result = std::invoke_result_t<Work>;
        if constexpr (std::is_void_v<Result>) {
            run(work);
        } else {
            std::optional<Result> result;
            run([&] { result.emplace(work()); });
            return std::move(*result);
        }
    }

private:
    Q_INVOKABLE void drain();
    void enqueue(std::function<void()> work);

    std::mutex FLock;  // guards FWaiting
    std::condition_variable FRan;  // a waited-for work has run (its own flag says which)
    std::deque<std::function<void()>> FWaiting;
};
