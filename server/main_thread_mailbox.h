#pragma once
// Work that a short-lived thread leaves for the main thread without waiting for it: the thread
// ends at once, and the main thread runs the work at its next turn of the event loop. Work still
// waiting when the mailbox goes is dropped, so it never runs against an owner that is gone. The
// work waits in a list of ours under a standard mutex and the event loop only carries a wake-up
// without data, so the thread sanitizer sees the hand-over.

#include <functional>
#include <memory>

class MainThreadMailbox {
public:
    // Made on the main thread.
    MainThreadMailbox();
    // Main thread; no thread may post meanwhile (its owner has stopped them).
    ~MainThreadMailbox();
    MainThreadMailbox(const MainThreadMailbox&) = delete;
    MainThreadMailbox& operator=(const MainThreadMailbox&) = delete;

    // Any thread. A throwing work is logged and the rest still runs.
    void Post(std::function<void()> work);

private:
    class Receiver;
    std::unique_ptr<Receiver> FReceiver;
};
