#pragma once

// ChaCha20-Poly1305 (RFC 8439) with a caller-chosen 12-byte nonce: the
// ciphertext is followed by the 16-byte tag.
#include <QByteArray>
#include <QByteArrayView>

namespace kelzo::crypto {

constexpr int kChaChaKeyBytes = 32;
constexpr int kChaChaNonceBytes = 12;
constexpr int kChaChaTagBytes = 16;

// Throws CryptoError for a key or nonce of the wrong size or a cipher failure.
QByteArray chacha20Poly1305Seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                                QByteArrayView aad);

// Throws CryptoError when the data is shorter than the tag, or when the tag
// does not authenticate the data under this key, nonce and associated data.
QByteArray chacha20Poly1305Open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed, QByteArrayView aad);

} // namespace kelzo::crypto
