#include "core/crypto/chacha20_poly1305.h"

#include "core/crypto/crypto_error.h"

#include <memory>
#include <openssl/evp.h>

namespace kelzo::crypto {

namespace {

using ChaChaCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char *chachaBytes(QByteArrayView b) { return reinterpret_cast<const unsigned char *>(b.data()); }
unsigned char *chachaBytes(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }

ChaChaCtx startCipher(QByteArrayView key, QByteArrayView nonce, bool encrypt)
{
    if (key.size() != kChaChaKeyBytes)
        throw CryptoError(QStringLiteral("ChaCha20-Poly1305: the key must be 32 bytes"));
    if (nonce.size() != kChaChaNonceBytes)
        throw CryptoError(QStringLiteral("ChaCha20-Poly1305: the nonce must be 12 bytes"));
    ChaChaCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, chachaBytes(key), chachaBytes(nonce), encrypt ? 1 : 0) != 1)
        throw CryptoError(QStringLiteral("ChaCha20-Poly1305: cannot start the cipher: ") + lastOpenSslError());
    return ctx;
}

} // namespace

QByteArray chacha20Poly1305Seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext, QByteArrayView aad)
{
    ChaChaCtx ctx = startCipher(key, nonce, true);
    QByteArray out(plaintext.size() + kChaChaTagBytes, Qt::Uninitialized);
    int len = 0;
    int written = 0;
    bool ok = (aad.isEmpty() || EVP_CipherUpdate(ctx.get(), nullptr, &len, chachaBytes(aad), int(aad.size())) == 1)
        && (plaintext.isEmpty() || EVP_CipherUpdate(ctx.get(), chachaBytes(out), &written, chachaBytes(plaintext), int(plaintext.size())) == 1)
        && EVP_CipherFinal_ex(ctx.get(), chachaBytes(out) + written, &len) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, kChaChaTagBytes, chachaBytes(out) + plaintext.size()) == 1;
    if (!ok)
        throw CryptoError(QStringLiteral("ChaCha20-Poly1305: encryption failed: ") + lastOpenSslError());
    return out;
}

QByteArray chacha20Poly1305Open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed, QByteArrayView aad)
{
    if (sealed.size() < kChaChaTagBytes)
        throw CryptoError(QStringLiteral("Ciphertext too short for Poly1305 tag"));
    ChaChaCtx ctx = startCipher(key, nonce, false);
    const QByteArrayView body = sealed.first(sealed.size() - kChaChaTagBytes);
    QByteArray tag = sealed.last(kChaChaTagBytes).toByteArray();
    QByteArray plain(body.size(), Qt::Uninitialized);
    int len = 0;
    int written = 0;
    const bool ok = (aad.isEmpty() || EVP_CipherUpdate(ctx.get(), nullptr, &len, chachaBytes(aad), int(aad.size())) == 1)
        && (body.isEmpty() || EVP_CipherUpdate(ctx.get(), chachaBytes(plain), &written, chachaBytes(body), int(body.size())) == 1)
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, kChaChaTagBytes, tag.data()) == 1
        && EVP_CipherFinal_ex(ctx.get(), chachaBytes(plain) + written, &len) == 1;
    if (!ok) {
        lastOpenSslError();
        throw CryptoError(QStringLiteral("ChaCha20-Poly1305: the message failed authentication"));
    }
    return plain;
}

} // namespace kelzo::crypto
