#include "tools/localservice/kept_secret.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <sys/stat.h>

std::optional<QByteArray> KeptSecret(const QString& path) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray secret = existing.read(4096).trimmed();
        return secret.size() == 64 ? std::optional(secret) : std::nullopt;
    }
    QByteArray random(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    const QByteArray secret = random.toHex();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), 0600) != 0 ||
        file.write(secret) != secret.size() || !file.commit())
        return std::nullopt;
    return secret;
}
