#include "foundation/server_config_file.h"

#include "foundation/memory_ini_file.h"

#include <QUrl>

namespace {

const QString kWebSocketSection = QStringLiteral("ServerWebSocket");
const QString kRestApiSection = QStringLiteral("RestAPI");
const QString kRestApiAuthSection = QStringLiteral("RestAPIAuth");
const QString kIceServersSection = QStringLiteral("IceServers");
const QString kContentSiteSection = QStringLiteral("ContentSite");
// The longest value the profile functions hand back.
constexpr int kMaxValueLength = 2047;

// A value as the profile functions read it: blanks and enclosing double quotes removed, cut to
// their buffer.
QString ReadValue(const MemoryIniFile& ini, const QString& section, const QString& key, const QString& fallback) {
    QString value = ini.ReadString(section, key, fallback).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value.left(kMaxValueLength);
}

// A decimal port number; anything else (a word, a negative number, one above 65535) is the
// fallback, since no connection could use it.
int32_t PortOrDefault(const QString& text, int32_t minimum, int32_t fallback) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    return ok && port >= minimum && port <= 65535 ? port : fallback;
}

int32_t ReadPort(const MemoryIniFile& ini, const QString& section) {
    return PortOrDefault(ReadValue(ini, section, QStringLiteral("port"), QString()), 1, kDefaultServerPort);
}

ServerEndpointSet ReadEndpoints(const MemoryIniFile& ini, const ServerEndpointSet& defaults) {
    const QString url = QStringLiteral("URL");
    const QString path = QStringLiteral("path");
    return {
        .webSocketHost = ReadValue(ini, kWebSocketSection, url, defaults.webSocketHost),
        .webSocketPort = ReadPort(ini, kWebSocketSection),
        .webSocketPath = ReadValue(ini, kWebSocketSection, path, defaults.webSocketPath),
        .restApiUrl = ReadValue(ini, kRestApiSection, url, defaults.restApiUrl),
        .restApiPort = ReadPort(ini, kRestApiSection),
        .restApiPath = ReadValue(ini, kRestApiSection, path, defaults.restApiPath),
        .restApiAuthUrl = ReadValue(ini, kRestApiAuthSection, url, defaults.restApiAuthUrl),
        .restApiAuthPort = ReadPort(ini, kRestApiAuthSection),
        .restApiAuthPath = ReadValue(ini, kRestApiAuthSection, path, defaults.restApiAuthPath),
    };
}

// The site's address when it is a web address with a host, else empty: the pop-ups' browser
// loads from it and the site check asks it.
QString ContentSiteUrl(const MemoryIniFile& ini) {
    const QString text = ReadValue(ini, kContentSiteSection, QStringLiteral("URL"), QString());
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    return web && !url.host().isEmpty() ? text : QString();
}

}  // namespace

namespace ServerConfig {

ServerConfigFile parse(const QByteArray& bytes, const ServerEndpointSet& defaults) {
    MemoryIniFile ini;
    if (bytes.size() <= kMaxFileBytes)
        ini.LoadFromBytes(bytes);
    ServerConfigFile config{.endpoints = ReadEndpoints(ini, defaults)};
    config.listsRelayServers = ini.SectionExists(kIceServersSection);
    QStringList values;
    for (const QString& key : ini.ReadSection(kIceServersSection))
        values.append(ReadValue(ini, kIceServersSection, key, QString()));
    config.relayServers = relayServersFromValues(values);
    config.contentSiteUrl = ContentSiteUrl(ini);
    return config;
}

QMap<QString, CT_IceServer> relayServersFromValues(const QStringList& values) {
    QMap<QString, CT_IceServer> servers;
    for (qsizetype index = 0; index < values.size(); ++index) {
        const QStringList fields = values[index].split(QLatin1Char('|'));
        CT_IceServer server;
        server.URL = fields.value(0).trimmed();
        server.TType = fields.value(1).trimmed();
        server.port = PortOrDefault(fields.value(2), 0, 0);
        server.username = fields.value(3).trimmed();
        server.password = fields.value(4).trimmed();
        servers.insert(QString::number(index), server);
    }
    return servers;
}

}  // namespace ServerConfig
