#pragma once
// One request of the web API client and its answer, sent on the program's web API line
// (server/web_api_line.h) while the calling thread waits, so that a kept connection serves it; an
// object that owns an exchange is used on one thread (a worker's, never the main thread's).
// Every request carries "From: Zandrex Remote " + the own identifier, "Content-Type:
// application/json" and the shared TLS and proxy settings; redirects are never followed; an
// answer with status 400 or more is a failure that keeps its status. An answer larger than
// kMaxAnswerBytes is cut off and fails, so that a server cannot fill the memory.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

struct WebApiReply {
    int status = 0;  // 0: no HTTP answer
    QByteArray body;
    QString error;  // empty on success
    QList<QPair<QByteArray, QByteArray>> headers;

    bool succeeded() const { return error.isEmpty(); }
    static WebApiReply failed(QString why) {
        WebApiReply reply;
        reply.error = std::move(why);
        return reply;
    }
};

class WebApiExchange {
public:
    static constexpr std::chrono::milliseconds kDefaultTransferTimeout = std::chrono::seconds(20);
    // The most any answer may hold once unpacked: what an outside JSON text may be.
    static constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

    WebApiExchange();
    ~WebApiExchange();

    // Time without traffic after which a request fails.
    void setTransferTimeout(std::chrono::milliseconds timeout) { FTimeout = timeout; }
    // "Authorization: Bearer " + `token` on this and every later request (also for an empty token).
    void setBearer(const QString& token) { FAuthorization = "Bearer " + token.toUtf8(); }
    // "Cookie: " + `name` + "=" + `value` on this and every later request (also when both are empty).
    void setCookie(const QString& name, const QString& value) { FCookie = name.toUtf8() + '=' + value.toUtf8(); }

    WebApiReply send(const QByteArray& verb, const QUrl& url, const QByteArray& body);

private:
    std::optional<QByteArray> FAuthorization;
    std::optional<QByteArray> FCookie;
    std::chrono::milliseconds FTimeout = kDefaultTransferTimeout;
};
