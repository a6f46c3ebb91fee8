#pragma once
// A wake-up for threads that wait for a state they read themselves (a property of webrtcbin, a
// count a pad probe keeps): whoever changes that state raises the signal, and each waiter looks
// again. The generation counts the raises, so the state is read outside the signal's lock:
// webrtcbin raises from inside its own locked sections.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quol {

class ChangeSignal {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // After a change a waiter may see. Any thread; takes no lock but the signal's own.
    void raise();
    // The raises so far: taken before a look at the state, then given to waitPast.
    std::uint64_t generation() const;
    // Waits for a raise after `seen`; false once the deadline passed without one.
    bool waitPast(std::uint64_t seen, TimePoint deadline);

    // Waits until ready() holds, looking first and again after each raise; ready() as last seen
    // when the deadline passed.
    template <typename Ready>
    bool waitUntil(Ready ready, TimePoint deadline) {
        for (;;) {
            const std::uint64_t seen = generation();
            if (ready())
                return true;
            if (!waitPast(seen, deadline))
                return ready();
        }
    }

private:
    mutable std::mutex FLock;  // guards FGeneration
    std::condition_variable FRaised;
    std::uint64_t FGeneration = 0;
};

}  // namespace quol
