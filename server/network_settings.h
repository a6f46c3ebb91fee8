#pragma once
// The network settings every HTTPS and web-socket client of the program shares.
// TLS: certificates are verified against the system store plus the CA file that "SConf.ini" beside
// the program names ([TLS] CAFile; a relative path starts at the program folder), for private
// servers and the local service. No certificate error is ever ignored.
// Proxy: none, set explicitly, unless the user configured one, so that neither the environment
// nor an application-wide default applies by accident.

#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QString>
#include <optional>

class QNetworkRequest;

struct NetworkSettings {
    QSslConfiguration tls{};
    QNetworkProxy proxy{QNetworkProxy::NoProxy};

    void applyTo(QNetworkRequest& request) const;
};

namespace SharedNetworkSettings {
// The settings from the "SConf.ini" of `programFolder` (read anew on every call; its CA file when
// it changed, the system's store once) and the configured proxy. A CA file that cannot be read is
// logged and adds no certificate. Any thread.
NetworkSettings load(const QString& programFolder);
// load() of the program folder.
NetworkSettings forProgram();

// The folder of the program's executable, unless a test chose another one. Any thread.
QString programFolder();
void setProgramFolderForTests(const QString& folder);  // empty: the executable's folder again

// The proxy the user configured; none (the default) means no proxy. Any thread.
void setConfiguredProxy(const std::optional<QNetworkProxy>& proxy);
}  // namespace SharedNetworkSettings
