#pragma once
// What the pipe server and the pipe client share: how they log, how a send ends, how long a line
// may grow.

#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>

// Receives the layer's log texts ("[PipeServer.Accept] refused ..."); the owner passes the program
// log. Called on the layer's threads, so it must be callable from any thread. Unset: stderr.
using PipeLog = std::function<void(const QString& text)>;

// A peer that sends more than this without a line end is disconnected: nothing it sends can make
// the receiver collect an unbounded line.
inline constexpr std::size_t kPipeMaxLineBytes = std::size_t(64) << 20;

// How long a line that went out in part may wait for the peer to take the rest before the
// connection is closed rather than cut the line.
inline constexpr std::chrono::milliseconds kPipeSendCompletionLimit{5000};

enum class PipeSendStatus {
    Sent,        // the whole line is in the peer's buffer
    WouldBlock,  // the peer's buffer is full and nothing of the line went out: retry later
    Failed       // no such connection, peer gone, or the line could not be completed (connection closed)
};

struct PipeSendResult {
    PipeSendStatus status = PipeSendStatus::Sent;
    // Empty when sent. For WouldBlock it contains "would block", the text the senders' back-off
    // looks for; the other texts hold no digits, so that back-off's other mark ("413") can never
    // be read into them and a line that went out in part is never sent again.
    QString errorText;

    bool ok() const { return status == PipeSendStatus::Sent; }
};
