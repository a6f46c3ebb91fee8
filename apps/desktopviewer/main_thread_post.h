#pragma once
// Work other threads hand to the main thread without waiting for it: the calls wait in a list of
// ours under a standard mutex and the event loop carries only a wake-up without data (a named
// slot), so that the hand-over is one the thread sanitizer sees. Calls still waiting when the
// object goes are dropped. Create and destroy on the main thread; Post from any thread.

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

class MainThreadPost final : public QObject {
    Q_OBJECT
public:
    void Post(std::function<void()> call);

private:
    Q_INVOKABLE void Drain();

    std::mutex FLock;
    std::deque<std::function<void()>> FCalls;  // under FLock
};
