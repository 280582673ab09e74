#pragma once

// Message digests, HMAC and the comparison of secrets.
#include <QByteArray>
#include <QByteArrayView>

namespace kelzo::crypto {

enum class DigestAlgorithm { md5, sha1, sha256, sha512 };

QByteArray digest(DigestAlgorithm algorithm, QByteArrayView data);
inline QByteArray md5(QByteArrayView data) { return digest(DigestAlgorithm::md5, data); }
inline QByteArray sha1(QByteArrayView data) { return digest(DigestAlgorithm::sha1, data); }
inline QByteArray sha256(QByteArrayView data) { return digest(DigestAlgorithm::sha256, data); }
inline QByteArray sha512(QByteArrayView data) { return digest(DigestAlgorithm::sha512, data); }

QByteArray hmac(DigestAlgorithm algorithm, QByteArrayView key, QByteArrayView data);

// Compares in time that depends only on the lengths, so a secret's content
// cannot be probed by timing.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

} // namespace kelzo::crypto
