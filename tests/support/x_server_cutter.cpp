#include "tests/support/x_server_cutter.h"

#include "tests/support/xvfb_display.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

uint16_t Little16(const QByteArray& bytes, int at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

uint32_t Little32(const QByteArray& bytes, int at) { return Little16(bytes, at) | uint32_t(Little16(bytes, at + 2)) << 16; }

int Padded(int length) { return (length + 3) & ~3; }

// Length of the first whole message in what the client sent so far, 0 when it is not complete.
// The first message of a connection is the setup request, every later one a request.
int NextMessageLength(const QByteArray& pending, bool setupDone) {
    if (!setupDone) {
        if (pending.size() < 12)
            return 0;
        const int length = 12 + Padded(Little16(pending, 6)) + Padded(Little16(pending, 8));
        return pending.size() >= length ? length : 0;
    }
    if (pending.size() < 4)
        return 0;
    qint64 length = qint64(Little16(pending, 2)) * 4;
    if (length == 0) {  // BIG-REQUESTS: the real length follows
        if (pending.size() < 8)
            return 0;
        length = qint64(Little32(pending, 4)) * 4;
    }
    return pending.size() >= length ? static_cast<int>(length) : 0;
}

int ConnectToServer(int displayNumber) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", displayNumber);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

}  // namespace

XServerCutter::XServerCutter(XvfbDisplay& server, Trigger trigger) : FServer(server), FTrigger(std::move(trigger)) {
    // X over TCP listens on 6000 + display number; take the first free number from 100 up.
    for (int number = 100; number < 400 && FListener < 0; ++number) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(6000 + number));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0) {
            FListener = fd;
            FDisplayName = QStringLiteral("127.0.0.1:%1").arg(number);
        } else {
            ::close(fd);
        }
    }
    int wake[2];
    if (FListener < 0 || ::pipe(wake) != 0)
        return;
    FWakeRead = wake[0];
    FWakeWrite = wake[1];
    FThread = std::thread([this] { run(); });
}

XServerCutter::~XServerCutter() {
    if (FThread.joinable()) {
        const char stop = 0;
        (void)::write(FWakeWrite, &stop, 1);
        FThread.join();
    }
    for (int fd : {FListener, FWakeRead, FWakeWrite})
        if (fd >= 0)
            ::close(fd);
}

XServerCutter::Trigger XServerCutter::onOpcode(uint8_t opcode) {
    return [opcode](const QByteArray& request) { return static_cast<uint8_t>(request[0]) == opcode; };
}

XServerCutter::Trigger XServerCutter::onExtensionQuery(const QByteArray& extensionName) {
    return [extensionName](const QByteArray& request) {
        constexpr uint8_t QueryExtension = 98;
        return static_cast<uint8_t>(request[0]) == QueryExtension && request.size() >= 8 &&
               request.mid(8, Little16(request, 4)) == extensionName;
    };
}

void XServerCutter::run() {
    for (;;) {
        pollfd waiting[2] = {{FListener, POLLIN, 0}, {FWakeRead, POLLIN, 0}};
        if (::poll(waiting, 2, -1) < 0 || waiting[1].revents)
            return;
        const int client = ::accept(FListener, nullptr, nullptr);
        if (client < 0)
            continue;
        relay(client);
        ::close(client);
        if (FKilled)
            return;
    }
}

// One client at a time, until either side closes or the trigger fires.
void XServerCutter::relay(int client) {
    const int server = ConnectToServer(FServer.number());
    if (server < 0)
        return;
    QByteArray pending;
    bool setupDone = false;
    char buffer[65536];
    for (;;) {
        pollfd waiting[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {FWakeRead, POLLIN, 0}};
        if (::poll(waiting, 3, -1) < 0 || waiting[2].revents)
            break;
        if (waiting[1].revents) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            if (n <= 0 || !SendAll(client, buffer, n))
                break;
        }
        if (!waiting[0].revents)
            continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<int>(n));
        bool cut = false;
        while (const int length = NextMessageLength(pending, setupDone)) {
            const QByteArray message = pending.left(length);
            pending.remove(0, length);
            if (setupDone && FTrigger(message)) {
                cut = true;
                break;
            }
            setupDone = true;
            if (!SendAll(server, message.constData(), message.size()))
                break;
        }
        if (cut) {
            FServer.kill();
            FKilled = true;
            break;
        }
    }
    ::close(server);
}
