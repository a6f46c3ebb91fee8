#pragma once
// Time-limited credentials for the relay (TURN) server, by the shared-secret scheme of its REST
// interface: the user name is the moment they run out (seconds since 1970) and ":" and whom they
// are for; the password is the Base64 HMAC-SHA1 of that user name under the secret the server and
// the relay share. No password clients keep outlives its day.

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct TurnCredentials {
    QString username;
    QString password;
};

TurnCredentials MakeTurnCredentials(const QByteArray& secret, const QString& user, const QDateTime& expiry);
