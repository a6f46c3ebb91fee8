#pragma once
// A pipe server that reads nothing until told to: it takes one client's connection and leaves
// its bytes where they are, so that the client's sends fill the connection up, as a hung peer's
// would. Its descriptors are closed when it goes, even when the test fails.

#include "platform/linux/pipe_stream.h"

#include <QString>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

class SilentPipeServer {
public:
    // Listens under `pipeName` in the data root set now.
    explicit SilentPipeServer(const QString& pipeName) {
        const auto address = PipeSocket::address(pipeName);
        FListener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (!address || FListener < 0 ||
            ::bind(FListener, reinterpret_cast<const sockaddr*>(&address->address), address->length) != 0 ||
            ::listen(FListener, 1) != 0)
            closeAll();
    }
    ~SilentPipeServer() { closeAll(); }
    SilentPipeServer(const SilentPipeServer&) = delete;
    SilentPipeServer& operator=(const SilentPipeServer&) = delete;

    bool listening() const { return FListener >= 0; }
    // Takes the connection a client made; false when there is none.
    bool accept() {
        FConnection = FListener >= 0 ? ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
        return FConnection >= 0;
    }
    // Reads whatever has arrived so far, making room on the connection.
    void readAll() {
        ::fcntl(FConnection, F_SETFL, O_NONBLOCK);
        char buffer[65536];
        while (::read(FConnection, buffer, sizeof buffer) > 0) {
        }
    }

private:
    void closeAll() {
        for (int* fd : {&FConnection, &FListener}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    int FListener = -1;
    int FConnection = -1;
};
