#include "tools/localservice/fault_relay.h"

#include "tools/localservice/byte_tunnel.h"

FaultRelayCore::FaultRelayCore() : FServer(this) {
    connect(&FServer, &QTcpServer::newConnection, this, &FaultRelayCore::onNewConnection);
}

quint16 FaultRelayCore::listen(quint16 targetPort) {
    FTargetPort = targetPort;
    return FServer.listen(QHostAddress::LocalHost, 0) ? FServer.serverPort() : 0;
}

void FaultRelayCore::onNewConnection() {
    while (QTcpSocket* accepted = FServer.nextPendingConnection()) {
        std::unique_ptr<QTcpSocket> client(accepted);
        if (Clock::now() < FRefuseUntil) {
            ResetTcpConnection(*client);
            continue;
        }
        auto server = std::make_unique<QTcpSocket>();
        QTcpSocket* upstream = server.get();
        QTcpSocket* downstream = client.get();
        downstream->setParent(this);
        upstream->setParent(this);
        connect(upstream, &QAbstractSocket::connected, this, [this, downstream, upstream] {
            upstream->disconnect(this);
            track(new ByteTunnel(std::unique_ptr<QTcpSocket>(downstream), std::unique_ptr<QTcpSocket>(upstream), this));
        });
        connect(upstream, &QAbstractSocket::errorOccurred, this, [downstream, upstream] {
            ResetTcpConnection(*downstream);
            downstream->deleteLater();
            upstream->deleteLater();
        });
        upstream->connectToHost(QHostAddress::LocalHost, FTargetPort);
        client.release();
        server.release();
    }
}

void FaultRelayCore::track(ByteTunnel* tunnel) {
    tunnel->holdToServer(FHoldToServer);
    tunnel->holdToClient(FHoldToClient);
    FTunnels.push_back(tunnel);
    connect(tunnel, &ByteTunnel::finished, this, [this, tunnel] {
        std::erase(FTunnels, tunnel);
        tunnel->deleteLater();
    });
}

void FaultRelayCore::holdToServer(bool hold) {
    FHoldToServer = hold;
    for (ByteTunnel* tunnel : FTunnels)
        tunnel->holdToServer(hold);
}

void FaultRelayCore::holdToClient(bool hold) {
    FHoldToClient = hold;
    for (ByteTunnel* tunnel : FTunnels)
        tunnel->holdToClient(hold);
}

void FaultRelayCore::resetAll() {
    const std::vector<ByteTunnel*> tunnels = FTunnels;
    for (ByteTunnel* tunnel : tunnels)
        tunnel->reset();
}

void FaultRelayCore::refuseFor(std::chrono::milliseconds duration) { FRefuseUntil = Clock::now() + duration; }

FaultRelay::FaultRelay(quint16 targetPort) : FCore(QStringLiteral("FaultRelay")) {
    FPort = FCore.run([=](FaultRelayCore& core) { return core.listen(targetPort); });
}
