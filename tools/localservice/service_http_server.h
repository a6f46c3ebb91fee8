#pragma once
// The service's one TLS port on 127.0.0.1. Routes by itself instead of through QHttpServer
// rules, because a matching rule would answer over a web-socket handshake: an upgrade on the
// signalling path is handed to Qt's web-socket server untouched, an upgrade anywhere else gets
// 404, and every other request goes to the route table (404 when no operation matches). Every
// request is journaled. Answers may be held back (a delay) and gzip-compressed. Confined to the
// service thread.

#include "tools/localservice/http_route_table.h"
#include "tools/localservice/service_journal.h"
#include "tools/localservice/tls_identity.h"
#include "tools/localservice/web_api_switches.h"

#include <QAbstractHttpServer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

class QSslSocket;

class ServiceHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    // Bytes a client may send for one request; a longer one is refused and its connection closed.
    static constexpr qint64 kMaxRequestBytes = 16 << 20;

    ServiceHttpServer(QString signallingPath, const HttpRouteTable& routes, ServiceJournal& journal,
                      const WebApiSwitches& switches, QObject* parent = nullptr);

    // Listens on 127.0.0.1:`port` (0: any free port) with TLS 1.2 or later; the port, or 0.
    quint16 listenTls(quint16 port, const TlsIdentity& identity);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void guardRequestSize(QSslSocket* socket);
    static void writeAnswer(QTcpSocket* socket, const HttpAnswer& answer);

    QString FSignallingPath;
    const HttpRouteTable& FRoutes;
    ServiceJournal& FJournal;
    const WebApiSwitches& FSwitches;
    QObject FGuards;  // context of the size guards, so they can be removed alone
};
