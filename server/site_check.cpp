// The site check of network_functions.h.

#include "server/network_functions.h"
#include "server/network_settings.h"

#include "foundation/rebranding_values.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <chrono>
#include <memory>

namespace {

constexpr std::chrono::milliseconds kSiteCheckTimeout = std::chrono::seconds(10);

bool hasHttpAnswer(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

}  // namespace

bool NF_IsConnToInternetAndSiteRespond(const QString& url) {
    if (!NF_IsConnectedToInternet())
        return false;
    const NetworkSettings settings = SharedNetworkSettings::forProgram();
    QNetworkAccessManager manager;
    manager.setProxy(settings.proxy);
    QNetworkRequest request{QUrl(url)};
    settings.applyTo(request);
    request.setHeader(QNetworkRequest::UserAgentHeader, GF_GetProgramName());
    request.setTransferTimeout(static_cast<int>(kSiteCheckTimeout.count()));
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));

    // The page is not read: the first answer head is enough.
    bool answered = false;
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        if (hasHttpAnswer(*reply)) {
            answered = true;
            loop.quit();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, [&] {
        answered = answered || hasHttpAnswer(*reply);
        loop.quit();
    });
    QTimer::singleShot(kSiteCheckTimeout, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    reply->abort();
    return answered;
}
