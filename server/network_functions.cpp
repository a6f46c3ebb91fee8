#include "server/network_functions.h"

#include "platform/locale_country.h"
#include "platform/network_online_state.h"
#include "platform/system_proxy.h"

#include <QStringList>

namespace {

// A port text as a number; 0 when it is not one. A trailing "/" of the URL form is ignored.
int portNumber(QString text) {
    while (text.endsWith(u'/'))
        text.chop(1);
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok ? port : 0;
}

// The host part of a URL after its scheme: "//proxy/" gives "proxy".
QString hostWithoutSlashes(QString text) {
    while (text.startsWith(u'/'))
        text.remove(0, 1);
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

}  // namespace

bool NF_IsConnectedToInternet() { return NetworkOnlineState::isConnected(); }

bool NF_IsSameLan(const QString& address1, const QString& address2) {
    const QStringList parts1 = address1.split(u'.');
    const QStringList parts2 = address2.split(u'.');
    if (parts1.size() != 4 || parts2.size() != 4)
        return false;
    return parts1[0] == parts2[0] && parts1[1] == parts2[1] && parts1[2] == parts2[2];
}

QString NF_GetLocaleInfo(int item) {
    if (item != kLocaleEnglishCountryName)
        return QString();
    return LocaleCountry::englishCountryName().trimmed();
}

bool NF_GetSystemProxy(QString& host, int& port) {
    const SystemProxySetting setting = SystemProxy::setting();
    if (!setting.enabled || setting.server.isEmpty())
        return false;
    const QStringList parts = setting.server.split(u':');
    if (parts.size() >= 4)
        return false;
    if (parts.size() == 3) {
        // The URL form "scheme://host:port/".
        host = hostWithoutSlashes(parts[1]);
        port = portNumber(parts[2]);
    } else if (parts.size() == 2 && parts[1].startsWith(QStringLiteral("//"))) {
        // The URL form without a port: the scheme is no host.
        host = hostWithoutSlashes(parts[1]);
        port = 0;
    } else {
        host = parts[0];
        port = parts.size() == 2 ? portNumber(parts[1]) : 0;
    }
    return true;
}
