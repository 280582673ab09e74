#include "core/crypto/self_signed_identity.h"

#include "core/crypto/crypto_error.h"
#include "core/crypto/secure_random.h"

#include <QStringList>
#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace kelzo::crypto {

namespace {

template <typename T, void (*Free)(T *)>
struct IdentityDeleter {
    void operator()(T *p) const { Free(p); }
};
using IdentityPkeyPtr = std::unique_ptr<EVP_PKEY, IdentityDeleter<EVP_PKEY, EVP_PKEY_free>>;
using IdentityX509Ptr = std::unique_ptr<X509, IdentityDeleter<X509, X509_free>>;
using IdentityBioPtr = std::unique_ptr<BIO, IdentityDeleter<BIO, BIO_free_all>>;
using IdentityBignumPtr = std::unique_ptr<BIGNUM, IdentityDeleter<BIGNUM, BN_free>>;
using IdentityExtensionPtr = std::unique_ptr<X509_EXTENSION, IdentityDeleter<X509_EXTENSION, X509_EXTENSION_free>>;

[[noreturn]] void identityFail(const QString &what)
{
    throw CryptoError(what + QStringLiteral(": ") + lastOpenSslError());
}

QString identityBioText(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QString::fromLatin1(data, size);
}

QByteArray identityUnsignedBytes(const BIGNUM *value)
{
    if (BN_is_zero(value))
        return QByteArray(1, '\0');
    QByteArray out(BN_num_bytes(value), '\0');
    BN_bn2bin(value, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

} // namespace

SelfSignedIdentity makeSelfSignedIdentity(const QString &commonName, const QString &dnsName, int validDays)
{
    IdentityPkeyPtr key(EVP_RSA_gen(2048));
    if (!key)
        identityFail(QStringLiteral("RSA key generation failed"));

    IdentityX509Ptr cert(X509_new());
    if (!cert || X509_set_version(cert.get(), X509_VERSION_3) != 1)
        identityFail(QStringLiteral("Certificate creation failed"));

    QByteArray serialBytes = secureRandomBytes(16);
    IdentityBignumPtr serial(BN_bin2bn(reinterpret_cast<const unsigned char *>(serialBytes.constData()),
                               int(serialBytes.size()), nullptr));
    if (!serial || (BN_is_zero(serial.get()) && !BN_one(serial.get()))
        || !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())))
        identityFail(QStringLiteral("Certificate serial failed"));

    const QByteArray cn = commonName.toUtf8();
    X509_NAME *name = X509_get_subject_name(cert.get());
    if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn.constData()),
                                   int(cn.size()), -1, 0) != 1
        || X509_set_issuer_name(cert.get(), name) != 1)
        identityFail(QStringLiteral("Certificate name failed"));

    if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0)
        || !X509_time_adj_ex(X509_getm_notAfter(cert.get()), validDays, 0, nullptr))
        identityFail(QStringLiteral("Certificate validity failed"));
    if (X509_set_pubkey(cert.get(), key.get()) != 1)
        identityFail(QStringLiteral("Certificate key failed"));

    const QByteArray san = QByteArrayLiteral("DNS:") + dnsName.toUtf8();
    IdentityExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, san.constData()));
    if (!extension || X509_add_ext(cert.get(), extension.get(), -1) != 1)
        identityFail(QStringLiteral("Certificate subject alternative name failed"));
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        identityFail(QStringLiteral("Certificate signing failed"));

    IdentityBioPtr certBio(BIO_new(BIO_s_mem()));
    IdentityBioPtr keyBio(BIO_new(BIO_s_mem()));
    if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), cert.get()) != 1
        || PEM_write_bio_PKCS8PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        identityFail(QStringLiteral("PEM encoding failed"));
    return SelfSignedIdentity{identityBioText(certBio.get()), identityBioText(keyBio.get())};
}

RsaPublicNumbers rsaPublicNumbersOfCertificate(const QByteArray &certPem)
{
    IdentityBioPtr bio(BIO_new_mem_buf(certPem.constData(), int(certPem.size())));
    IdentityX509Ptr cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!cert)
        identityFail(QStringLiteral("Certificate could not be read"));
    EVP_PKEY *key = X509_get0_pubkey(cert.get());
    BIGNUM *n = nullptr;
    BIGNUM *e = nullptr;
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA
        || EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) != 1
        || EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e) != 1) {
        BN_free(n);
        BN_free(e);
        lastOpenSslError();
        throw CryptoError(QStringLiteral("Certificate does not contain an RSA key"));
    }
    IdentityBignumPtr modulus(n);
    IdentityBignumPtr exponent(e);
    return RsaPublicNumbers{identityUnsignedBytes(exponent.get()), identityUnsignedBytes(modulus.get())};
}

QString certificateDerToPem(const QByteArray &der)
{
    const QString base64 = QString::fromLatin1(der.toBase64());
    QStringList lines{QStringLiteral("-----BEGIN CERTIFICATE-----")};
    for (qsizetype at = 0; at < base64.size(); at += 64)
        lines.append(base64.mid(at, 64));
    lines.append(QStringLiteral("-----END CERTIFICATE-----"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace kelzo::crypto
