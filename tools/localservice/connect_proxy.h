#pragma once
// An HTTP CONNECT proxy on a loopback port, so that clients can be tested behind a proxy. It
// opens tunnels to loopback addresses only; anything else is refused, since tests never reach
// outside the machine. The request head is bounded; a malformed one gets 400.

#include "tools/localservice/own_thread.h"

#include <QObject>
#include <QTcpServer>

class QTcpSocket;

class ConnectProxyCore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxHeadBytes = 8192;

    ConnectProxyCore();
    quint16 listen();
    int tunnelsOpened() const { return FTunnelsOpened; }

private:
    void onNewConnection();
    void readHead(QTcpSocket* client);
    void refuse(QTcpSocket* client, const QByteArray& status);
    void open(QTcpSocket* client, const QString& host, quint16 port);

    QTcpServer FServer;
    int FTunnelsOpened = 0;
};

class ConnectProxy {
public:
    ConnectProxy();
    quint16 port() const { return FPort; }
    int tunnelsOpened() { return FCore.run([](ConnectProxyCore& core) { return core.tunnelsOpened(); }); }

private:
    OwnThread<ConnectProxyCore> FCore;
    quint16 FPort = 0;
};
