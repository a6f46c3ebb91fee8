#pragma once
// What a local service is started with, and the answers a test can bend.

#include "tools/localservice/account_book.h"

#include <QString>
#include <QStringList>
#include <chrono>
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

struct LocalServiceOptions {
    // 0: any free port of 127.0.0.1.
    quint16 port = 0;
    // Where the certificate the clients must trust is written as PEM; empty: a file in a
    // temporary folder that lives as long as the service.
    QString caFilePath{};
    // Where assigned identifiers are kept across restarts; empty: nowhere.
    QString stateFilePath{};
    QString signallingPath = QStringLiteral("/socket/websocket");
    // When set, a relayed message's "ipaddress_public" must be the sender's observed address.
    bool strictPublicAddress = false;
    std::chrono::milliseconds grantIdleLifetime = std::chrono::minutes(10);
    // The web API's accounts, present from the start and again after each reset.
    std::vector<ServiceAccount> accounts{};
    std::vector<ServiceIceServer> iceServers = {
        {"1", "127.0.0.1", "turn", "3478", "zandrex", "zandrex", "udp"},
    };
};

// How the service answers a login; a test changes it to exercise the client's reactions.
struct LoginBehaviour {
    bool refuse = false;        // answer "result" "refused" to every login
    bool omitIdRemote = false;  // an authorised answer without "id_remote"
    QString priority = QStringLiteral("0");  // "priority" of the announced version
};
