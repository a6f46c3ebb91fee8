#include "foundation/server_endpoints.h"

#include "foundation/db_user.h"
#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

const QString kAutomaticChoice = QStringLiteral("Automatic");

QString HttpsUrl(const QString& host) { return QStringLiteral("https://") + host; }

// The file's bytes, or nothing when it cannot be read or is larger than any real configuration.
std::optional<QByteArray> ReadConfigBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(ServerConfig::kMaxFileBytes + 1);
    if (bytes.size() > ServerConfig::kMaxFileBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

void ApplyRelayServers(const ServerConfigFile& config) {
    GV_CustomIceServers = config.listsRelayServers;
    if (!config.listsRelayServers)
        return;
    for (const CT_IceServer& server : config.relayServers)
        GF_WriteLog(QStringLiteral("[GF_GetWebSocketPort]: ") + server.URL + QStringLiteral(" added "), true);
    // One assignment: the web-API thread never sees half a reading, and the previous reading's
    // entries are gone rather than duplicated.
    GV_IceServers = config.relayServers;
}

void ReadConfigFile(const QString& fileName) {
    GF_WriteLog(QStringLiteral("[GF_GetWebSocketPort]: Custom configuration file found"), true);
    const auto bytes = ReadConfigBytes(fileName);
    if (!bytes)
        GF_WriteLog(QStringLiteral("[GF_GetWebSocketPort]: %1 could not be read (unreadable or larger than %2 bytes), "
                                   "the default servers are used")
                        .arg(fileName)
                        .arg(ServerConfig::kMaxFileBytes),
                    true);
    const ServerConfigFile config = ServerConfig::parse(bytes.value_or(QByteArray()), ServerEndpoints::defaults());
    ServerEndpoints::apply(config.endpoints);
    GF_WriteLog(QStringLiteral("[GF_GetWebSocketPort]: WEBSocketHost=") + GV_WebSocketHost.get() +
                    QStringLiteral(" GV_RestApiURL=") + GV_RestApiURL.get() + QStringLiteral(" GV_RestAPIAuthURL=") +
                    GV_RestAPIAuthURL.get(),
                true);
    ApplyRelayServers(config);
    if (!config.contentSiteUrl.isEmpty()) {
        Deployment::setContentSiteUrl(config.contentSiteUrl);
        GF_WriteLog(QStringLiteral("[GF_GetWebSocketPort]: content site ") + config.contentSiteUrl, true);
    }
}

}  // namespace

namespace ServerEndpoints {

ServerEndpointSet defaults() {
    const QString host = Deployment::endpoints().globalSignallingHost;
    return {
        .webSocketHost = host,
        .webSocketPort = kDefaultServerPort,
        .webSocketPath = QStringLiteral("/socket/websocket"),
        .restApiUrl = HttpsUrl(host),
        .restApiPort = kDefaultServerPort,
        .restApiPath = QString(),
        .restApiAuthUrl = HttpsUrl(host),
        .restApiAuthPort = kDefaultServerPort,
        .restApiAuthPath = QStringLiteral("/rest"),
    };
}

ServerEndpointSet fromServerChoice(const QString& choice) {
    const QString trimmed = choice.trimmed();
    const qsizetype regionStart = trimmed.indexOf(QStringLiteral(" ("));
    const QString host = regionStart < 0 ? QString() : trimmed.left(regionStart).trimmed();
    ServerEndpointSet endpoints = defaults();
    if (!host.isEmpty() && host != kAutomaticChoice) {
        endpoints.webSocketHost = host;
        endpoints.restApiUrl = HttpsUrl(host);
        endpoints.restApiAuthUrl = HttpsUrl(host);
    }
    return endpoints;
}

void apply(const ServerEndpointSet& endpoints) {
    GV_WebSocketHost = endpoints.webSocketHost;
    GV_WebSocketPort = endpoints.webSocketPort;
    GV_WebSocketPath = endpoints.webSocketPath;
    GV_RestApiURL = endpoints.restApiUrl;
    GV_RestApiPort = endpoints.restApiPort;
    GV_RestApiPath = endpoints.restApiPath;
    GV_RestAPIAuthURL = endpoints.restApiAuthUrl;
    GV_RestAPIAuthPort = endpoints.restApiAuthPort;
    GV_RestAPIAuthPath = endpoints.restApiAuthPath;
}

QString configFilePath() {
    QString executable = GV_AppFileName.get();
    if (executable.isEmpty())
        executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(executable).absolutePath() + QLatin1Char('/') + QLatin1String(ServerConfig::kFileName);
}

}  // namespace ServerEndpoints

void GF_SetConnectionParamsGV(const QString& Choice) {
    ServerEndpointSet endpoints = ServerEndpoints::fromServerChoice(Choice);
    if (endpoints.webSocketHost.trimmed().isEmpty()) {
        GF_WriteLog(QStringLiteral("[GF_SetConnectionParamsGV] WEBSocketHost void, set default host "), true);
        endpoints = ServerEndpoints::fromServerChoice(QString());
    }
    ServerEndpoints::apply(endpoints);
}

void GF_GetWebSocketPort() {
    const QString fileName = ServerEndpoints::configFilePath();
    if (QFileInfo::exists(fileName)) {
        ReadConfigFile(fileName);
        return;
    }
    TDBUser* userDatabase = GV_UserDB.load();
    const QString choice = userDatabase ? userDatabase->GetConfigValueS(QStringLiteral("FQDNServer4")) : QString();
    GF_WriteLog(QStringLiteral("[GF_GetWebSocketPort]:From DB ( ") + GV_UserFolder.get() + QStringLiteral(" ) ") + choice,
                true);
    GF_SetConnectionParamsGV(choice);
}
