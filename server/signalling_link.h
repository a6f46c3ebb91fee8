#pragma once
// The secure web socket to the signalling service, on a thread of its own that owns the socket,
// the heartbeat and the watchdog. The socket is touched on that thread only; every other thread
// reaches it through queued calls, so a busy main thread (a long handler, a wait for a viewer's
// pipe) never starves the keep-alive:
// - the whole text "ping" is answered "pong" right here, on the link's thread;
// - a web-socket ping goes out every 15 s whatever the traffic, and the socket is aborted when
//   its pong has not come 3 s later;
// - an opening that has not completed within 5 s is aborted;
// - a message sent in several frames whose next frame has not come within the read time-out
//   (2 s unless the owner sets it) is taken for a stalled service and the socket is aborted;
// - after a loss the watchdog tries again, without limit, at the intervals of ReconnectBackoff.
// Every one of these times is read from the replaceable clock (Clock::now), checked in short
// real-time steps, so a test moves them by advancing its clock.
//
// The events reach the owner's thread in order through the owner's event queue; they stop when
// that queue goes. Sends never block their caller: each text is queued to the link's thread and
// written there as one text message, or dropped when the socket is not open. Both ways the values
// travel in queues of ours under a standard mutex (ThreadEventQueue), so the thread sanitizer
// sees every hand-over.

#include "foundation/awaitable_flag.h"
#include "server/network_settings.h"
#include "server/reconnect_backoff.h"
#include "transport/thread_event_queue.h"

#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

class SignallingLinkWorker;

// What the link reports; every call runs on the thread of the owner's event queue.
class ISignallingLinkEvents {
public:
    virtual ~ISignallingLinkEvents() = default;
    // The web-socket handshake completed.
    virtual void linkConnected() = 0;
    // A whole text message other than "ping" (fragments are joined before it comes).
    virtual void linkText(const QString& text) = 0;
    // An open socket closed or was lost, with the close code the socket reports.
    virtual void linkDisconnected(int closeCode) = 0;
    // A socket or TLS error, as text.
    virtual void linkError(const QString& text) = 0;
    // An opening ended before the web-socket handshake completed (refused, timed out, a
    // certificate not trusted); the errors that caused it came before.
    virtual void linkOpeningFailed() {}
    // A heartbeat is about to go out (every 15 s while open).
    virtual void linkBeforeHeartbeat() = 0;
};

struct SignallingLinkSettings {
    QUrl url{};
    NetworkSettings network{};
};

// Counts a test or a log reader may look at. Any thread.
struct SignallingLinkCounters {
    uint64_t opens = 0;          // sockets opened (first start and every watchdog try)
    uint64_t failedOpens = 0;    // openings that ended before the handshake completed
    uint64_t skippedTries = 0;   // watchdog tries skipped while offline
    uint64_t heartbeats = 0;     // web-socket pings sent
    uint64_t pongs = 0;          // web-socket pongs received
    uint64_t textPongs = 0;      // "pong" texts sent for the service's "ping"
    uint64_t sent = 0;           // texts written to the socket
    uint64_t dropped = 0;        // texts dropped because the socket was not open
    uint64_t readTimeouts = 0;   // sockets aborted because a message stalled between its frames
};

class SignallingLink {
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{5000};
    static constexpr std::chrono::milliseconds kHeartbeatInterval{15000};
    static constexpr std::chrono::milliseconds kPongTimeout{3000};
    static constexpr std::chrono::milliseconds kDefaultReadTimeout{2000};
    // A text message from the service may be this long; a longer one ends the connection.
    static constexpr qint64 kMaxIncomingMessageBytes = 16 << 20;

    // Starts the link's thread; nothing is opened until start(). `events` and `eventQueue` (made
    // on the thread that is to hear the events) must outlive the link: the owner destroys the
    // link first.
    SignallingLink(ISignallingLinkEvents& events, ThreadEventQueue& eventQueue);
    // Closes the socket without reporting it and ends the thread.
    ~SignallingLink();
    SignallingLink(const SignallingLink&) = delete;
    SignallingLink& operator=(const SignallingLink&) = delete;

    // Applies `settings` (they replace the previous ones), resets the watchdog and opens the
    // socket; from here on the watchdog reconnects after every loss. Any thread; queued.
    void start(const SignallingLinkSettings& settings);
    // Closes the socket (the loss is reported) and stops the watchdog until the next start().
    // Any thread; queued.
    void stop();
    // Interval 3 s, count 0. Any thread; queued.
    void resetWatchdog();
    // Writes `text` as one text message; dropped when the socket is not open. Any thread.
    void send(const QString& text);
    // How long the link waits for the next frame of a message begun; kept across starts. Any
    // thread; queued.
    void setReadTimeout(std::chrono::milliseconds timeout);
    // Traces the link's traffic to the file at `path` (SignallingTrafficLog); empty: no trace.
    // Any thread; queued.
    void setTrafficLog(const QString& path);

    // The socket is open (handshake done, not yet lost or stopped). Any thread.
    bool isConnected() const { return FConnected.Get(); }
    // Waits until the socket is no longer open (as after stop()), at most `limit`; false when it
    // still is at the limit. Any thread but the link's own.
    bool waitUntilClosed(std::chrono::milliseconds limit) const { return FConnected.WaitFor(false, limit); }
    SignallingLinkCounters counters() const;

private:
    friend class SignallingLinkWorker;
    struct Counters {
        std::atomic<uint64_t> opens{0}, failedOpens{0}, skippedTries{0}, heartbeats{0}, pongs{0}, textPongs{0}, sent{0}, dropped{0},
            readTimeouts{0};
    };

    QThread FThread;
    ThreadEventQueue FCommands;  // lives on FThread; carries every call to the worker
    SignallingLinkWorker* FWorker = nullptr;
    AwaitableFlag FConnected;
    Counters FCounters;
    // Taken by the link's thread as its very last step and by the destructor after the thread
    // ended: the end of the thread becomes visible to the thread sanitizer, which cannot see
    // inside QThread::wait, and with it everything the thread left behind.
    std::mutex FEndLock;
};
