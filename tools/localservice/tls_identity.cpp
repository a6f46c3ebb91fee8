#include "tools/localservice/tls_identity.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>
#include <functional>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* pointer) const { Free(pointer); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;
void FreeBio(BIO* bio) { BIO_free(bio); }
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, FreeBio>>;

constexpr long kDay = 60L * 60 * 24;
// A server certificate is made again when less than this is left of it.
constexpr qint64 kRenewBeforeSeconds = 30 * kDay;

const char* const kAuthorityFile = "ca.pem";
const char* const kAuthorityKeyFile = "ca-key.pem";
const char* const kServerFile = "server.pem";
const char* const kServerKeyFile = "server-key.pem";

bool AddExtension(X509* certificate, X509* issuer, int nid, const QByteArray& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData()));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

QByteArray Pem(const std::function<int(BIO*)>& write) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

QByteArray KeyPem(EVP_PKEY* key) {
    return Pem([&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
}

QByteArray CertificatePem(X509* certificate) {
    return Pem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate); });
}

KeyPtr ReadKey(const QByteArray& pem) {
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return KeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

CertPtr ReadCertificate(const QByteArray& pem) {
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return CertPtr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// "IP:…" or "DNS:…" for each name, as the subjectAltName extension reads them.
QByteArray AlternativeNames(const QStringList& names) {
    QStringList entries;
    for (const QString& name : names)
        entries << (QHostAddress(name).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + name;
    return entries.join(u',').toUtf8();
}

struct CertificateFacts {
    QByteArray commonName;
    long days = 0;
    bool authority = false;  // signs other certificates (and, made fresh, itself serves)
    bool serves = false;
    QStringList names{};
};

// Signs `certificate` for `key` with `issuerKey`; a null issuer makes it self-signed.
bool SignCertificate(X509* certificate, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                     const CertificateFacts& facts) {
    X509_NAME* name = X509_get_subject_name(certificate);
    // A fresh random serial each time, so a client never meets two certificates with one issuer
    // and serial. The leading zero byte keeps it positive.
    uint8_t serial[16] = {};
    if (RAND_bytes(serial + 1, sizeof serial - 1) != 1)
        return false;
    std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>> number(BN_bin2bn(serial, sizeof serial, nullptr));
    X509* signer = issuer ? issuer : certificate;
    const QByteArray usage = facts.authority ? (facts.serves ? "critical,digitalSignature,keyCertSign"
                                                             : "critical,keyCertSign,cRLSign")
                                             : "critical,digitalSignature";
    bool made = X509_set_version(certificate, 2) == 1 && number &&
                BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate)) &&
                X509_gmtime_adj(X509_getm_notBefore(certificate), -3600) &&
                X509_gmtime_adj(X509_getm_notAfter(certificate), facts.days * kDay) &&
                X509_set_pubkey(certificate, key) == 1 &&
                X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                           reinterpret_cast<const unsigned char*>(facts.commonName.constData()), -1,
                                           -1, 0) == 1 &&
                X509_set_issuer_name(certificate, X509_get_subject_name(signer)) == 1 &&
                AddExtension(certificate, signer, NID_basic_constraints,
                             facts.authority ? "critical,CA:TRUE" : "critical,CA:FALSE") &&
                AddExtension(certificate, signer, NID_key_usage, usage) &&
                AddExtension(certificate, signer, NID_subject_key_identifier, "hash");
    if (made && issuer)
        made = AddExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
    if (made && facts.serves)
        made = AddExtension(certificate, signer, NID_ext_key_usage, "serverAuth") &&
               AddExtension(certificate, signer, NID_subject_alt_name, AlternativeNames(facts.names));
    return made && X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256()) > 0;
}

std::optional<TlsIdentity> ReadBack(const QByteArray& certificatePem, const QByteArray& keyPem,
                                    const QByteArray& authorityPem, QString& error) {
    TlsIdentity identity{QSslCertificate(certificatePem, QSsl::Pem), QSslKey(keyPem, QSsl::Ec, QSsl::Pem),
                         QSslCertificate(authorityPem, QSsl::Pem)};
    if (identity.certificate.isNull() || identity.key.isNull() || identity.authority.isNull()) {
        error = QStringLiteral("cannot read back the certificate");
        return std::nullopt;
    }
    return identity;
}

// Written whole or not at all, readable by the owner alone (keys) or by anyone (certificates).
bool WriteFile(const QString& path, const QByteArray& content, bool secret) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // On the open temporary file, before a byte is in it: a key is never readable by others.
    if (::fchmod(file.handle(), secret ? 0600 : 0644) != 0)
        return false;
    return file.write(content) == content.size() && file.commit();
}

QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20))
        return {};
    return file.readAll();
}

// Whether the kept server certificate still fits: signed by `authority`, for exactly `names`,
// with more than the renewal margin left.
bool ServerCertificateFits(X509* server, X509* authority, EVP_PKEY* serverKey, const QStringList& names) {
    EVP_PKEY* authorityKey = X509_get0_pubkey(authority);
    if (!server || !authorityKey || X509_verify(server, authorityKey) != 1 || X509_check_private_key(server, serverKey) != 1)
        return false;
    const QSslCertificate kept(CertificatePem(server), QSsl::Pem);
    QStringList present;
    for (const QString& name : kept.subjectAlternativeNames().values())
        present << name;
    QStringList wanted;
    for (const QString& name : names)
        wanted << (QHostAddress(name).isNull() ? name : QHostAddress(name).toString());
    present.sort();
    wanted.sort();
    return present == wanted && QDateTime::currentDateTimeUtc().secsTo(kept.expiryDate()) > kRenewBeforeSeconds;
}

}  // namespace

std::optional<TlsIdentity> MakeTlsIdentity(QString& error) {
    KeyPtr key(EVP_EC_gen("P-256"));
    CertPtr certificate(X509_new());
    const CertificateFacts facts{.commonName = "Zandrex local service", .days = 30, .authority = true, .serves = true,
                                 .names = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}};
    if (!key || !certificate || !SignCertificate(certificate.get(), key.get(), nullptr, nullptr, facts)) {
        error = QStringLiteral("cannot make the certificate");
        return std::nullopt;
    }
    const QByteArray certificatePem = CertificatePem(certificate.get());
    return ReadBack(certificatePem, KeyPem(key.get()), certificatePem, error);
}

std::optional<TlsIdentity> KeptTlsIdentity(const QString& folder, const QStringList& names, QString& error) {
    const QDir dir(folder);
    const QString authorityPath = dir.filePath(QString::fromLatin1(kAuthorityFile));
    const QString authorityKeyPath = dir.filePath(QString::fromLatin1(kAuthorityKeyFile));
    QByteArray authorityPem = ReadSmallFile(authorityPath);
    QByteArray authorityKeyPem = ReadSmallFile(authorityKeyPath);
    if (authorityPem.isEmpty() != authorityKeyPem.isEmpty()) {
        error = QStringLiteral("%1 holds half of a certificate authority").arg(folder);
        return std::nullopt;
    }
    if (authorityPem.isEmpty()) {
        // The key is written first: a start cut short leaves no authority without its key.
        KeyPtr key(EVP_EC_gen("P-256"));
        CertPtr certificate(X509_new());
        const CertificateFacts facts{.commonName = "Zandrex server authority", .days = 3650, .authority = true};
        if (!key || !certificate || !SignCertificate(certificate.get(), key.get(), nullptr, nullptr, facts)) {
            error = QStringLiteral("cannot make the certificate authority");
            return std::nullopt;
        }
        authorityKeyPem = KeyPem(key.get());
        authorityPem = CertificatePem(certificate.get());
        if (!WriteFile(authorityKeyPath, authorityKeyPem, true) || !WriteFile(authorityPath, authorityPem, false)) {
            error = QStringLiteral("cannot write the certificate authority into %1").arg(folder);
            return std::nullopt;
        }
    }
    KeyPtr authorityKey = ReadKey(authorityKeyPem);
    CertPtr authority = ReadCertificate(authorityPem);
    if (!authorityKey || !authority || X509_check_private_key(authority.get(), authorityKey.get()) != 1) {
        error = QStringLiteral("the certificate authority in %1 does not fit its key").arg(folder);
        return std::nullopt;
    }

    const QString serverPath = dir.filePath(QString::fromLatin1(kServerFile));
    const QString serverKeyPath = dir.filePath(QString::fromLatin1(kServerKeyFile));
    QByteArray serverPem = ReadSmallFile(serverPath);
    QByteArray serverKeyPem = ReadSmallFile(serverKeyPath);
    KeyPtr serverKey = ReadKey(serverKeyPem);
    CertPtr server = ReadCertificate(serverPem);
    if (!serverKey) {
        serverKey.reset(EVP_EC_gen("P-256"));
        serverKeyPem = serverKey ? KeyPem(serverKey.get()) : QByteArray();
        if (serverKeyPem.isEmpty() || !WriteFile(serverKeyPath, serverKeyPem, true)) {
            error = QStringLiteral("cannot write the server key into %1").arg(folder);
            return std::nullopt;
        }
        server.reset();
    }
    if (!ServerCertificateFits(server.get(), authority.get(), serverKey.get(), names)) {
        server.reset(X509_new());
        const CertificateFacts facts{.commonName = "Zandrex server", .days = 397, .serves = true, .names = names};
        if (!server || !SignCertificate(server.get(), serverKey.get(), authority.get(), authorityKey.get(), facts)) {
            error = QStringLiteral("cannot make the server certificate");
            return std::nullopt;
        }
        serverPem = CertificatePem(server.get());
        if (!WriteFile(serverPath, serverPem, false)) {
            error = QStringLiteral("cannot write the server certificate into %1").arg(folder);
            return std::nullopt;
        }
    }
    return ReadBack(serverPem, serverKeyPem, authorityPem, error);
}

bool WriteCaFile(const TlsIdentity& identity, const QString& path) {
    return WriteFile(path, identity.authority.toPem(), false);
}
