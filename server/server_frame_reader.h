#pragma once
// What the signalling service's frames say, read from their text under the outside-JSON limits.
// A missing key reads as an empty text, a value of another type too (numbers are sent as text);
// a missing or malformed array reads as no elements. Pure functions; any thread.

#include "foundation/custom_types.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

struct ServerFrame {
    nlohmann::ordered_json object;  // always a JSON object
    bool has(const char* key) const { return object.contains(key); }
    // The member as text; empty when absent, null or not a string.
    QString text(const char* key) const;
};

// Nothing when the text is no JSON object (or breaks a limit).
std::optional<ServerFrame> ReadServerFrame(const QString& text);

// The operator members of the login and account answers.
struct SignallingOperatorAnswer {
    QString accessToken;  // empty: no operator session in the answer
    bool expiresInGiven = false;
    int32_t expiresIn = 0;  // 0 when not numeric
    QString roles;
    QString idUser;
    QString idMasterAccount;
    QString maUsername;
    QString firstname;
    QString lastname;
    QString username;
};

struct SignallingLoginAnswer {
    bool authorized = false;
    QString idRemote;
    QString guidRemote;
    std::optional<QString> yourIp;
    SignallingOperatorAnswer operatorAnswer;
    QList<CT_inAddresBookEl> addressBooks;
    bool iceServersGiven = false;
    QList<CT_IceServer> iceServers;  // every element; the caller keeps the regional host's
    std::optional<CT_ProgramVersionInfo> latestVersion;  // the last element
};

SignallingLoginAnswer ReadSignallingLoginAnswer(const ServerFrame& frame);
SignallingOperatorAnswer ReadOperatorAnswer(const ServerFrame& frame);
