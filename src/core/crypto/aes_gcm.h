#pragma once

// AES-256-GCM sealing of small records with OpenSSL: a fresh 12-byte nonce per
// record, the 16-byte tag appended, associated data bound into the tag.
#include <QByteArray>
#include <optional>

namespace kelzo::crypto {

constexpr int kAesGcmKeyBytes = 32;
constexpr int kAesGcmNonceBytes = 12;
constexpr int kAesGcmTagBytes = 16;

// Loads the cipher, which the first seal or open otherwise does; any thread.
void aesGcmPrepare();

// A new random 256-bit key. Throws CryptoError when the random source fails.
QByteArray aesGcmNewKey();

// nonce | ciphertext | tag. Throws CryptoError for a key of the wrong size
// or a cipher failure.
QByteArray aesGcmSeal(const QByteArray &key, const QByteArray &plaintext, const QByteArray &aad);

// The plaintext, or nothing when the sealed text is too short, was altered, or
// was sealed with another key or other associated data.
std::optional<QByteArray> aesGcmOpen(const QByteArray &key, const QByteArray &sealed, const QByteArray &aad);

} // namespace kelzo::crypto
