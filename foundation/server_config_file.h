#pragma once
// "SConf.ini": the administrator's choice of servers, placed beside the executable. It is outside
// input: whatever its bytes, reading it gives endpoints with usable ports and numbered relay
// servers, and a file larger than any real configuration is not read at all.

#include "foundation/custom_types.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The port of every endpoint the configuration leaves without one.
inline constexpr int32_t kDefaultServerPort = 443;

// The endpoint values of one reading.
struct ServerEndpointSet {
    QString webSocketHost{};
    int32_t webSocketPort = kDefaultServerPort;
    QString webSocketPath{};
    QString restApiUrl{};
    int32_t restApiPort = kDefaultServerPort;
    QString restApiPath{};
    QString restApiAuthUrl{};
    int32_t restApiAuthPort = kDefaultServerPort;
    QString restApiAuthPath{};
};

struct ServerConfigFile {
    ServerEndpointSet endpoints{};
    // The file has a section "IceServers"; the servers it lists, keyed "0", "1", ...
    bool listsRelayServers = false;
    QMap<QString, CT_IceServer> relayServers{};
    // [ContentSite] URL: the content web site of a private deployment; empty when the file names
    // none, or names something other than an "http" or "https" address with a host.
    QString contentSiteUrl{};
};

namespace ServerConfig {
// The file name beside the executable.
inline constexpr char kFileName[] = "SConf.ini";
// A larger file is not read: no honest configuration comes near this.
inline constexpr qint64 kMaxFileBytes = 256 * 1024;

// The endpoints and relay servers of the file's bytes (UTF-16LE with byte-order mark, or 8-bit
// text). A key that is missing takes its value from `defaults`; a port that is not a number from
// 1 to 65535 is 443.
ServerConfigFile parse(const QByteArray& bytes, const ServerEndpointSet& defaults);
// Relay servers from one "URL|TType|port|username|password" value each, keyed "0", "1", ... in
// the given order; missing fields stay empty, a port that is not a number from 0 to 65535 is 0.
QMap<QString, CT_IceServer> relayServersFromValues(const QStringList& values);
}  // namespace ServerConfig
