#pragma once
// A secret of the server's data folder (the database key, the relay's shared secret): 32 random
// bytes as hexadecimal, made on the first use and read ever after, readable by the server's
// account alone.

#include <QByteArray>
#include <QString>
#include <optional>

// Nothing when the file cannot be made, or holds something else than such a secret.
std::optional<QByteArray> KeptSecret(const QString& path);
