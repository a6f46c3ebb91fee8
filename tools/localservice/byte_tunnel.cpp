#include "tools/localservice/byte_tunnel.h"

#include <sys/socket.h>

void ResetTcpConnection(QTcpSocket& socket) {
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor >= 0) {
        const linger immediate{1, 0};
        setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    }
    socket.abort();
}

ByteTunnel::ByteTunnel(std::unique_ptr<QTcpSocket> client, std::unique_ptr<QTcpSocket> server, QObject* parent)
    : QObject(parent), FClient(std::move(client)), FServer(std::move(server)) {
    for (QTcpSocket* socket : {FClient.get(), FServer.get()}) {
        socket->setParent(nullptr);
        // Qt stops reading from the kernel past this, so a held way keeps its bytes there.
        socket->setReadBufferSize(1 << 20);
        connect(socket, &QIODevice::readyRead, this, &ByteTunnel::pumpBoth);
        connect(socket, &QIODevice::bytesWritten, this, &ByteTunnel::pumpBoth);
        connect(socket, &QAbstractSocket::disconnected, this, &ByteTunnel::close);
        connect(socket, &QAbstractSocket::errorOccurred, this, &ByteTunnel::close);
    }
    pumpBoth();
}

ByteTunnel::~ByteTunnel() {
    for (QTcpSocket* socket : {FClient.get(), FServer.get()})
        socket->disconnect(this);
}

void ByteTunnel::pump(QTcpSocket& from, QTcpSocket& to, bool held) {
    if (held || to.state() != QAbstractSocket::ConnectedState)
        return;
    while (from.bytesAvailable() > 0 && to.bytesToWrite() < kMaxQueuedBytes)
        to.write(from.read(std::min<qint64>(from.bytesAvailable(), 64 * 1024)));
}

void ByteTunnel::pumpBoth() {
    pump(*FClient, *FServer, FHoldToServer);
    pump(*FServer, *FClient, FHoldToClient);
}

void ByteTunnel::holdToServer(bool hold) {
    FHoldToServer = hold;
    pumpBoth();
}

void ByteTunnel::holdToClient(bool hold) {
    FHoldToClient = hold;
    pumpBoth();
}

void ByteTunnel::reset() {
    for (QTcpSocket* socket : {FClient.get(), FServer.get()}) {
        socket->disconnect(this);
        ResetTcpConnection(*socket);
    }
    close();
}

void ByteTunnel::close() {
    if (FFinished)
        return;
    FFinished = true;
    // What one side sent before it left still reaches the other, unless that way is held.
    pumpBoth();
    for (QTcpSocket* socket : {FClient.get(), FServer.get()})
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->disconnectFromHost();
    emit finished();
}
