#pragma once

// ChaCha20-Poly1305 for Companion traffic: one key per direction, each with a
// 64-bit message counter used as the nonce; pairing messages use nonces made
// from their names instead and leave the counters alone.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kelzo::appletv {

class Chacha20Layer
{
public:
    Chacha20Layer(QByteArray sendKey, QByteArray receiveKey);
    // The same key both ways, for pairing messages.
    static Chacha20Layer shared(const QByteArray &key) { return Chacha20Layer(key, key); }

    // Without a nonce, the direction's counter is the nonce and advances.
    // Throws CryptoError.
    QByteArray encrypt(const QByteArray &plaintext, const QByteArray &aad = {},
                       const std::optional<QByteArray> &nonce = std::nullopt);
    // Throws CryptoError for data shorter than the tag or a tag that does not
    // authenticate; the counter has advanced either way.
    QByteArray decrypt(const QByteArray &data, const QByteArray &aad = {},
                       const std::optional<QByteArray> &nonce = std::nullopt);
    QByteArray encryptNamed(const QByteArray &plaintext, const QString &name);
    QByteArray decryptNamed(const QByteArray &data, const QString &name);

    // The name's UTF-8 bytes, the last 12 of them, zero-padded on the left to 12.
    static QByteArray namedNonce(const QString &name);
    static QByteArray counterNonce(quint64 counter);

    quint64 sendCounter() const { return m_sendCounter; }
    quint64 receiveCounter() const { return m_receiveCounter; }

private:
    QByteArray m_sendKey;
    QByteArray m_receiveKey;
    quint64 m_sendCounter = 0;
    quint64 m_receiveCounter = 0;
};

} // namespace kelzo::appletv
