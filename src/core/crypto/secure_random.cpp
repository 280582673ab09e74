#include "core/crypto/secure_random.h"

#include "core/crypto/crypto_error.h"

#include <openssl/err.h>
#include <openssl/rand.h>

namespace kelzo::crypto {

QString lastOpenSslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("unknown error");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

QByteArray secureRandomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), int(count)) != 1)
        throw CryptoError(QStringLiteral("Secure random source failed: ") + lastOpenSslError());
    return bytes;
}

} // namespace kelzo::crypto
