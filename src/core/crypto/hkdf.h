#pragma once

// HKDF (RFC 5869): extract with the salt, expand with the info text.
#include "core/crypto/digest.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kelzo::crypto {

// `length` bytes of output key material; an empty salt acts as the digest's
// length of zero bytes. Throws CryptoError for a length above 255 digests.
QByteArray hkdf(DigestAlgorithm algorithm, QByteArrayView inputKey, QByteArrayView salt, QByteArrayView info,
                qsizetype length);

} // namespace kelzo::crypto
