#include "ui/accounts/account_web_pages.h"

#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "foundation/program_functions.h"

#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The administration area tells where a visitor came from by this tag.
const QString kAdminAreaPosition = QStringLiteral("client");

}  // namespace

QString WebServiceHomeUrl() {
    const QString url = GV_RestAPIAuthURL.get();
    if (url.isEmpty())
        return {};
    const int32_t port = GV_RestAPIAuthPort.load();
    return url + QLatin1Char(':') + QString::number(port > 0 ? port : 443) + QLatin1Char('/');
}

QString WebAdminAreaUrl(const QString& Language, const QString& Token) {
    const QString home = WebServiceHomeUrl();
    if (home.isEmpty())
        return {};
    QUrl url(home + QStringLiteral("home/login"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("prov"), QStringLiteral("adminareahome"));
    query.addQueryItem(QStringLiteral("pos"), kAdminAreaPosition);
    query.addQueryItem(QStringLiteral("lang"), Language);
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(Token)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString PasswordRecoveryUrl(const QString& Language) {
    QString site = Deployment::endpoints().contentSiteUrl;
    if (!site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    const QString language = Language.isEmpty() || Language == QLatin1String("en") ? QString() : Language + QLatin1Char('/');
    return site + language + QStringLiteral("password-recovery/");
}

void OpenWebPage(const QString& Url) {
    if (Url.isEmpty())
        return;
    if (!GF_OpenURLByPipeApp(Url))
        QDesktopServices::openUrl(QUrl(Url));
}
