#include "core/crypto/hkdf.h"

#include "core/crypto/crypto_error.h"

namespace kelzo::crypto {

QByteArray hkdf(DigestAlgorithm algorithm, QByteArrayView inputKey, QByteArrayView salt, QByteArrayView info,
                qsizetype length)
{
    const QByteArray prk = hmac(algorithm, salt, inputKey);
    if (length < 0 || length > 255 * prk.size())
        throw CryptoError(QStringLiteral("HKDF: output length %1 is out of range").arg(length));
    QByteArray out;
    QByteArray block;
    for (int counter = 1; out.size() < length; ++counter) {
        QByteArray input = block;
        input.append(info.data(), info.size());
        input.append(char(counter));
        block = hmac(algorithm, prk, input);
        out += block;
    }
    out.truncate(length);
    return out;
}

} // namespace kelzo::crypto
