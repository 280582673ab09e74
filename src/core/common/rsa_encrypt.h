#pragma once

#include "core/crypto/rsa_public_key.h"

#include <QString>

namespace kelzo {

// A password encrypted under a managed switch's RSA public key, as the
// switch's login and account forms expect it.
class RSAEncrypt
{
public:
    RSAEncrypt(QString password, QString modulusHex, QString exponentHex)
        : m_password(std::move(password)), m_modulus(std::move(modulusHex)), m_exponent(std::move(exponentHex)) {}

    // Base64 of the PKCS#1 v1.5 ciphertext, percent-encoded as a URI component.
    // Throws crypto::CryptoError for a missing or malformed key (an empty
    // modulus included: the password is never sent in the clear) and for a
    // password longer than the key allows.
    QString encrypt() const;

    static crypto::RsaPublicKey getPublicKey(const QString &modulusHex, const QString &exponentHex)
    {
        return crypto::RsaPublicKey::fromHex(modulusHex, exponentHex);
    }

private:
    QString m_password;
    QString m_modulus;
    QString m_exponent;
};

} // namespace kelzo
