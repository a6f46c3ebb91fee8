#pragma once
// Makes console links the way the management console does, for the tests: the plain command
// (expiry in UTC, nine-character identifier, password) as UTF-8, AES-128-CBC with an all-zero IV
// under the first 16 bytes of SHA-256 over the pass phrase's UTF-16LE units, standard Base64, and
// that text again as URL-safe Base64 without padding after "zandrexremote://".

#include "foundation/implementer_constants.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QString>
#include <openssl/evp.h>

namespace ConsoleLinkEncoder {

inline QByteArray Encrypt(const QByteArray& plain, const QString& passPhrase) {
    QByteArray utf16(reinterpret_cast<const char*>(passPhrase.utf16()), passPhrase.size() * 2);
    const QByteArray key = QCryptographicHash::hash(utf16, QCryptographicHash::Sha256).left(16);
    const unsigned char iv[16] = {};
    QByteArray out(plain.size() + 32, '\0');
    int written = 0, last = 0;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), iv);
    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                      reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()));
    EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + written, &last);
    EVP_CIPHER_CTX_free(context);
    out.truncate(written + last);
    return out;
}

inline QString PassPhrase() { return QString::fromLatin1(ImplementerConstants::kConsolePassPhrase.data(), ImplementerConstants::kConsolePassPhrase.size()); }

// The link for a plain command text.
inline QString LinkForPlain(const QString& plain, const QString& passPhrase = PassPhrase()) {
    const QByteArray standard = Encrypt(plain.toUtf8(), passPhrase).toBase64();
    return QStringLiteral("zandrexremote://") +
           QString::fromLatin1(standard.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

inline QString Compact(const QDateTime& instant) { return instant.toUTC().toString(QStringLiteral("yyyyMMddhhmmss")); }

inline QString Link(const QDateTime& expiry, const QString& id, const QString& password) {
    return LinkForPlain(Compact(expiry) + id + password);
}

}  // namespace ConsoleLinkEncoder
