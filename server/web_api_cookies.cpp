#include "server/web_api_cookies.h"

#include <QNetworkCookie>

namespace {

QByteArray HeaderValue(const WebApiReply& reply, const QByteArray& name) {
    for (const auto& [key, value] : reply.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

}  // namespace

QList<QPair<QString, QString>> AnswerCookies(const WebApiReply& reply) {
    QList<QPair<QString, QString>> cookies;
    // Qt hands several Set-Cookie headers over as one value, one cookie per line.
    for (const auto& [key, value] : reply.headers) {
        if (key.compare("Set-Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(value))
            cookies.append({QString::fromUtf8(cookie.name()), QString::fromUtf8(cookie.value())});
    }
    return cookies;
}

std::optional<QUrl> RedirectTarget(const WebApiReply& reply, const QUrl& answered) {
    if (reply.status < 300 || reply.status > 399)
        return std::nullopt;
    const QByteArray location = HeaderValue(reply, "Location");
    if (location.isEmpty())
        return std::nullopt;
    const QUrl target = answered.resolved(QUrl::fromEncoded(location));
    if (!target.isValid() || (target.scheme() != QLatin1String("https") && target.scheme() != QLatin1String("http")))
        return std::nullopt;
    return target;
}
