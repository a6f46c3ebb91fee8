#pragma once
// The service's one TLS port. Routes by itself instead of through QHttpServer
// rules, because a matching rule would answer over a web-socket handshake: an upgrade on the
// signalling path is handed to Qt's web-socket server untouched, an upgrade anywhere else gets
// 404, and every other request goes to the route table (404 when no operation matches). Every
// request is journaled. Answers may be held back (a delay) and gzip-compressed. A connection must
// finish its TLS handshake, then send a whole request, each within a time-out (see
// bounded_tls_server.h); an answer given at once keeps the connection for the client's next
// request under the same time-out, so that a client asking often pays one handshake, not one each.
// Confined to the service thread.

#include "tools/localservice/http_route_table.h"
#include "tools/localservice/service_journal.h"
#include "tools/localservice/service_state.h"
#include "tools/localservice/tls_identity.h"

#include <QAbstractHttpServer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <map>

class QSslSocket;

class ServiceHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    // Bytes a client may send for one request; a longer one is refused and its connection closed.
    static constexpr qint64 kMaxRequestBytes = 16 << 20;

    // The signalling path, the limits and the switches come from `state`, whose log takes the
    // connections refused.
    ServiceHttpServer(const HttpRouteTable& routes, ServiceJournal& journal, LocalServiceState& state,
                      QObject* parent = nullptr);

    // Listens on the options' address and `port` (0: any free port) with TLS 1.2 or later; the
    // port, or 0.
    quint16 listenTls(quint16 port, const TlsIdentity& identity);
    // The connection a web socket from `address`:`port` was upgraded from, once: Qt's web socket
    // does not own it, so whoever takes the web socket must, or it stays in memory for good.
    QTcpSocket* takeUpgraded(const QHostAddress& address, quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void guardRequest(QSslSocket* socket);
    void writeAnswer(QTcpSocket* socket, const HttpAnswer& answer, bool keep);

    const HttpRouteTable& FRoutes;
    ServiceJournal& FJournal;
    LocalServiceState& FState;
    QObject FGuards;  // context of the size and time guards, so they can be removed alone
    std::map<QString, QPointer<QTcpSocket>> FUpgraded;  // by peer address and port
};
