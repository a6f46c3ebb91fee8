#pragma once
// What a local service is started with, and the answers a test can bend.

#include "tools/localservice/account_book.h"
#include "tools/localservice/bounded_tls_server.h"

#include <QHostAddress>

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <vector>

// One relay server of the login answer's "iceservers"; the password travels in clear here.
struct ServiceIceServer {
    QString id{};
    QString url{};
    QString tipo{};
    QString port{};
    QString username{};
    QString password{};
    QString transport{};
};

// What one client, or all of them together, may hold of the service before logging in, and how
// often an address may log in.
struct ConnectionLimits {
    TlsListenerLimits tls{};
    // A web socket that has not logged in by then is closed.
    std::chrono::milliseconds loginTimeout = std::chrono::seconds(30);
    // Web sockets not yet logged in, and all of them.
    int maxUnauthenticated = 1024;
    int maxConnections = 20000;
    // Login frames per address per minute; more are dropped with their connection.
    int loginsPerAddressPerMinute = 120;
    // An HTTP connection that has not sent a whole request by then is closed.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
};

// The relay installations are told of at each login, with credentials made for them then.
struct RelayServer {
    QString host{};  // as installations reach it
    quint16 port = 3478;
    QByteArray secret{};
    std::chrono::seconds lifetime = std::chrono::hours(24);
};

struct LocalServiceOptions {
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    // 0: any free port.
    quint16 port = 0;
    // Where the certificate the clients must trust is written as PEM; empty: a file in a
    // temporary folder that lives as long as the service.
    QString caFilePath{};
    // Where assigned identifiers are kept across restarts; empty: nowhere.
    QString stateFilePath{};
    // Where a deployed server keeps its TLS identity; empty: a fresh one at every start, for
    // 127.0.0.1 and localhost.
    QString dataFolder{};
    // The addresses and host names the kept server certificate names; empty: 127.0.0.1 and
    // localhost.
    QStringList serverNames{};
    QString signallingPath = QStringLiteral("/socket/websocket");
    // When set, a relayed message's "ipaddress_public" must be the sender's observed address.
    bool strictPublicAddress = false;
    std::chrono::milliseconds grantIdleLifetime = std::chrono::minutes(10);
    ConnectionLimits limits{};
    // The web API's accounts, present from the start and again after each reset.
    std::vector<ServiceAccount> accounts{};
    std::vector<ServiceIceServer> iceServers = {
        {"1", "127.0.0.1", "turn", "3478", "zandrex", "zandrex", "udp"},
    };
    // When set, replaces `iceServers` with this relay and time-limited credentials.
    std::optional<RelayServer> relay{};
};

// How the service answers a login; a test changes it to exercise the client's reactions.
struct LoginBehaviour {
    bool refuse = false;        // answer "result" "refused" to every login
    bool omitIdRemote = false;  // an authorised answer without "id_remote"
    QString priority = QStringLiteral("0");  // "priority" of the announced version
};
