#include "foundation/update_package.h"

#include "foundation/implementer_constants.h"
#include "foundation/text_digests.h"
#include "update_signing_key.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <openssl/evp.h>
#include <sys/stat.h>

namespace {

constexpr qint64 kMaxPackageBytes = qint64(1) << 30;
constexpr qsizetype kEd25519KeyBytes = 32;
constexpr qsizetype kEd25519SignatureBytes = 64;

QByteArray signingKey() {
    const std::string_view hex =
        kUpdateSigningTestKeyHex.empty() ? ImplementerConstants::kUpdatePackagePublicKeyHex : kUpdateSigningTestKeyHex;
    return QByteArray::fromHex(QByteArray(hex.data(), qsizetype(hex.size())));
}

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

QString UpdatePackageFileName(const QString& Link) {
    const qsizetype cut = std::max(Link.lastIndexOf(QLatin1Char('/')), Link.lastIndexOf(QLatin1Char('\\')));
    const QString name = Link.mid(cut + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QString UpdatePackagePath(const QString& ProgramTempFolder, const QDate& Today, const QString& Link) {
    const QString name = UpdatePackageFileName(Link);
    if (name.isEmpty())
        return {};
    return QDir(ProgramTempFolder).filePath(Today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("ZA/") + name);
}

bool CreatePrivateFolders(const QString& Folder) {
    const QString absolute = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath());
    QString path;
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isDir())
            continue;
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && !QFileInfo(path).isDir())
            return false;
    }
    return QFileInfo(absolute).isDir();
}

QString ConsoleUpdateControlValue(const QString& ProgramPath) {
    const QString text = (ProgramPath + QString::fromLatin1(ImplementerConstants::kConsoleUpdateControlSuffix.data(),
                                                            qsizetype(ImplementerConstants::kConsoleUpdateControlSuffix.size())))
                             .toLower();
    return GetSHA256HexExtractingSSL(text);
}

bool VerifyUpdatePackageSignature(const QString& Archive, const QByteArray& Signature, QString& Error) {
    return VerifyUpdatePackageSignature(Archive, Signature, signingKey(), Error);
}

bool VerifyUpdatePackageSignature(const QString& Archive, const QByteArray& Signature, QByteArrayView PublicKey,
                                  QString& Error) {
    if (Signature.size() != kEd25519SignatureBytes) {
        Error = QStringLiteral("the package signature has %1 bytes, not %2").arg(Signature.size()).arg(kEd25519SignatureBytes);
        return false;
    }
    if (PublicKey.size() != kEd25519KeyBytes) {
        Error = QStringLiteral("no key to check the package signature with");
        return false;
    }
    QFile file(Archive);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("cannot read %1: %2").arg(Archive, file.errorString());
        return false;
    }
    if (file.size() > kMaxPackageBytes) {
        Error = QStringLiteral("the package is larger than %1 bytes").arg(kMaxPackageBytes);
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(PublicKey.data()), size_t(PublicKey.size())));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        Error = QStringLiteral("the signature check could not start");
        return false;
    }
    const int verified = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(Signature.constData()),
                                          size_t(Signature.size()),
                                          reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
    if (verified != 1) {
        Error = QStringLiteral("the package signature does not match");
        return false;
    }
    return true;
}
