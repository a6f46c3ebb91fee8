#pragma once
// A one-folder HTTP server on 127.0.0.1 with a port of its own, on a thread of its own: it records
// every request (method, path, headers, body) and answers each with 200 and a fixed SOAP answer.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

struct RecordedHttpRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

class LoopbackHttpFixture {
public:
    LoopbackHttpFixture() : FThread([this] { serve(); }) {
        std::unique_lock lock(FLock);
        FChanged.wait_for(lock, std::chrono::seconds(10), [this] { return FPort != 0 || FFailed; });
    }
    ~LoopbackHttpFixture() {
        FStop = true;
        FThread.join();
    }
    quint16 port() const { return FPort; }
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, timeout, [&] { return FRequests.size() >= count; });
    }
    std::vector<RecordedHttpRequest> requests() const {
        std::lock_guard lock(FLock);
        return FRequests;
    }

private:
    void serve() {
        QTcpServer server;
        const bool listening = server.listen(QHostAddress::LocalHost, 0);
        {
            std::lock_guard lock(FLock);
            FPort = listening ? server.serverPort() : 0;
            FFailed = !listening;
        }
        FChanged.notify_all();
        while (listening && !FStop) {
            if (!server.waitForNewConnection(50))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            answer(*socket);
        }
    }
    void answer(QTcpSocket& socket) {
        QByteArray data;
        qsizetype headerEnd = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        RecordedHttpRequest request;
        while (std::chrono::steady_clock::now() < deadline && !FStop) {
            socket.waitForReadyRead(50);
            data += socket.readAll();
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                continue;
            request = parseHead(data.left(headerEnd));
            if (data.size() - headerEnd - 4 >= request.headers.value("content-length").toLongLong())
                break;
        }
        if (headerEnd < 0)
            return;
        request.body = data.mid(headerEnd + 4);
        const QByteArray body = "<?xml version=\"1.0\"?><Envelope><PostRemoteResult>ok</PostRemoteResult></Envelope>";
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket.waitForBytesWritten(5000);
        socket.disconnectFromHost();
        {
            std::lock_guard lock(FLock);
            FRequests.push_back(request);
        }
        FChanged.notify_all();
    }
    static RecordedHttpRequest parseHead(const QByteArray& head) {
        RecordedHttpRequest request;
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        return request;
    }

    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<RecordedHttpRequest> FRequests;
    quint16 FPort = 0;
    bool FFailed = false;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
