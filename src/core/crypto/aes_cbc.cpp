#include "core/crypto/aes_cbc.h"

#include "core/crypto/crypto_error.h"

#include <memory>
#include <openssl/evp.h>

namespace kelzo::crypto {

namespace {

QByteArray aesCbcRun(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &input)
{
    if (key.size() != 16 || iv.size() != 16)
        throw CryptoError(QStringLiteral("AES-CBC: the key and the IV must be 16 bytes"));
    if (input.size() % 16 != 0)
        throw CryptoError(QStringLiteral("AES-CBC: the input must be whole 16-byte blocks"));
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    QByteArray out(input.size(), '\0');
    int written = 0;
    int last = 0;
    const bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) == 1
        && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1
        && (input.isEmpty()
            || EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &written,
                                reinterpret_cast<const unsigned char *>(input.constData()), int(input.size())) == 1)
        && EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + written, &last) == 1;
    if (!ok)
        throw CryptoError(QStringLiteral("AES-CBC failed: ") + lastOpenSslError());
    return out;
}

} // namespace

QByteArray aes128CbcEncryptBlocks(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    return aesCbcRun(true, key, iv, plain);
}

QByteArray aes128CbcDecryptBlocks(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher)
{
    return aesCbcRun(false, key, iv, cipher);
}

} // namespace kelzo::crypto
