#pragma once
// A TCP connection to the service from a loopback address of the test's choosing, that never
// says a word: what a client stuck before its TLS hello, or a flood, looks like to the service.

#include <QtGlobal>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

class SilentConnection {
public:
    enum class Connect { Wait, InBackground };

    SilentConnection(const char* from, quint16 port, Connect how = Connect::Wait)
        : FSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (how == Connect::Wait ? 0 : SOCK_NONBLOCK), 0)) {
        sockaddr_in local{.sin_family = AF_INET};
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in service{.sin_family = AF_INET, .sin_port = htons(port)};
        inet_pton(AF_INET, "127.0.0.1", &service.sin_addr);
        FConnected = ::bind(FSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     (::connect(FSocket, reinterpret_cast<sockaddr*>(&service), sizeof service) == 0 ||
                      errno == EINPROGRESS);
    }
    ~SilentConnection() { ::close(FSocket); }
    SilentConnection(const SilentConnection&) = delete;
    SilentConnection& operator=(const SilentConnection&) = delete;

    bool connected() const { return FConnected; }
    // Whether the service has ended the connection (an end of stream or a reset is waiting).
    bool endedByService() const {
        pollfd waiting{.fd = FSocket, .events = POLLIN};
        if (::poll(&waiting, 1, 0) <= 0)
            return false;
        char byte = 0;
        return ::recv(FSocket, &byte, 1, MSG_DONTWAIT) <= 0;
    }

private:
    int FSocket;
    bool FConnected = false;
};

inline std::size_t CountEnded(const std::vector<std::unique_ptr<SilentConnection>>& connections) {
    return std::size_t(std::count_if(connections.begin(), connections.end(),
                                     [](const auto& connection) { return connection->endedByService(); }));
}

