#pragma once
// The service's TLS identity: a server certificate with its EC P-256 key, and the certificate
// of the authority that vouches for it, whose PEM is the file clients name as their CA file.
// Two kinds:
// - made fresh at every start, for tests and the demo: one self-signed certificate for IP
//   127.0.0.1 and DNS localhost, its own authority;
// - kept in a data folder, for a server people deploy: an authority made on the first start and
//   reused ever after (so installations keep trusting the CA file they were given), and a server
//   certificate it signs for the names the server is told to serve, made again when the names
//   change or it nears its end.

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <optional>

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
    QSslCertificate authority;
};

// Nothing, with `error` set, when OpenSSL fails.
std::optional<TlsIdentity> MakeTlsIdentity(QString& error);
// The identity kept in `folder` (made there when missing), its server certificate naming
// `names`: IP addresses or DNS names. Nothing, with `error` set, when the folder cannot be read
// or written or holds files that do not belong together.
std::optional<TlsIdentity> KeptTlsIdentity(const QString& folder, const QStringList& names, QString& error);
// Writes the authority's certificate as PEM, replacing the file whole.
bool WriteCaFile(const TlsIdentity& identity, const QString& path);
