#include "ui/webpopup/configured_ca_trust.h"

#include <QHostAddress>
#include <memory>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using X509Owned = std::unique_ptr<X509, X509Free>;

X509Owned ToOpenSsl(const QSslCertificate& certificate) {
    const QByteArray der = certificate.toDer();
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return X509Owned(d2i_X509(nullptr, &bytes, der.size()));
}

}  // namespace

bool ChainTrustedForHost(const QList<QSslCertificate>& chain, const QString& host, const QList<QSslCertificate>& trusted) {
    if (chain.isEmpty() || host.isEmpty() || trusted.isEmpty())
        return false;
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), &X509_STORE_free);
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> intermediates(
        sk_X509_new_null(), [](STACK_OF(X509)* stack) { sk_X509_pop_free(stack, X509_free); });
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(), &X509_STORE_CTX_free);
    if (!store || !intermediates || !context)
        return false;
    for (const QSslCertificate& authority : trusted)
        if (X509Owned certificate = ToOpenSsl(authority))
            X509_STORE_add_cert(store.get(), certificate.get());  // the store takes its own reference
    const X509Owned leaf = ToOpenSsl(chain.first());
    if (!leaf)
        return false;
    for (qsizetype i = 1; i < chain.size(); ++i)
        if (X509Owned certificate = ToOpenSsl(chain[i]); certificate && sk_X509_push(intermediates.get(), certificate.get()))
            certificate.release();
    if (X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1)
        return false;
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
    X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
    const QByteArray name = host.toUtf8();
    const bool named = QHostAddress(host).isNull() ? X509_VERIFY_PARAM_set1_host(parameters, name.constData(), name.size()) == 1
                                                   : X509_VERIFY_PARAM_set1_ip_asc(parameters, name.constData()) == 1;
    return named && X509_verify_cert(context.get()) == 1;
}
