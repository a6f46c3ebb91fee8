#include "platform/linux/pipe_stream.h"
#include "platform/pipe_server.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Ids count up through the whole run, across servers, so an id is never handed out twice.
std::atomic<int> nextConnectionId{1};

// After the process ran out of descriptors the listener stays readable; pausing it keeps the
// I/O thread from spinning until descriptors are free again.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
constexpr int kAcceptsPerWake = 64;

}  // namespace

struct PipeServer::Impl {
    explicit Impl(PipeServerOptions given) : options(std::move(given)) {}

    // The I/O thread's own view of a connection.
    struct Reading {
        std::shared_ptr<PipeStream> stream;
        PipeLineSplitter splitter;
    };

    void run();
    void acceptPending();
    void admit(int fd);
    void service(int connectionId);
    void drop(int connectionId, bool deliverHeldTail);
    void closeAll();
    PipeLineSplitter::Deliver deliverTo(int connectionId);
    void log(const QString& text) const { PipeSocket::writeLog(options.log, text); }

    const PipeServerOptions options;

    mutable std::mutex tableLock;  // guards streams and error
    std::map<int, std::shared_ptr<PipeStream>> streams;
    QString error;

    int listenFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::atomic<bool> listening{false};
    // An operating-system thread of its own for the server's whole life: it blocks in poll() on
    // the listener and every connection, so words keep coming in while the owner's threads wait
    // or send.
    std::jthread ioThread;

    // Touched by the I/O thread only.
    std::map<int, Reading> readers;
    std::chrono::steady_clock::time_point acceptPausedUntil{};
};

void PipeServer::Impl::run() {
    std::vector<pollfd> polled;
    std::vector<int> polledIds;
    while (!stopping) {
        const bool accepting = std::chrono::steady_clock::now() >= acceptPausedUntil;
        polled.assign({pollfd{wakeFd, POLLIN, 0}});
        if (accepting)
            polled.push_back({listenFd, POLLIN, 0});
        polledIds.clear();
        for (const auto& [id, reading] : readers) {
            polled.push_back({reading.stream->fd(), POLLIN, 0});
            polledIds.push_back(id);
        }
        const int timeout = accepting ? -1 : int(kAcceptPause.count());
        if (::poll(polled.data(), polled.size(), timeout) < 0) {
            if (errno != EINTR)
                log(QStringLiteral("[PipeServer.Run] poll EX ") + PipeSocket::systemErrorText(errno));
            continue;
        }
        if (stopping)
            break;
        const std::size_t firstConnection = accepting ? 2 : 1;
        if (accepting && polled[1].revents != 0)
            acceptPending();
        for (std::size_t i = 0; i < polledIds.size(); ++i)
            if (polled[firstConnection + i].revents != 0)
                service(polledIds[i]);
    }
}

void PipeServer::Impl::acceptPending() {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            admit(fd);
            continue;
        }
        const int failure = errno;
        if (failure == EINTR || failure == ECONNABORTED)
            continue;
        if (failure == EAGAIN || failure == EWOULDBLOCK)
            return;
        log(QStringLiteral("[PipeServer.Accept] EX %1 on %2").arg(PipeSocket::systemErrorText(failure), options.pipeName));
        acceptPausedUntil = std::chrono::steady_clock::now() + kAcceptPause;
        return;
    }
}

void PipeServer::Impl::admit(int fd) {
    const auto peer = PipeSocket::peerCredentials(fd);
    bool admitted = false;
    if (peer)
        PipeSocket::raiseGuarded(options.log, "PipeServer.Accept", [&] { admitted = options.peers.admits(peer->uid); });
    if (!admitted) {
        log(QStringLiteral("[PipeServer.Accept] refused a client of uid %1 (pid %2) on %3")
                .arg(peer ? QString::number(peer->uid) : QStringLiteral("?"), peer ? QString::number(peer->pid) : QStringLiteral("?"),
                     options.pipeName));
        ::close(fd);
        return;
    }
    const int id = nextConnectionId++;
    auto stream = std::make_shared<PipeStream>(fd);
    {
        std::lock_guard lock(tableLock);
        streams.emplace(id, stream);
    }
    readers.emplace(id, Reading{std::move(stream), PipeLineSplitter(options.maxLineBytes)});
    PipeSocket::raiseGuarded(options.log, "PipeServer.Connected", [&] {
        if (options.events.connected)
            options.events.connected(id);
    });
}

PipeLineSplitter::Deliver PipeServer::Impl::deliverTo(int connectionId) {
    return [this, connectionId](const QString& text, bool eol) {
        PipeSocket::raiseGuarded(options.log, "PipeServer.DataIn", [&] {
            if (options.events.dataIn)
                options.events.dataIn(connectionId, text, eol);
        });
    };
}

void PipeServer::Impl::service(int connectionId) {
    const auto found = readers.find(connectionId);
    if (found == readers.end())
        return;
    switch (found->second.stream->readOnce(found->second.splitter, deliverTo(connectionId))) {
    case PipeStream::ReadResult::Data:
    case PipeStream::ReadResult::Nothing:
        return;
    case PipeStream::ReadResult::Closed:
        drop(connectionId, true);
        return;
    case PipeStream::ReadResult::LineTooLong:
        log(QStringLiteral("[PipeServer.DataIn] connection %1 sent more than %2 bytes without a line end: disconnected")
                .arg(connectionId).arg(options.maxLineBytes));
        drop(connectionId, false);
        return;
    }
}

void PipeServer::Impl::drop(int connectionId, bool deliverHeldTail) {
    auto reading = readers.extract(connectionId);
    if (reading.empty())
        return;
    if (deliverHeldTail)
        reading.mapped().splitter.finish(deliverTo(connectionId));
    {
        std::lock_guard lock(tableLock);
        streams.erase(connectionId);
    }
    reading.mapped().stream->shutdown();
    PipeSocket::raiseGuarded(options.log, "PipeServer.Disconnected", [&] {
        if (options.events.disconnected)
            options.events.disconnected(connectionId);
    });
}

void PipeServer::Impl::closeAll() {
    for (auto& [id, reading] : readers)
        reading.stream->shutdown();
    readers.clear();
    {
        std::lock_guard lock(tableLock);
        streams.clear();
    }
    for (int* fd : {&listenFd, &wakeFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

PipeServer::PipeServer(PipeServerOptions options) : d(std::make_unique<Impl>(std::move(options))) {}

PipeServer::~PipeServer() { stop(); }

bool PipeServer::listen() {
    const auto fail = [this](const QString& text) {
        std::lock_guard lock(d->tableLock);
        d->error = text;
        return false;
    };
    if (d->ioThread.joinable() || d->stopping)
        return fail(QStringLiteral("listens already, or has stopped"));
    const auto address = PipeSocket::address(d->options.pipeName);
    if (!address)
        return fail(QStringLiteral("pipe name too long: ") + d->options.pipeName);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(PipeSocket::systemErrorText(errno));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int failure = errno;
        ::close(fd);
        return fail(failure == EADDRINUSE ? QStringLiteral("pipe name in use: ") + d->options.pipeName
                                          : PipeSocket::systemErrorText(failure));
    }
    d->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d->wakeFd < 0) {
        const int failure = errno;
        ::close(fd);
        return fail(PipeSocket::systemErrorText(failure));
    }
    d->listenFd = fd;
    d->ioThread = std::jthread([impl = d.get()] { impl->run(); });
    d->listening = true;
    return true;
}

bool PipeServer::isListening() const { return d->listening; }

QString PipeServer::errorText() const {
    std::lock_guard lock(d->tableLock);
    return d->error;
}

QString PipeServer::pipeName() const { return d->options.pipeName; }

void PipeServer::stop() {
    if (!d->ioThread.joinable())
        return;
    d->listening = false;
    d->stopping = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(d->wakeFd, &one, sizeof one);
    if (std::this_thread::get_id() == d->ioThread.get_id())
        return;
    d->ioThread.join();
    d->closeAll();
}

PipeSendResult PipeServer::SendLine(int connectionId, const QString& text) {
    std::shared_ptr<PipeStream> stream;
    {
        std::lock_guard lock(d->tableLock);
        const auto found = d->streams.find(connectionId);
        if (found != d->streams.end())
            stream = found->second;
    }
    if (!stream)
        return {PipeSendStatus::Failed, QStringLiteral("no such connection")};
    return stream->sendWhole((text + d->options.lineEnd).toUtf8(), d->options.sendCompletionLimit);
}

bool PipeServer::waitForRoom(int connectionId, std::chrono::milliseconds limit) {
    std::shared_ptr<PipeStream> stream;
    {
        std::lock_guard lock(d->tableLock);
        const auto found = d->streams.find(connectionId);
        if (found != d->streams.end())
            stream = found->second;
    }
    if (!stream)
        return true;
    // The stream (and its descriptor) stays open while this holds it.
    pollfd watched{.fd = stream->fd(), .events = POLLOUT, .revents = 0};
    return poll(&watched, 1, int(std::max<long long>(0, limit.count()))) != 0;
}

int PipeServer::connectionCount() const {
    std::lock_guard lock(d->tableLock);
    return int(d->streams.size());
}

std::optional<uint32_t> PipeServer::peerUserId(int connectionId) const {
    std::shared_ptr<PipeStream> stream;
    {
        std::lock_guard lock(d->tableLock);
        const auto found = d->streams.find(connectionId);
        if (found == d->streams.end())
            return std::nullopt;
        stream = found->second;
    }
    const auto peer = PipeSocket::peerCredentials(stream->fd());
    if (!peer)
        return std::nullopt;
    return peer->uid;
}
