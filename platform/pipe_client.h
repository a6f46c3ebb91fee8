#pragma once
// Plays the role of the named-pipe client component: one connection to a pipe server, a line end
// of its own (CR LF by default, none for the service pipe, whose commands are bare objects), and
// its events either on a reader thread of its own or on the thread that calls doEvents() (the
// short-lived clients that wait for one answer pump it themselves).

#include "platform/pipe_peer_policy.h"
#include "platform/pipe_types.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

enum class PipeDelivery {
    ReaderThread,  // events on a thread the client starts at each connect
    CallingThread  // events only inside doEvents(), on its caller's thread
};

struct PipeClientEvents {
    // On the thread that called connect(), before connect() returns.
    std::function<void()> connected{};
    // A whole line (line end stripped) with eol = true, or the part of a line so far with eol = false.
    std::function<void(const QString& text, bool eol)> dataIn{};
    // The server closed the pipe or sent a line beyond the cap; not raised by disconnect().
    std::function<void()> disconnected{};
};

struct PipeClientOptions {
    QString lineEnd = QStringLiteral("\r\n");
    PipeDelivery delivery = PipeDelivery::ReaderThread;
    PipeClientEvents events{};
    // Whose servers this client talks to: a name in the abstract namespace can be taken by anyone,
    // so the server's uid is checked like a client's.
    PipePeerPolicy servers{};
    PipeLog log{};
    std::size_t maxLineBytes = kPipeMaxLineBytes;
    std::chrono::milliseconds sendCompletionLimit = kPipeSendCompletionLimit;
};

// The process serving a pipe, as the system reports it for the connection (the one that listened).
struct PipeServerIdentity {
    uint32_t processId = 0;
    uint32_t userId = 0;
};

class PipeClient {
public:
    explicit PipeClient(PipeClientOptions options = {});
    ~PipeClient();  // disconnect()
    PipeClient(const PipeClient&) = delete;
    PipeClient& operator=(const PipeClient&) = delete;

    // Connects to the pipe of that name. A pipe that does not exist fails at once; a server too
    // busy to take the connection is waited for up to `timeout`. False when already connected,
    // when the server's uid is not admitted, or on failure; errorText() says why. The owner's
    // thread, never an event handler of this client.
    bool connect(const QString& pipeName, std::chrono::milliseconds timeout);
    // connect() to a pipe its server may not have made yet, tried again every 100 ms until `wait`
    // passed or `stopped` says so: a pipe is a socket in the abstract namespace, with no file
    // whose creation a watch of a folder could report. errorText() says why the last try failed.
    bool connectOnceServed(const QString& pipeName, std::chrono::milliseconds wait,
                           const std::function<bool()>& stopped = {});
    bool isConnected() const;
    QString errorText() const;
    // Who serves the connected pipe; none when not connected. Any thread.
    std::optional<PipeServerIdentity> serverIdentity() const;

    // Sends text + the line end under the same rule as PipeServer::SendLine: WouldBlock only when
    // nothing went out, a started line completed or the connection closed. Any thread.
    PipeSendResult sendLine(const QString& text);
    // After a WouldBlock: waits until the server has read enough for the connection to take more,
    // at most `limit`; true then, or when the connection broke meanwhile (the next send tells
    // which); false at the limit or when not connected. Any thread.
    bool waitWritable(std::chrono::milliseconds limit);

    // CallingThread delivery: waits up to `wait` for data, then raises the events of what has
    // arrived. Does nothing with ReaderThread delivery or when not connected.
    void doEvents(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

    // Closes the connection; no disconnected event follows. From another thread it waits until the
    // reader thread has ended; from an event handler it does not wait. Not to be followed by
    // connect() or the client's destruction inside that same handler.
    void disconnect();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
