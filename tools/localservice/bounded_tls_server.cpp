#include "tools/localservice/bounded_tls_server.h"

#include <QPointer>
#include <QSslSocket>
#include <algorithm>
#include <QTimer>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The peer of a connection not yet wrapped in a socket object, as the rest of the service
// writes it (an IPv4 address mapped into IPv6 as plain IPv4).
QString PeerAddressOf(qintptr descriptor) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return {};
    const QHostAddress address(reinterpret_cast<const sockaddr*>(&peer));
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

}  // namespace

// Counts its socket as open until the socket goes, whoever owns it by then: a child, deleted with
// it, since Qt's web socket cuts every signal binding of the connection it takes over.
class OpenConnectionToken : public QObject {
public:
    OpenConnectionToken(BoundedTlsServer* server, QObject* socket) : QObject(socket), FServer(server) {}
    ~OpenConnectionToken() override {
        if (FServer)
            --FServer->FOpen;
    }

private:
    QPointer<BoundedTlsServer> FServer;
};

namespace {

// Descriptors kept back from connections: the database, the logs, the relay's pipes, Qt's own.
constexpr int kReservedDescriptors = 64;

int OpenConnectionsAllowed(int configured) {
    if (configured > 0)
        return configured;
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    return std::max(int(std::min<rlim_t>(descriptors.rlim_cur, 1 << 20)) - kReservedDescriptors, 16);
}

}  // namespace

BoundedTlsServer::BoundedTlsServer(const QSslConfiguration& configuration, TlsListenerLimits limits, QObject* parent)
    : QSslServer(parent), FLimits(limits) {
    FLimits.maxOpenConnections = OpenConnectionsAllowed(limits.maxOpenConnections);
    setSslConfiguration(configuration);
    // Connections reach the pending list only once encrypted, and Qt's HTTP server takes them
    // from it at once; the handshakes are bounded above, not by this.
    setMaxPendingConnections(1 << 16);
    connect(this, &QTcpServer::acceptError, this, &BoundedTlsServer::pauseAfterAcceptError);
}

void BoundedTlsServer::incomingConnection(qintptr descriptor) {
    const QString address = PeerAddressOf(descriptor);
    int& fromAddress = FHandshakesPerAddress[address];
    const char* over = nullptr;
    if (FOpen >= FLimits.maxOpenConnections)
        over = "too many open connections";
    else if (handshakesInProgress() >= FLimits.maxHandshakes)
        over = "too many TLS handshakes in progress";
    else if (fromAddress >= FLimits.maxHandshakesPerAddress)
        over = "too many TLS handshakes in progress from this address";
    if (over) {
        if (fromAddress == 0)
            FHandshakesPerAddress.erase(address);
        ::close(int(descriptor));
        emit refused(address, QString::fromLatin1(over));
        return;
    }
    auto* socket = new QSslSocket(this);
    socket->setSslConfiguration(sslConfiguration());
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        delete socket;
        if (fromAddress == 0)
            FHandshakesPerAddress.erase(address);
        return;
    }
    // Handshake flights and answers leave at once: held for the client's delayed acknowledgement,
    // each request waited tens of milliseconds for nothing.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    ++fromAddress;
    ++FOpen;
    new OpenConnectionToken(this, socket);
    auto* timer = new QTimer(socket);
    FHandshakes.emplace(socket, Handshake{address, timer});
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, socket] {
        if (const auto found = FHandshakes.find(socket); found != FHandshakes.end())
            emit refused(found->second.address, QStringLiteral("no TLS handshake within the time-out"));
        endHandshake(socket);
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QSslSocket::encrypted, this, [this, socket] {
        endHandshake(socket);
        socket->disconnect(this);
        addPendingConnection(socket);
    });
    // A failed handshake is left to close by itself (Qt sends the alert that tells the client
    // why, then disconnects; the time-out ends one that lingers): ended here at once, Qt's TLS
    // backend would still write to it.
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
        if (!FHandshakes.contains(socket))
            return;
        endHandshake(socket);
        socket->disconnect(this);
        socket->deleteLater();
    });
    timer->start(FLimits.handshakeTimeout);
    emit startedEncryptionHandshake(socket);
    socket->startServerEncryption();
}

void BoundedTlsServer::endHandshake(QSslSocket* socket) {
    const auto found = FHandshakes.find(socket);
    if (found == FHandshakes.end())
        return;
    found->second.timer->stop();
    const auto counted = FHandshakesPerAddress.find(found->second.address);
    if (counted != FHandshakesPerAddress.end() && --counted->second <= 0)
        FHandshakesPerAddress.erase(counted);
    FHandshakes.erase(found);
}

// Qt stops accepting for good after an accept fails for any reason but a passing one; running
// out of descriptors passes once connections end, so accepting resumes after a pause.
void BoundedTlsServer::pauseAfterAcceptError() {
    emit refused(QString(), QStringLiteral("accept failed: ") + errorString());
    pauseAccepting();
    QTimer::singleShot(FLimits.acceptPause, this, [this] { resumeAccepting(); });
}
