#include "core/crypto/curve25519.h"

#include "core/crypto/crypto_error.h"

#include <memory>
#include <openssl/evp.h>

namespace kelzo::crypto {

namespace {

using Pkey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

constexpr int kKeyBytes = 32;
constexpr int kSignatureBytes = 64;

const unsigned char *curveBytes(QByteArrayView b) { return reinterpret_cast<const unsigned char *>(b.data()); }

[[noreturn]] void curveFail(const QString &what)
{
    throw CryptoError(what + QStringLiteral(": ") + lastOpenSslError());
}

Pkey generate(int type)
{
    EVP_PKEY *raw = nullptr;
    PkeyCtx ctx(EVP_PKEY_CTX_new_id(type, nullptr), &EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        curveFail(QStringLiteral("Key generation failed"));
    return Pkey(raw, &EVP_PKEY_free);
}

Pkey privateKey(int type, QByteArrayView raw)
{
    if (raw.size() != kKeyBytes)
        throw CryptoError(QStringLiteral("A private key must be 32 bytes"));
    Pkey key(EVP_PKEY_new_raw_private_key(type, nullptr, curveBytes(raw), size_t(raw.size())), &EVP_PKEY_free);
    if (!key)
        curveFail(QStringLiteral("Cannot read the private key"));
    return key;
}

QByteArray rawKey(EVP_PKEY *key, bool isPrivate)
{
    QByteArray out(kKeyBytes, Qt::Uninitialized);
    size_t size = size_t(out.size());
    auto *target = reinterpret_cast<unsigned char *>(out.data());
    const int ok = isPrivate ? EVP_PKEY_get_raw_private_key(key, target, &size) : EVP_PKEY_get_raw_public_key(key, target, &size);
    if (ok != 1 || size != size_t(kKeyBytes))
        curveFail(QStringLiteral("Cannot export the key"));
    return out;
}

} // namespace

Ed25519KeyPair ed25519Generate()
{
    Pkey key = generate(EVP_PKEY_ED25519);
    return {rawKey(key.get(), true), rawKey(key.get(), false)};
}

Ed25519KeyPair ed25519FromSeed(QByteArrayView seed)
{
    Pkey key = privateKey(EVP_PKEY_ED25519, seed);
    return {seed.toByteArray(), rawKey(key.get(), false)};
}

QByteArray ed25519Sign(QByteArrayView seed, QByteArrayView message)
{
    Pkey key = privateKey(EVP_PKEY_ED25519, seed);
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(kSignatureBytes, Qt::Uninitialized);
    size_t size = size_t(signature.size());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &size, curveBytes(message),
                          size_t(message.size())) != 1)
        curveFail(QStringLiteral("Signing failed"));
    signature.truncate(qsizetype(size));
    return signature;
}

bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature)
{
    if (publicKey.size() != kKeyBytes || signature.size() != kSignatureBytes)
        return false;
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, curveBytes(publicKey), size_t(publicKey.size())),
             &EVP_PKEY_free);
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const bool ok = key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(ctx.get(), curveBytes(signature), size_t(signature.size()), curveBytes(message), size_t(message.size())) == 1;
    if (!ok)
        lastOpenSslError();
    return ok;
}

X25519KeyPair x25519Generate()
{
    Pkey key = generate(EVP_PKEY_X25519);
    return {rawKey(key.get(), true), rawKey(key.get(), false)};
}

QByteArray x25519SharedSecret(QByteArrayView privateKeyBytes, QByteArrayView peerPublicKey)
{
    if (peerPublicKey.size() != kKeyBytes)
        throw CryptoError(QStringLiteral("An X25519 public key must be 32 bytes"));
    Pkey own = privateKey(EVP_PKEY_X25519, privateKeyBytes);
    Pkey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, curveBytes(peerPublicKey), size_t(peerPublicKey.size())),
              &EVP_PKEY_free);
    if (!peer)
        curveFail(QStringLiteral("Cannot read the X25519 public key"));
    PkeyCtx ctx(EVP_PKEY_CTX_new(own.get(), nullptr), &EVP_PKEY_CTX_free);
    QByteArray secret(kKeyBytes, Qt::Uninitialized);
    size_t size = size_t(secret.size());
    // OpenSSL refuses a peer key that yields the all-zero secret.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1
        || EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char *>(secret.data()), &size) != 1 || size != size_t(kKeyBytes))
        curveFail(QStringLiteral("X25519 key agreement failed"));
    return secret;
}

} // namespace kelzo::crypto
