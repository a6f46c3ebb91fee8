#pragma once
// A yes/no state that another thread waits on until it holds the value it needs, at most a
// limit: the wait wakes when the value is set, not at the next step of a poll.

#include <chrono>
#include <condition_variable>
#include <mutex>

class AwaitableFlag {
public:
    explicit AwaitableFlag(bool Initial = false) : FValue(Initial) {}
    AwaitableFlag(const AwaitableFlag&) = delete;
    AwaitableFlag& operator=(const AwaitableFlag&) = delete;

    // Wakes every waiter. Any thread.
    void Set(bool Value);
    bool Get() const;
    // True as soon as the flag holds Value (at once when it already does); false when it still
    // does not after Limit. Any thread.
    bool WaitFor(bool Value, std::chrono::milliseconds Limit) const;

private:
    mutable std::mutex FLock;  // guards FValue
    mutable std::condition_variable FChanged;
    bool FValue;
};
