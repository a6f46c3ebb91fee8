#pragma once
// Signs update packages as the maker would: with the private half of the key pair this build
// folder made (ZR_UPDATE_TEST_KEY), or with a fresh key the program does not know.

#include "update_signing_key.h"

#include <QByteArray>
#include <QFile>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace UpdatePackageSigner {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

inline Key BuildKey() {
    const std::string path(kUpdateSigningTestKeyFile);
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return {};
    Key key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    return key;
}

inline Key ForeignKey() {
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (context != nullptr && EVP_PKEY_keygen_init(context) == 1)
        EVP_PKEY_keygen(context, &key);
    EVP_PKEY_CTX_free(context);
    return Key(key);
}

// The 64-byte signature of the bytes; empty when the key is missing.
inline QByteArray Sign(const QByteArray& bytes, EVP_PKEY* key) {
    if (key == nullptr)
        return {};
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool signedOk = EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key) == 1 &&
                          EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                                         reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())) == 1;
    EVP_MD_CTX_free(context);
    return signedOk ? signature.left(qsizetype(length)) : QByteArray();
}

inline QByteArray SignWithBuildKey(const QByteArray& bytes) { return Sign(bytes, BuildKey().get()); }

}  // namespace UpdatePackageSigner
