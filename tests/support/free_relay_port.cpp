#include "tests/support/free_relay_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binds a socket of `type` to 127.0.0.1:`port` (0: any) and returns the socket, or -1.
int BoundLoopbackSocket(int type, std::uint16_t port) {
    const int socketId = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (socketId < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(socketId, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(socketId);
        return -1;
    }
    return socketId;
}

std::uint16_t BoundPort(int socketId) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    return getsockname(socketId, reinterpret_cast<sockaddr*>(&address), &length) == 0 ? ntohs(address.sin_port) : 0;
}

}  // namespace

std::uint16_t FreeRelayPort() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int udp = BoundLoopbackSocket(SOCK_DGRAM, 0);
        if (udp < 0)
            return 0;
        const std::uint16_t port = BoundPort(udp);
        const int tcp = port != 0 ? BoundLoopbackSocket(SOCK_STREAM, port) : -1;
        close(udp);
        if (tcp >= 0) {
            close(tcp);
            return port;
        }
    }
    return 0;
}
