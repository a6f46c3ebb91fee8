#pragma once
// The web API's operations by verb and path, each with a handler, and the answers a test put
// in place of an operation's own (an override wins over the handler). Confined to the service
// thread.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <utility>

struct ServiceRequest {
    QString verb{};  // upper case, as on the wire
    QString path{};
    QString query{};
    QList<QPair<QByteArray, QByteArray>> headers{};
    QByteArray body{};
};

struct HttpAnswer {
    int status = 200;
    QByteArray body{};
    QByteArray contentType = "application/json";
    // Further header lines in order; a name may repeat (several "Set-Cookie").
    QList<QPair<QByteArray, QByteArray>> headers{};
    // How long the answer is held back before it is written.
    std::chrono::milliseconds delay{0};
    // Compressed with gzip when the request accepts it.
    bool gzip = false;
    // Sent in chunks, without a length.
    bool chunked = false;
    // The whole length announced, the connection ended after this many bytes of the body (-1:
    // the whole body).
    qint64 cutAt = -1;
    // The answer to a HEAD request: the header lines alone.
    bool headOnly = false;
};

// Hands the answer over; callable once, possibly after the handler returned.
using AnswerSink = std::function<void(const HttpAnswer&)>;
using RouteHandler = std::function<void(const ServiceRequest&, const AnswerSink&)>;

class HttpRouteTable {
public:
    void add(const QString& verb, const QString& path, RouteHandler handler);
    // An operation whose path ends in a parameter ("/api/computers/group/" + id): every path that
    // begins with `prefix` and has more after it.
    void addPrefix(const QString& verb, const QString& prefix, RouteHandler handler);
    // A handler that answers at once.
    void addSimple(const QString& verb, const QString& path, std::function<HttpAnswer(const ServiceRequest&)> handler);
    // Replaces the answer of the request with this verb and path; a path that names a prefix
    // operation (its prefix) replaces every answer of that operation.
    void setOverride(const QString& verb, const QString& path, const HttpAnswer& answer);
    void clearOverrides() { FOverrides.clear(); }
    // Answers `request` through `sink`; false when no operation has its verb and path.
    bool dispatch(const ServiceRequest& request, const AnswerSink& sink) const;

private:
    using Key = std::pair<QString, QString>;
    // The operation's key: the exact path, else the longest prefix the path extends.
    std::optional<Key> operationOf(const QString& verb, const QString& path) const;

    std::map<Key, RouteHandler> FHandlers;
    std::map<Key, RouteHandler> FPrefixHandlers;
    std::map<Key, HttpAnswer> FOverrides;
};
