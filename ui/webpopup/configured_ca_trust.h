#pragma once
// Whether a certificate chain the embedded browser refused is trusted after all by the CA file
// the program's settings name ([TLS] CAFile of "SConf.ini"): the browser checks against the
// system's store only, while every other client of the program also trusts that file (a private
// content server, the local service). The whole check is made again here, signatures, dates and
// host, so accepting the browser's error never accepts less than the program's other clients do.
// Any thread.

#include <QList>
#include <QSslCertificate>
#include <QString>

// True when `chain` (the server's certificate first) verifies to one of `trusted` and names `host`.
bool ChainTrustedForHost(const QList<QSslCertificate>& chain, const QString& host, const QList<QSslCertificate>& trusted);
