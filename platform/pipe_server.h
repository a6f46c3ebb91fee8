#pragma once
// Plays the role of the named-pipe server component: serves one pipe name to any number of
// clients, each admitted by the peer policy, on one I/O thread of its own. Events come on that
// thread; a handler that has work for the window queues it to the main thread. Sending does not
// go through that thread, so the server keeps receiving while its owner's threads wait or send.

#include "platform/pipe_peer_policy.h"
#include "platform/pipe_types.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct PipeServerEvents {
    // A client was admitted. Its id is never used again by any server of this process.
    std::function<void(int connectionId)> connected{};
    // A piece of a client's text: a whole line (line end stripped) with eol = true, or the part of
    // a line received so far with eol = false; joining the pieces up to an eol is the caller's job.
    std::function<void(int connectionId, const QString& text, bool eol)> dataIn{};
    // The client went, or was dropped (line too long). After it, SendLine to that id fails.
    std::function<void(int connectionId)> disconnected{};
};

struct PipeServerOptions {
    QString pipeName{};  // without the data root's tag, as "clientremotepipeipworks" + pid
    PipeServerEvents events{};
    PipePeerPolicy peers{};
    PipeLog log{};
    std::size_t maxLineBytes = kPipeMaxLineBytes;
    std::chrono::milliseconds sendCompletionLimit = kPipeSendCompletionLimit;
    // What SendLine adds to each text. Empty: the caller writes its own line ends (a stand-in that
    // sends one line in two pieces, as a slow peer's writes arrive).
    QString lineEnd = QStringLiteral("\r\n");
};

class PipeServer {
public:
    explicit PipeServer(PipeServerOptions options);
    ~PipeServer();  // stop()
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    // Binds the name and starts the I/O thread. False when the name is taken (by a live process:
    // a dead one's name is free at once) or cannot be used; errorText() says why. Once only.
    bool listen();
    bool isListening() const;
    QString errorText() const;
    QString pipeName() const;

    // Closes the listener and every connection and waits for the I/O thread; no event comes after
    // it returns. Not from an event handler (there it only asks the thread to end).
    void stop();

    // Sends text + the line end to one client, never blocking on a full pipe and never leaving a cut line:
    // WouldBlock (its text says "would block") when the client's buffer is full and nothing went
    // out, so the caller may retry the same line later; a line that went out in part is completed,
    // waiting up to sendCompletionLimit for the client to make room, or else the connection is
    // closed (Failed), so a reader only ever sees whole lines. Failed too for an unknown id or a
    // client that went. Any thread; lines to one connection never interleave.
    PipeSendResult SendLine(int connectionId, const QString& text);
    // Waits up to `limit` for the client's buffer to have room again after a WouldBlock. True
    // when it has, and also for an unknown id or a client that went (the next send says so);
    // false when the time ran out. Any thread.
    bool waitForRoom(int connectionId, std::chrono::milliseconds limit);

    // Connections currently admitted. Any thread.
    int connectionCount() const;
    // The user id of the process at the other end of that connection (as the kernel saw it when
    // it connected); none for an unknown id or a client that went. Any thread.
    std::optional<uint32_t> peerUserId(int connectionId) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
