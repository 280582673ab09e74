#pragma once

// AES-128 in CBC mode over whole blocks; the caller pads.
#include <QByteArray>

namespace kelzo::crypto {

// Throws CryptoError for a 16-byte key or IV of another size, or input that is
// not a multiple of 16 bytes.
QByteArray aes128CbcEncryptBlocks(const QByteArray &key, const QByteArray &iv, const QByteArray &plain);
QByteArray aes128CbcDecryptBlocks(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher);

} // namespace kelzo::crypto
