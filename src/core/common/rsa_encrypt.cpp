/*
 * Encrypts the password's UTF-8 bytes, then percent-encodes the Base64 because its "+", "/" and
 * "=" are reserved in URIs.
 */
#include "core/common/rsa_encrypt.h"

#include <QUrl>

namespace kelzo {

QString RSAEncrypt::encrypt() const
{
    const QByteArray cipher = getPublicKey(m_modulus, m_exponent).encryptPkcs1v15(m_password.toUtf8());
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(cipher.toBase64())));
}

} // namespace kelzo
