#include "tools/localservice/connect_proxy.h"

#include "tools/localservice/byte_tunnel.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

namespace {

constexpr const char* kHeadLines = "zrHeadLines";

// The tunnel's target when `line` is "CONNECT host:port HTTP/1.x".
std::optional<std::pair<QString, quint16>> ConnectTarget(const QByteArray& line) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() != 3 || parts[0] != "CONNECT" || !parts[2].startsWith("HTTP/1."))
        return std::nullopt;
    const int colon = parts[1].lastIndexOf(':');
    bool portOk = false;
    const uint port = colon > 0 ? parts[1].mid(colon + 1).toUInt(&portOk) : 0;
    if (!portOk || port == 0 || port > 65535)
        return std::nullopt;
    QString host = QString::fromLatin1(parts[1].left(colon));
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    return std::pair{host, quint16(port)};
}

bool IsLoopback(const QString& host) {
    return host == QStringLiteral("localhost") || QHostAddress(host).isLoopback();
}

}  // namespace

ConnectProxyCore::ConnectProxyCore() : FServer(this) {
    connect(&FServer, &QTcpServer::newConnection, this, &ConnectProxyCore::onNewConnection);
}

quint16 ConnectProxyCore::listen() { return FServer.listen(QHostAddress::LocalHost, 0) ? FServer.serverPort() : 0; }

void ConnectProxyCore::onNewConnection() {
    while (QTcpSocket* client = FServer.nextPendingConnection()) {
        connect(client, &QIODevice::readyRead, this, [this, client] { readHead(client); });
        connect(client, &QAbstractSocket::disconnected, client, &QObject::deleteLater);
        readHead(client);
    }
}

// Reads the head line by line and leaves whatever follows it in the socket for the tunnel.
void ConnectProxyCore::readHead(QTcpSocket* client) {
    QByteArrayList lines = client->property(kHeadLines).value<QByteArrayList>();
    while (client->canReadLine()) {
        const QByteArray line = client->readLine(kMaxHeadBytes);
        if (line == "\r\n" || line == "\n") {
            client->disconnect(this);
            const auto target = lines.isEmpty() ? std::nullopt : ConnectTarget(lines.front());
            if (!target)
                return refuse(client, lines.isEmpty() || lines.front().startsWith("CONNECT ")
                                          ? "400 Bad Request" : "405 Method Not Allowed");
            if (!IsLoopback(target->first))
                return refuse(client, "403 Forbidden");
            return open(client, target->first, target->second);
        }
        lines.append(line);
    }
    qint64 headBytes = client->bytesAvailable();
    for (const QByteArray& line : lines)
        headBytes += line.size();
    if (headBytes > kMaxHeadBytes) {
        client->disconnect(this);
        return refuse(client, "400 Bad Request");
    }
    client->setProperty(kHeadLines, QVariant::fromValue(lines));
}

void ConnectProxyCore::refuse(QTcpSocket* client, const QByteArray& status) {
    client->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    client->disconnectFromHost();
}

void ConnectProxyCore::open(QTcpSocket* client, const QString& host, quint16 port) {
    auto* upstream = new QTcpSocket(this);
    QPointer<QTcpSocket> guarded(client);
    connect(upstream, &QAbstractSocket::connected, this, [this, guarded, upstream] {
        upstream->disconnect(this);
        if (!guarded)
            return upstream->deleteLater();
        QTcpSocket* client = guarded;
        // The tunnel owns the client from here on.
        QObject::disconnect(client, &QAbstractSocket::disconnected, client, nullptr);
        client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        ++FTunnelsOpened;
        auto* tunnel = new ByteTunnel(std::unique_ptr<QTcpSocket>(client), std::unique_ptr<QTcpSocket>(upstream), this);
        connect(tunnel, &ByteTunnel::finished, tunnel, &QObject::deleteLater);
    });
    connect(upstream, &QAbstractSocket::errorOccurred, this, [this, guarded, upstream] {
        upstream->deleteLater();
        if (guarded)
            refuse(guarded, "502 Bad Gateway");
    });
    upstream->connectToHost(host == QStringLiteral("localhost") ? QStringLiteral("127.0.0.1") : host, port);
}

ConnectProxy::ConnectProxy() : FCore(QStringLiteral("ConnectProxy")) {
    FPort = FCore.run([](ConnectProxyCore& core) { return core.listen(); });
}
