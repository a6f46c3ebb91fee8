#pragma once
// Carries bytes both ways between two TCP sockets, as a relay in front of a port does. Each way
// can be held: held bytes stay in the kernel's buffers, so a stalled reader never makes the
// tunnel hold more than one bounded buffer per way. Confined to the thread of its sockets.

#include <QObject>
#include <QTcpSocket>
#include <memory>

class ByteTunnel : public QObject {
    Q_OBJECT
public:
    // Bytes queued towards one side before the tunnel stops reading from the other.
    static constexpr qint64 kMaxQueuedBytes = 4 << 20;

    // Takes both sockets; `client` is the side that connected to the relay.
    ByteTunnel(std::unique_ptr<QTcpSocket> client, std::unique_ptr<QTcpSocket> server, QObject* parent = nullptr);
    ~ByteTunnel() override;

    void holdToServer(bool hold);
    void holdToClient(bool hold);
    // Ends both connections with a reset (no orderly close on either side).
    void reset();

signals:
    void finished();

private:
    void pump(QTcpSocket& from, QTcpSocket& to, bool held);
    void pumpBoth();
    void close();

    std::unique_ptr<QTcpSocket> FClient;
    std::unique_ptr<QTcpSocket> FServer;
    bool FHoldToServer = false;
    bool FHoldToClient = false;
    bool FFinished = false;
};

// Closes `socket` with a TCP reset instead of an orderly close.
void ResetTcpConnection(QTcpSocket& socket);
