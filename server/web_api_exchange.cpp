#include "server/web_api_exchange.h"

#include "foundation/global_vars.h"
#include "server/network_settings.h"
#include "server/web_api_line.h"

#include <QNetworkRequest>

WebApiExchange::WebApiExchange() = default;
WebApiExchange::~WebApiExchange() = default;

WebApiReply WebApiExchange::send(const QByteArray& verb, const QUrl& url, const QByteArray& body) {
    const std::shared_ptr<WebApiLine> line = WebApiLine::Program();
    if (!line)
        return WebApiReply::failed(QStringLiteral("no application object: the web API cannot be reached"));
    const NetworkSettings settings = SharedNetworkSettings::forProgram();
    QNetworkRequest request(url);
    settings.applyTo(request);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(FTimeout.count()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("From", "Zandrex Remote " + GV_IDRemote.get().toUtf8());
    if (FAuthorization)
        request.setRawHeader("Authorization", *FAuthorization);
    if (FCookie)
        request.setRawHeader("Cookie", *FCookie);
    return line->Send({.verb = verb, .request = request, .body = body, .proxy = settings.proxy});
}
