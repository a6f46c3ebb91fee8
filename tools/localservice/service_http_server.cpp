#include "tools/localservice/service_http_server.h"

#include "tools/localservice/bounded_tls_server.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <memory>
#include <zlib.h>

namespace {

constexpr const char* kReceivedBytes = "zrReceivedBytes";
constexpr const char* kRequestTimer = "zrRequestTimer";
constexpr const char* kAnswerPending = "zrAnswerPending";
constexpr const char* kKeptIdle = "zrKeptIdle";

// The peer address as the log writes it.
QString AddressOf(const QAbstractSocket& socket) {
    bool isV4 = false;
    const quint32 v4 = socket.peerAddress().toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : socket.peerAddress().toString();
}

QString VerbName(QHttpServerRequest::Method method) {
    return QString::fromLatin1(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

ServiceRequest Describe(const QHttpServerRequest& request) {
    return {.verb = VerbName(request.method()),
            .path = request.url().path(),
            .query = request.url().query(),
            .headers = request.headers(),
            .body = request.body()};
}

QByteArray ReasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

bool AcceptsGzip(const QHttpServerRequest& request) {
    for (const QByteArray& coding : request.value("accept-encoding").split(','))
        if (coding.trimmed().split(';').first().trimmed().compare("gzip", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The chunked transfer coding of `data`, in chunks of 16 KiB and the closing empty one.
QByteArray Chunked(const QByteArray& data) {
    constexpr qsizetype kChunk = 16 * 1024;
    QByteArray coded;
    for (qsizetype at = 0; at < data.size(); at += kChunk) {
        const QByteArray piece = data.mid(at, kChunk);
        coded += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return coded + "0\r\n\r\n";
}

// The gzip member form of `data` (windowBits 16 + 15 asks zlib for the gzip wrapper).
QByteArray Gzip(const QByteArray& data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

// HTTP/1.1 keeps a connection unless the client says otherwise.
bool WantsKeptConnection(const QHttpServerRequest& request) {
    for (const QByteArray& option : request.value("connection").split(','))
        if (option.trimmed().compare("close", Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

}  // namespace

ServiceHttpServer::ServiceHttpServer(const HttpRouteTable& routes, ServiceJournal& journal, LocalServiceState& state,
                                     QObject* parent)
    : QAbstractHttpServer(parent), FRoutes(routes), FJournal(journal), FState(state), FGuards(this) {}

quint16 ServiceHttpServer::listenTls(quint16 port, const TlsIdentity& identity) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate);
    configuration.setPrivateKey(identity.key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto* server = new BoundedTlsServer(configuration, FState.options.limits.tls, this);
    connect(server, &QSslServer::startedEncryptionHandshake, this, &ServiceHttpServer::guardRequest);
    connect(server, &BoundedTlsServer::refused, this,
            [this](const QString& address, const QString& why) { FState.log.note(address, why); });
    if (!server->listen(FState.options.listenAddress, port)) {
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

// Qt's request parser keeps a whole request in memory however long it is; counting what arrives
// before the parser reads it bounds that. A connection that holds a place without asking
// anything is ended by the request timer, which the handshake's time counts against too.
void ServiceHttpServer::guardRequest(QSslSocket* socket) {
    auto* timer = new QTimer(socket);
    timer->setObjectName(QString::fromLatin1(kRequestTimer));
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, &FGuards, [this, socket] {
        // A kept connection that asks nothing more is simply ended; one that stopped halfway is noted.
        if (!socket->property(kKeptIdle).toBool())
            FState.log.note(AddressOf(*socket), QStringLiteral("no whole request within the time-out"));
        QObject::disconnect(socket, &QIODevice::readyRead, &FGuards, nullptr);
        socket->abort();
    });
    timer->start(FState.options.limits.requestTimeout);

    connect(socket, &QIODevice::readyRead, &FGuards, [this, socket] {
        socket->setProperty(kKeptIdle, false);
        const qint64 received = socket->property(kReceivedBytes).toLongLong() + socket->bytesAvailable();
        socket->setProperty(kReceivedBytes, received);
        if (received <= kMaxRequestBytes)
            return;
        FJournal.add({.kind = JournalKind::Dropped, .note = QStringLiteral("request over %1 bytes").arg(kMaxRequestBytes)});
        FState.log.note(AddressOf(*socket), QStringLiteral("request over %1 bytes").arg(kMaxRequestBytes));
        QObject::disconnect(socket, &QIODevice::readyRead, &FGuards, nullptr);
        // Ended once Qt's own reader has taken this chunk, so that its clean-up on disconnection
        // (the socket and its request) runs as for any other lost client.
        QMetaObject::invokeMethod(socket, &QAbstractSocket::abort, Qt::QueuedConnection);
    });
}

bool ServiceHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // A whole request came: from here its answer, or the web socket's own time-outs, end it.
    if (auto* timer = socket->findChild<QTimer*>(QString::fromLatin1(kRequestTimer), Qt::FindDirectChildrenOnly))
        timer->stop();
    ServiceRequest described = Describe(request);
    // The test hooks' own calls are not traffic of the program: a wait must not find itself.
    if (FJournal.recording() && !described.path.startsWith(QStringLiteral("/_test/")))
        FJournal.add({.kind = JournalKind::Request, .text = QString::fromUtf8(described.body), .verb = described.verb,
                  .path = described.path, .query = described.query, .headers = described.headers});
    if (!request.value("upgrade").isEmpty()) {
        if (described.path != FState.options.signallingPath)
            return false;
        // Qt's web-socket server reads the handshake itself and owns the socket from here on.
        QObject::disconnect(socket, &QIODevice::readyRead, &FGuards, nullptr);
        std::erase_if(FUpgraded, [](const auto& entry) { return entry.second.isNull(); });
        FUpgraded[AddressOf(*socket) + u'|' + QString::number(socket->peerPort())] = socket;
        return true;
    }
    // A request that came behind one still waiting for its answer is left unanswered: that answer
    // closes the connection, and a client that sent ahead asks again on a new one.
    if (socket->property(kAnswerPending).toBool())
        return true;
    socket->setProperty(kReceivedBytes, 0);
    const bool gzipAccepted = AcceptsGzip(request);
    const bool keepWanted = WantsKeptConnection(request);
    auto dispatching = std::make_shared<bool>(true);
    QPointer<QTcpSocket> target(socket);
    const bool routed = FRoutes.dispatch(described, [this, target, gzipAccepted, keepWanted, dispatching](const HttpAnswer& given) {
        HttpAnswer answer = given;
        answer.gzip = gzipAccepted && (answer.gzip || FState.switches.gzip);
        // Only an answer given at once keeps its connection: Qt reads the connection's next
        // request as soon as this one returns, and a later answer could overtake its answer.
        const bool keep = keepWanted && *dispatching && answer.delay.count() <= 0;
        if (keep)
            return target ? writeAnswer(target, answer, true) : void();
        if (target)
            target->setProperty(kAnswerPending, true);
        // Only the guarded pointer crosses the delay: a client that gave up meanwhile has had its
        // socket freed by Qt, and the answer then goes nowhere.
        QTimer::singleShot(std::max(answer.delay, std::chrono::milliseconds(0)), this, [this, target, answer] {
            if (target)
                writeAnswer(target, answer, false);
        });
    });
    *dispatching = false;
    if (!routed)
        writeAnswer(socket, {.status = 404, .body = "{}"}, keepWanted);
    return true;
}

QTcpSocket* ServiceHttpServer::takeUpgraded(const QHostAddress& address, quint16 port) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    const QString key = (isV4 ? QHostAddress(v4).toString() : address.toString()) + u'|' + QString::number(port);
    const auto found = FUpgraded.find(key);
    if (found == FUpgraded.end())
        return nullptr;
    QTcpSocket* socket = found->second;
    FUpgraded.erase(found);
    return socket;
}

void ServiceHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    writeAnswer(socket, {.status = 404, .body = "{}"}, false);
}

// A kept connection waits for its next request under the same time-out as a new one; any other
// answer closes its connection, so that an answer that came late can never meet a later request.
void ServiceHttpServer::writeAnswer(QTcpSocket* socket, const HttpAnswer& answer, bool keep) {
    const QByteArray body = answer.gzip ? Gzip(answer.body) : answer.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + ReasonPhrase(answer.status) + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    if (answer.gzip)
        head += "Content-Encoding: gzip\r\n";
    head += answer.chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                           : "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    // An answer cut short ends its connection before the length it announced.
    const bool cut = !answer.headOnly && answer.cutAt >= 0 && answer.cutAt < body.size();
    keep = keep && !cut;
    head += keep ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (answer.headOnly)
        socket->write(head);
    else if (cut)
        socket->write(head + body.left(answer.cutAt));
    else if (answer.chunked)
        socket->write(head + Chunked(body));
    else
        socket->write(head + body);
    // Out now rather than on a later pass of the loop: the answer leaves in the pass that made
    // it, even when that pass also ends the loop (the stop hook's quit).
    socket->flush();
    if (!keep) {
        socket->disconnectFromHost();
        return;
    }
    socket->setProperty(kKeptIdle, true);
    if (auto* timer = socket->findChild<QTimer*>(QString::fromLatin1(kRequestTimer), Qt::FindDirectChildrenOnly))
        timer->start(FState.options.limits.requestTimeout);
}
