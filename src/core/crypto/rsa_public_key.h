#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

using EVP_PKEY = struct evp_pkey_st;

namespace kelzo::crypto {

// An RSA public key made from its modulus and exponent, for encryption only.
class RsaPublicKey
{
public:
    // Both texts are hexadecimal digits, most significant first, without a
    // prefix. Throws CryptoError for an empty or non-hexadecimal text and for
    // a key the crypto library refuses.
    static RsaPublicKey fromHex(const QString &modulusHex, const QString &exponentHex);

    // The modulus length in bytes, which is the length of every ciphertext.
    int sizeInBytes() const;

    // RSAES-PKCS1-v1_5 (RFC 8017) with fresh random padding on every call.
    // Throws CryptoError when the message is longer than sizeInBytes() - 11.
    QByteArray encryptPkcs1v15(const QByteArray &message) const;

private:
    explicit RsaPublicKey(std::shared_ptr<EVP_PKEY> key) : m_key(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> m_key;
};

} // namespace kelzo::crypto
