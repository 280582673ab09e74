/*
 * Seals and opens messages with ChaCha20-Poly1305, with the nonce taken from the caller, a message
 * name or a counter per direction. Both ends must count the same messages in the same order, or
 * the tags stop matching.
 */
#include "core/remotes/appletv/chacha20_layer.h"

#include "core/crypto/chacha20_poly1305.h"
#include "core/crypto/crypto_error.h"

#include <utility>

namespace kelzo::appletv {

Chacha20Layer::Chacha20Layer(QByteArray sendKey, QByteArray receiveKey)
    : m_sendKey(std::move(sendKey)), m_receiveKey(std::move(receiveKey))
{
}

QByteArray Chacha20Layer::encrypt(const QByteArray &plaintext, const QByteArray &aad, const std::optional<QByteArray> &nonce)
{
    // The counter advances before sealing, so a call that throws uses up its number too.
    const QByteArray used = nonce ? *nonce : counterNonce(m_sendCounter++);
    return crypto::chacha20Poly1305Seal(m_sendKey, used, plaintext, aad);
}

QByteArray Chacha20Layer::decrypt(const QByteArray &data, const QByteArray &aad, const std::optional<QByteArray> &nonce)
{
    const QByteArray used = nonce ? *nonce : counterNonce(m_receiveCounter++);
    return crypto::chacha20Poly1305Open(m_receiveKey, used, data, aad);
}

QByteArray Chacha20Layer::encryptNamed(const QByteArray &plaintext, const QString &name)
{
    return encrypt(plaintext, {}, namedNonce(name));
}

QByteArray Chacha20Layer::decryptNamed(const QByteArray &data, const QString &name)
{
    return decrypt(data, {}, namedNonce(name));
}

QByteArray Chacha20Layer::namedNonce(const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    if (bytes.size() >= 12)
        return bytes.right(12);
    // A name of 8 bytes gets four zero bytes in front; one of 14 loses its first two.
    return QByteArray(12 - bytes.size(), '\0') + bytes;
}

QByteArray Chacha20Layer::counterNonce(quint64 counter)
{
    QByteArray out(12, '\0');
    // Lowest byte first: counter 258 gives 02 01 and then ten zero bytes.
    for (int i = 0; i < 8; ++i)
        out[i] = char((counter >> (8 * i)) & 0xFF);
    return out;
}

} // namespace kelzo::appletv
