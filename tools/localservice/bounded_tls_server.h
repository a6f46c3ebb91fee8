#pragma once
// The TLS listener in front of the web API and the signalling web socket. It takes each new
// connection through its handshake itself instead of leaving that to QSslServer, whose
// handshakes in progress have no end and count against the listener's pending connections: a few
// dozen clients that never send a TLS hello slowed every new client, and a burst of thousands
// left the listener refusing for good once descriptors ran out. Here a handshake has a time-out,
// the handshakes in progress are capped overall and per address, all open connections are
// capped below the descriptor limit (a connection over a cap is closed at once: Qt's listener
// spins on an accept that fails for lack of descriptors), and an accept that fails otherwise
// pauses the listener briefly, never for good. Still a QSslServer to Qt's HTTP server, which takes a connection once it is
// encrypted. Confined to its thread.

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslServer>
#include <QString>
#include <chrono>
#include <unordered_map>

class QTimer;

struct TlsListenerLimits {
    std::chrono::milliseconds handshakeTimeout = std::chrono::seconds(10);
    int maxHandshakes = 512;
    int maxHandshakesPerAddress = 32;
    // How long the listener rests after an accept failed for lack of descriptors or memory.
    std::chrono::milliseconds acceptPause = std::chrono::milliseconds(200);
    // Connections open at once, from their accept to their end; 0: the process's descriptor
    // limit less a reserve for its files, its children and the accept that refuses one more.
    int maxOpenConnections = 0;
};

class BoundedTlsServer : public QSslServer {
    Q_OBJECT
public:
    BoundedTlsServer(const QSslConfiguration& configuration, TlsListenerLimits limits, QObject* parent = nullptr);

    int handshakesInProgress() const { return int(FHandshakes.size()); }
    int openConnections() const { return FOpen; }

signals:
    // A connection this listener ended before it was encrypted, or an accept that failed; the
    // address is empty when none is known.
    void refused(const QString& address, const QString& why);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class OpenConnectionToken;

    void endHandshake(QSslSocket* socket);
    void pauseAfterAcceptError();

    TlsListenerLimits FLimits;
    int FOpen = 0;  // sockets accepted and not yet destroyed
    struct Handshake {
        QString address;
        QTimer* timer = nullptr;  // a child of the socket
    };
    std::unordered_map<QSslSocket*, Handshake> FHandshakes;
    std::unordered_map<QString, int> FHandshakesPerAddress;
};
