#pragma once
// The web API's operations by verb and path, each with a handler, and the answers a test put
// in place of an operation's own (an override wins over the handler). Confined to the service
// thread.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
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
};

// Hands the answer over; callable once, possibly after the handler returned.
using AnswerSink = std::function<void(const HttpAnswer&)>;
using RouteHandler = std::function<void(const ServiceRequest&, const AnswerSink&)>;

class HttpRouteTable {
public:
    void add(const QString& verb, const QString& path, RouteHandler handler);
    // A handler that answers at once.
    void addSimple(const QString& verb, const QString& path, std::function<HttpAnswer(const ServiceRequest&)> handler);
    void setOverride(const QString& verb, const QString& path, const HttpAnswer& answer);
    void clearOverrides() { FOverrides.clear(); }
    // Answers `request` through `sink`; false when no operation has its verb and path.
    bool dispatch(const ServiceRequest& request, const AnswerSink& sink) const;

private:
    using Key = std::pair<QString, QString>;
    std::map<Key, RouteHandler> FHandlers;
    std::map<Key, HttpAnswer> FOverrides;
};
