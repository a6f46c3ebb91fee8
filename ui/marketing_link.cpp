#include "ui/marketing_link.h"

#include "foundation/deployment_endpoints.h"

#include <QUrl>

namespace {

bool IsWebAddress(const QUrl& address) {
    const QString scheme = address.scheme();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

QString MarketingContentHost() { return QUrl(Deployment::endpoints().contentSiteUrl).host().toLower(); }

bool IsMarketingContentAddress(const QUrl& address, const QString& contentHost) {
    if (contentHost.isEmpty() || !IsWebAddress(address))
        return false;
    // QUrl gives the host lower case, without a trailing dot's meaning changed: compare as is.
    const QString host = address.host();
    return host == contentHost || host.endsWith(QLatin1Char('.') + contentHost);
}

QString WithQueryItems(const QString& address, const QString& items) {
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    const QString base = hash < 0 ? address : address.left(hash);
    const QString fragment = hash < 0 ? QString() : address.mid(hash);
    QString joined = base;
    if (!base.contains(QLatin1Char('?')))
        joined += QLatin1Char('?');
    else if (!base.endsWith(QLatin1Char('?')) && !base.endsWith(QLatin1Char('&')))
        joined += QLatin1Char('&');
    return joined + items + fragment;
}

std::optional<QString> MarketingLinkToOpen(const QString& text, const QString& deviceGuid, const QString& computerId) {
    const QString trimmed = text.trimmed();
    if (!IsWebAddress(QUrl(trimmed, QUrl::StrictMode)))
        return std::nullopt;
    QString id = computerId;
    id.remove(QLatin1Char(' '));
    const QString items = QStringLiteral("guid=") + QString::fromLatin1(QUrl::toPercentEncoding(deviceGuid)) +
                          QStringLiteral("&id=") + QString::fromLatin1(QUrl::toPercentEncoding(id));
    return WithQueryItems(trimmed, items);
}
