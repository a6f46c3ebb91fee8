#pragma once
// Private to the pipe layer: one connected Unix-domain stream socket, shared by the thread that
// reads it and the threads that send on it. The descriptor is closed only when the last holder
// lets go, so a sender never writes to a number that was closed and handed out again.

#include "platform/pipe_line_splitter.h"
#include "platform/pipe_types.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>

namespace PipeSocket {

struct Address {
    sockaddr_un address{};
    socklen_t length = 0;
};
// The socket address of a pipe name; nothing when the name is too long for one.
std::optional<Address> address(const QString& pipeName);

struct PeerCredentials {
    uint32_t pid = 0;
    uint32_t uid = 0;
};
// Who holds the other end (for a client, the process that made the listening socket).
std::optional<PeerCredentials> peerCredentials(int fd);

QString systemErrorText(int error);

// Writes a log text through the owner's sink, or to stderr without one.
void writeLog(const PipeLog& log, const QString& text);

// Runs an owner's event handler; whatever it throws is logged as "[where] EX ..." and goes no
// further, so the layer's thread never dies of a handler.
template <class Handler>
void raiseGuarded(const PipeLog& log, const char* where, Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        writeLog(log, QStringLiteral("[%1] EX %2").arg(QLatin1String(where), QString::fromLocal8Bit(error.what())));
    } catch (...) {
        writeLog(log, QStringLiteral("[%1] EX unknown exception").arg(QLatin1String(where)));
    }
}

}  // namespace PipeSocket

class PipeStream {
public:
    explicit PipeStream(int fd) : FFd(fd) {}
    ~PipeStream();
    PipeStream(const PipeStream&) = delete;
    PipeStream& operator=(const PipeStream&) = delete;

    int fd() const { return FFd; }

    // Sends all of `bytes` or nothing: WouldBlock when the peer's buffer is full and no byte went
    // out; a line that went out in part is completed, waiting at most `completionLimit` for the
    // peer to make room, and when it cannot be, the connection is shut down instead of leaving a
    // cut line followed by more data. Lines from several threads never interleave. Any thread.
    PipeSendResult sendWhole(const QByteArray& bytes, std::chrono::milliseconds completionLimit);

    enum class ReadResult { Data, Nothing, Closed, LineTooLong };
    // Reads what is there (one read) and feeds it to the splitter. Only on the reading thread.
    ReadResult readOnce(PipeLineSplitter& splitter, const PipeLineSplitter::Deliver& deliver);

    // Ends both directions; the reading side then sees the end of the stream. Any thread.
    void shutdown();

private:
    PipeSendResult completeLine(const QByteArray& bytes, std::size_t sent, std::chrono::milliseconds limit);

    const int FFd;
    std::mutex FSendLock;  // one line at a time on this socket
};
