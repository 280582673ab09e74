#include "core/crypto/aes_gcm.h"

#include "core/crypto/crypto_error.h"
#include "core/crypto/secure_random.h"

#include <memory>
#include <openssl/evp.h>

namespace kelzo::crypto {

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx newCtx()
{
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw CryptoError(QStringLiteral("AES-GCM: cannot allocate a cipher context"));
    return ctx;
}

// Fetched once: an implicit fetch at every use takes the provider store's
// lock, which the threads of one long read wait on in turn.
const EVP_CIPHER *aes256Gcm()
{
    static const EVP_CIPHER *const cipher = [] {
        const EVP_CIPHER *fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
        return fetched ? fetched : EVP_aes_256_gcm();
    }();
    return cipher;
}

const unsigned char *bytes(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }
unsigned char *bytes(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }

} // namespace

void aesGcmPrepare() { aes256Gcm(); }

QByteArray aesGcmNewKey() { return secureRandomBytes(kAesGcmKeyBytes); }

QByteArray aesGcmSeal(const QByteArray &key, const QByteArray &plaintext, const QByteArray &aad)
{
    if (key.size() != kAesGcmKeyBytes)
        throw CryptoError(QStringLiteral("AES-GCM: the key must be 32 bytes"));
    QByteArray out = secureRandomBytes(kAesGcmNonceBytes);
    out.resize(kAesGcmNonceBytes + plaintext.size() + kAesGcmTagBytes);
    unsigned char *nonce = bytes(out);
    CipherCtx ctx = newCtx();
    int len = 0;
    bool ok = EVP_EncryptInit_ex(ctx.get(), aes256Gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kAesGcmNonceBytes, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) == 1
        && (aad.isEmpty() || EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(aad), aad.size()) == 1);
    unsigned char *body = nonce + kAesGcmNonceBytes;
    int written = 0;
    ok = ok && (plaintext.isEmpty() || EVP_EncryptUpdate(ctx.get(), body, &written, bytes(plaintext), plaintext.size()) == 1);
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), body + written, &len) == 1;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kAesGcmTagBytes, body + plaintext.size()) == 1;
    if (!ok)
        throw CryptoError(QStringLiteral("AES-GCM: encryption failed"));
    return out;
}

std::optional<QByteArray> aesGcmOpen(const QByteArray &key, const QByteArray &sealed, const QByteArray &aad)
{
    if (key.size() != kAesGcmKeyBytes || sealed.size() < kAesGcmNonceBytes + kAesGcmTagBytes)
        return std::nullopt;
    const int bodySize = int(sealed.size()) - kAesGcmNonceBytes - kAesGcmTagBytes;
    const unsigned char *nonce = bytes(sealed);
    const unsigned char *body = nonce + kAesGcmNonceBytes;
    QByteArray tag = sealed.right(kAesGcmTagBytes);
    QByteArray plain(bodySize, Qt::Uninitialized);
    CipherCtx ctx = newCtx();
    int len = 0;
    int written = 0;
    bool ok = EVP_DecryptInit_ex(ctx.get(), aes256Gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kAesGcmNonceBytes, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) == 1
        && (aad.isEmpty() || EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(aad), aad.size()) == 1)
        && (bodySize == 0 || EVP_DecryptUpdate(ctx.get(), bytes(plain), &written, body, bodySize) == 1)
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kAesGcmTagBytes, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + written, &len) == 1;
    if (!ok)
        return std::nullopt;
    return plain;
}

} // namespace kelzo::crypto
