#include "core/crypto/rsa_public_key.h"

#include "core/crypto/crypto_error.h"

#include <QRegularExpression>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

namespace kelzo::crypto {

namespace {

template <typename T, void (*Free)(T *)>
struct Deleter {
    void operator()(T *p) const { Free(p); }
};
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ParamBuildPtr = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using ParamsPtr = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using ContextPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;

BignumPtr parseHex(const QString &text, const char *what)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    if (text.isEmpty())
        throw CryptoError(QStringLiteral("RSA public key: the %1 is empty").arg(QLatin1String(what)));
    if (!hex.match(text).hasMatch())
        throw CryptoError(QStringLiteral("RSA public key: the %1 is not hexadecimal").arg(QLatin1String(what)));
    BIGNUM *value = nullptr;
    const QByteArray latin = text.toLatin1();
    if (BN_hex2bn(&value, latin.constData()) == 0)
        throw CryptoError(QStringLiteral("RSA public key: ") + lastOpenSslError());
    return BignumPtr(value);
}

} // namespace

RsaPublicKey RsaPublicKey::fromHex(const QString &modulusHex, const QString &exponentHex)
{
    const BignumPtr n = parseHex(modulusHex, "modulus");
    const BignumPtr e = parseHex(exponentHex, "exponent");
    if (BN_is_zero(n.get()) || BN_is_zero(e.get()))
        throw CryptoError(QStringLiteral("RSA public key: the modulus and the exponent must not be zero"));

    ParamBuildPtr build(OSSL_PARAM_BLD_new());
    if (!build || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get())
        || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()))
        throw CryptoError(QStringLiteral("RSA public key: ") + lastOpenSslError());
    ParamsPtr params(OSSL_PARAM_BLD_to_param(build.get()));
    ContextPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY *key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0
        || EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0 || !key)
        throw CryptoError(QStringLiteral("RSA public key refused: ") + lastOpenSslError());
    return RsaPublicKey(std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free));
}

int RsaPublicKey::sizeInBytes() const
{
    return EVP_PKEY_get_size(m_key.get());
}

QByteArray RsaPublicKey::encryptPkcs1v15(const QByteArray &message) const
{
    const int limit = sizeInBytes() - 11;
    if (message.size() > limit)
        throw CryptoError(QStringLiteral("Message too long for RSAES-PKCS1-v1_5: %1 bytes, at most %2")
                              .arg(message.size())
                              .arg(qMax(limit, 0)));
    ContextPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, m_key.get(), nullptr));
    if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        throw CryptoError(QStringLiteral("RSA encryption failed: ") + lastOpenSslError());
    const auto *in = reinterpret_cast<const unsigned char *>(message.constData());
    size_t size = 0;
    if (EVP_PKEY_encrypt(context.get(), nullptr, &size, in, size_t(message.size())) <= 0)
        throw CryptoError(QStringLiteral("RSA encryption failed: ") + lastOpenSslError());
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char *>(out.data()), &size, in,
                         size_t(message.size())) <= 0)
        throw CryptoError(QStringLiteral("RSA encryption failed: ") + lastOpenSslError());
    out.truncate(qsizetype(size));
    return out;
}

} // namespace kelzo::crypto
