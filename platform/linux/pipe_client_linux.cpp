#include "platform/linux/descriptor_wait.h"
#include "platform/linux/pipe_stream.h"
#include "platform/pipe_client.h"
#include "platform/task_group.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

// A flood from the server cannot keep a doEvents() caller from returning.
constexpr int kReadsPerDoEvents = 64;

// How long a blocking send or connect on the socket may wait; 0 for no limit.
bool setSendLimit(int fd, std::chrono::microseconds limit) {
    const timeval value{.tv_sec = time_t(limit.count() / 1'000'000), .tv_usec = suseconds_t(limit.count() % 1'000'000)};
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) == 0;
}

}  // namespace

struct PipeClient::Impl {
    explicit Impl(PipeClientOptions given) : options(std::move(given)) {}

    std::shared_ptr<PipeStream> current() const {
        std::lock_guard lock(stateLock);
        return stream;
    }
    bool fail(const QString& text) {
        std::lock_guard lock(stateLock);
        error = text;
        return false;
    }
    int connectSocket(const QString& pipeName, std::chrono::milliseconds timeout);
    bool serverAdmitted(int fd, const QString& pipeName);
    void readUntilClosed(const std::shared_ptr<PipeStream>& mine);
    // One read of `mine`, its events raised; true when data came, false when nothing was there or
    // the stream is over.
    bool readOnce(const std::shared_ptr<PipeStream>& mine);
    void streamEnded(const std::shared_ptr<PipeStream>& mine, bool deliverHeldTail);
    void joinReader();
    PipeLineSplitter::Deliver deliver() {
        return [this](const QString& text, bool eol) {
            PipeSocket::raiseGuarded(options.log, "PipeClient.DataIn", [&] {
                if (options.events.dataIn)
                    options.events.dataIn(text, eol);
            });
        };
    }

    const PipeClientOptions options;
    mutable std::mutex stateLock;  // guards stream and error
    std::shared_ptr<PipeStream> stream;
    QString error;
    // Belong to the reading side: the reader thread, or the caller of doEvents().
    PipeLineSplitter splitter;
    // Ends when its stream ends or is no longer the client's (disconnect() shuts the socket down,
    // which wakes it). One that ended with its stream holds no thread to join: a client left
    // connected-then-closed when the program ends through _exit leaves nothing unjoined.
    std::unique_ptr<TaskGroup> reader;
    // The reader thread's id while it reads: a disconnect() from its own handler leaves `reader`
    // to the owner's thread, which is the only one to replace or reset it.
    std::atomic<std::thread::id> readerThread{};
};

int PipeClient::Impl::connectSocket(const QString& pipeName, std::chrono::milliseconds timeout) {
    const auto address = PipeSocket::address(pipeName);
    if (!address) {
        fail(QStringLiteral("pipe name too long: ") + pipeName);
        return -1;
    }
    // Blocking only while it connects: a server whose listen backlog is full (there but busy, as a
    // pipe with no free instance) is waited for in the kernel, which wakes the connect as the
    // server accepts and room comes, at most for the socket's send time limit.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (timeout.count() > 0 ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) {
        fail(PipeSocket::systemErrorText(errno));
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int failure = 0;
    do {
        const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (timeout.count() > 0 && left.count() <= 0)
            failure = EAGAIN;
        else if (timeout.count() > 0 && !setSendLimit(fd, left))
            failure = errno;
        else
            failure = ::connect(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length) == 0 ? 0 : errno;
    } while (failure == EINTR);
    if (failure == 0 && setSendLimit(fd, std::chrono::microseconds(0)) &&
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0)
        return fd;
    failure = failure != 0 ? failure : errno;
    ::close(fd);
    if (failure == EAGAIN)
        fail(QStringLiteral("pipe %1 busy for %2 ms").arg(pipeName).arg(timeout.count()));
    else if (failure == ECONNREFUSED)
        fail(QStringLiteral("no pipe named ") + pipeName);
    else
        fail(PipeSocket::systemErrorText(failure));
    return -1;
}

bool PipeClient::Impl::serverAdmitted(int fd, const QString& pipeName) {
    const auto peer = PipeSocket::peerCredentials(fd);
    bool admitted = false;
    if (peer)
        PipeSocket::raiseGuarded(options.log, "PipeClient.Connect", [&] { admitted = options.servers.admits(peer->uid); });
    if (admitted)
        return true;
    const QString text = QStringLiteral("refused the server of %1: uid %2 (pid %3)")
                             .arg(pipeName, peer ? QString::number(peer->uid) : QStringLiteral("?"),
                                  peer ? QString::number(peer->pid) : QStringLiteral("?"));
    PipeSocket::writeLog(options.log, QStringLiteral("[PipeClient.Connect] ") + text);
    return fail(text);
}

bool PipeClient::Impl::readOnce(const std::shared_ptr<PipeStream>& mine) {
    switch (mine->readOnce(splitter, deliver())) {
    case PipeStream::ReadResult::Data:
        return true;
    case PipeStream::ReadResult::Nothing:
        return false;
    case PipeStream::ReadResult::Closed:
        streamEnded(mine, true);
        return false;
    case PipeStream::ReadResult::LineTooLong:
        PipeSocket::writeLog(options.log, QStringLiteral("[PipeClient.DataIn] the server sent more than %1 bytes without a line end: disconnected")
                                              .arg(options.maxLineBytes));
        streamEnded(mine, false);
        return false;
    }
    return false;
}

void PipeClient::Impl::streamEnded(const std::shared_ptr<PipeStream>& mine, bool deliverHeldTail) {
    {
        std::lock_guard lock(stateLock);
        if (stream != mine)
            return;  // the owner disconnected meanwhile: no events for a connection it closed
        stream.reset();
    }
    mine->shutdown();
    if (deliverHeldTail)
        splitter.finish(deliver());
    PipeSocket::raiseGuarded(options.log, "PipeClient.Disconnected", [&] {
        if (options.events.disconnected)
            options.events.disconnected();
    });
}

void PipeClient::Impl::readUntilClosed(const std::shared_ptr<PipeStream>& mine) {
    pollfd polled{mine->fd(), POLLIN, 0};
    while (current() == mine) {
        if (::poll(&polled, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            PipeSocket::writeLog(options.log, QStringLiteral("[PipeClient.Reader] poll EX ") + PipeSocket::systemErrorText(errno));
            return;
        }
        readOnce(mine);
    }
}

void PipeClient::Impl::joinReader() {
    // From the reader's own handler nothing is waited for: the shut-down stream ends it once the
    // handler returns, and the owner's next connect(), disconnect() or destruction collects it.
    if (readerThread.load() == std::this_thread::get_id())
        return;
    reader.reset();
}

PipeClient::PipeClient(PipeClientOptions options) : d(std::make_unique<Impl>(std::move(options))) {}

PipeClient::~PipeClient() { disconnect(); }

bool PipeClient::connect(const QString& pipeName, std::chrono::milliseconds timeout) {
    if (isConnected())
        return d->fail(QStringLiteral("already connected"));
    d->joinReader();
    const int fd = d->connectSocket(pipeName, timeout);
    if (fd < 0)
        return false;
    if (!d->serverAdmitted(fd, pipeName)) {
        ::close(fd);
        return false;
    }
    auto stream = std::make_shared<PipeStream>(fd);
    d->splitter = PipeLineSplitter(d->options.maxLineBytes);
    {
        std::lock_guard lock(d->stateLock);
        d->stream = stream;
        d->error.clear();
    }
    if (d->options.delivery == PipeDelivery::ReaderThread) {
        d->reader = std::make_unique<TaskGroup>();
        d->reader->Launch([impl = d.get(), stream](std::stop_token) {
            impl->readerThread.store(std::this_thread::get_id());
            impl->readUntilClosed(stream);
            impl->readerThread.store(std::thread::id());
        });
    }
    PipeSocket::raiseGuarded(d->options.log, "PipeClient.Connected", [&] {
        if (d->options.events.connected)
            d->options.events.connected();
    });
    return true;
}

bool PipeClient::connectOnceServed(const QString& pipeName, std::chrono::milliseconds wait,
                                   const std::function<bool()>& stopped) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!connect(pipeName, std::chrono::seconds(1))) {
        if (std::chrono::steady_clock::now() >= deadline || (stopped && stopped()))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

bool PipeClient::isConnected() const { return d->current() != nullptr; }

QString PipeClient::errorText() const {
    std::lock_guard lock(d->stateLock);
    return d->error;
}

std::optional<PipeServerIdentity> PipeClient::serverIdentity() const {
    const auto stream = d->current();
    const auto peer = stream ? PipeSocket::peerCredentials(stream->fd()) : std::nullopt;
    if (!peer)
        return std::nullopt;
    return PipeServerIdentity{.processId = peer->pid, .userId = peer->uid};
}

PipeSendResult PipeClient::sendLine(const QString& text) {
    const auto stream = d->current();
    if (!stream)
        return {PipeSendStatus::Failed, QStringLiteral("not connected")};
    return stream->sendWhole((text + d->options.lineEnd).toUtf8(), d->options.sendCompletionLimit);
}

bool PipeClient::waitWritable(std::chrono::milliseconds limit) {
    const auto stream = d->current();
    return stream && WaitForDescriptor(stream->fd(), POLLOUT, limit);
}

void PipeClient::doEvents(std::chrono::milliseconds wait) {
    if (d->options.delivery != PipeDelivery::CallingThread)
        return;
    const auto mine = d->current();
    if (!mine)
        return;
    pollfd polled{mine->fd(), POLLIN, 0};
    if (::poll(&polled, 1, int(wait.count())) <= 0)
        return;
    for (int i = 0; i < kReadsPerDoEvents && d->current() == mine; ++i)
        if (!d->readOnce(mine))
            return;
}

void PipeClient::disconnect() {
    std::shared_ptr<PipeStream> closing;
    {
        std::lock_guard lock(d->stateLock);
        closing = std::move(d->stream);
    }
    if (closing)
        closing->shutdown();
    d->joinReader();
}
