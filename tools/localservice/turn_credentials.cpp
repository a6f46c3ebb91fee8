#include "tools/localservice/turn_credentials.h"

#include <QMessageAuthenticationCode>

TurnCredentials MakeTurnCredentials(const QByteArray& secret, const QString& user, const QDateTime& expiry) {
    const QString username = QString::number(expiry.toSecsSinceEpoch()) + u':' + user;
    const QByteArray mac = QMessageAuthenticationCode::hash(username.toUtf8(), secret, QCryptographicHash::Sha1);
    return {username, QString::fromLatin1(mac.toBase64())};
}
