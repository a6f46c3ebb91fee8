#include "server/web_api_exchange.h"

#include "foundation/global_vars.h"
#include "server/network_settings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

WebApiExchange::WebApiExchange() = default;
WebApiExchange::~WebApiExchange() = default;

WebApiReply WebApiExchange::send(const QByteArray& verb, const QUrl& url, const QByteArray& body) {
    if (!FManager)
        FManager = std::make_unique<QNetworkAccessManager>();
    const NetworkSettings settings = SharedNetworkSettings::forProgram();
    FManager->setProxy(settings.proxy);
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

    std::unique_ptr<QNetworkReply> reply(FManager->sendCustomRequest(request, verb, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&reply, &tooLarge] {
        if (reply->bytesAvailable() <= kMaxAnswerBytes)
            return;
        tooLarge = true;
        reply->abort();
    });
    if (!reply->isFinished())
        loop.exec();

    WebApiReply answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->isOpen() ? reply->readAll() : QByteArray();
    answer.headers = reply->rawHeaderPairs();
    if (tooLarge) {
        answer.body.clear();
        answer.error = QStringLiteral("the answer is larger than %1 bytes").arg(kMaxAnswerBytes);
    } else if (reply->error() != QNetworkReply::NoError) {
        answer.error = reply->errorString();
    }
    return answer;
}
