#pragma once
// The service's own certificate, made fresh at every start: an EC P-256 key and a self-signed
// certificate for IP 127.0.0.1 and DNS localhost. Its PEM is the file clients name as their CA
// file; nothing else trusts it.

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <optional>

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

// Nothing, with `error` set, when OpenSSL fails.
std::optional<TlsIdentity> MakeTlsIdentity(QString& error);
// Writes the certificate as PEM, replacing the file whole.
bool WriteCaFile(const TlsIdentity& identity, const QString& path);
