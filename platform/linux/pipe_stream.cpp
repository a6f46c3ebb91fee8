#include "platform/linux/pipe_stream.h"
#include "platform/pipe_address.h"

#include <QDebug>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace PipeSocket {

std::optional<Address> address(const QString& pipeName) {
    const QByteArray name = PipeAddress::abstractName(pipeName);
    Address result;
    if (name.size() > PipeAddress::kMaxAbstractNameBytes || name.size() > qsizetype(sizeof result.address.sun_path))
        return std::nullopt;
    result.address.sun_family = AF_UNIX;
    std::memcpy(result.address.sun_path, name.constData(), size_t(name.size()));
    result.length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()));
    return result;
}

std::optional<PeerCredentials> peerCredentials(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return PeerCredentials{uint32_t(credentials.pid), uint32_t(credentials.uid)};
}

QString systemErrorText(int error) {
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

void writeLog(const PipeLog& log, const QString& text) {
    if (log)
        log(text);
    else
        qWarning().noquote() << text;
}

}  // namespace PipeSocket

namespace {

ssize_t sendSome(int fd, const char* data, std::size_t size) {
    ssize_t sent;
    do
        sent = ::send(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

PipeSendResult failed(const QString& text) { return {PipeSendStatus::Failed, text}; }

}  // namespace

PipeStream::~PipeStream() { ::close(FFd); }

void PipeStream::shutdown() { ::shutdown(FFd, SHUT_RDWR); }

PipeSendResult PipeStream::sendWhole(const QByteArray& bytes, std::chrono::milliseconds completionLimit) {
    if (bytes.isEmpty())
        return {};
    std::lock_guard lock(FSendLock);
    const ssize_t sent = sendSome(FFd, bytes.constData(), std::size_t(bytes.size()));
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return {PipeSendStatus::WouldBlock, QStringLiteral("operation would block: the peer's buffer is full")};
    if (sent < 0)
        return failed(PipeSocket::systemErrorText(errno));
    if (sent == bytes.size())
        return {};
    return completeLine(bytes, std::size_t(sent), completionLimit);
}

PipeSendResult PipeStream::completeLine(const QByteArray& bytes, std::size_t sent, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    const auto total = std::size_t(bytes.size());
    while (sent < total) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd writable{FFd, POLLOUT, 0};
        const int ready = left.count() > 0 ? ::poll(&writable, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            const int error = ready < 0 ? errno : 0;
            shutdown();
            return failed(error != 0 ? PipeSocket::systemErrorText(error)
                                     : QStringLiteral("line not completed in time; connection closed"));
        }
        const ssize_t more = sendSome(FFd, bytes.constData() + sent, total - sent);
        if (more < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (more < 0) {
            const int error = errno;
            shutdown();
            return failed(PipeSocket::systemErrorText(error));
        }
        sent += std::size_t(more);
    }
    return {};
}

PipeStream::ReadResult PipeStream::readOnce(PipeLineSplitter& splitter, const PipeLineSplitter::Deliver& deliver) {
    char buffer[64 * 1024];
    ssize_t received;
    do
        received = ::recv(FFd, buffer, sizeof buffer, MSG_DONTWAIT);
    while (received < 0 && errno == EINTR);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return ReadResult::Nothing;
    if (received <= 0)
        return ReadResult::Closed;
    return splitter.feed(std::string_view(buffer, std::size_t(received)), deliver) ? ReadResult::Data : ReadResult::LineTooLong;
}
