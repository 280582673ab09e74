#include "core/crypto/digest.h"

#include "core/crypto/crypto_error.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace kelzo::crypto {

namespace {

const EVP_MD *evpDigest(DigestAlgorithm algorithm)
{
    switch (algorithm) {
    case DigestAlgorithm::md5:
        return EVP_md5();
    case DigestAlgorithm::sha1:
        return EVP_sha1();
    case DigestAlgorithm::sha256:
        return EVP_sha256();
    case DigestAlgorithm::sha512:
        return EVP_sha512();
    }
    return nullptr;
}

const unsigned char *bytes(QByteArrayView data)
{
    return reinterpret_cast<const unsigned char *>(data.data());
}

} // namespace

QByteArray digest(DigestAlgorithm algorithm, QByteArrayView data)
{
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    if (EVP_Digest(data.data(), size_t(data.size()), reinterpret_cast<unsigned char *>(out.data()), &size,
                   evpDigest(algorithm), nullptr) != 1)
        throw CryptoError(QStringLiteral("Digest failed: ") + lastOpenSslError());
    out.truncate(size);
    return out;
}

QByteArray hmac(DigestAlgorithm algorithm, QByteArrayView key, QByteArrayView data)
{
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    static const unsigned char empty = 0;
    if (!HMAC(evpDigest(algorithm), key.isEmpty() ? &empty : bytes(key), int(key.size()), bytes(data),
              size_t(data.size()), reinterpret_cast<unsigned char *>(out.data()), &size))
        throw CryptoError(QStringLiteral("HMAC failed: ") + lastOpenSslError());
    out.truncate(size);
    return out;
}

bool constantTimeEquals(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    return a.isEmpty() || CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

} // namespace kelzo::crypto
