#pragma once

// Salted password verifiers (PBKDF2-HMAC-SHA256) for passwords that are only
// ever checked, never sent: the stored form is
// "pbkdf2-sha256$<iterations>$<salt base64>$<digest base64>".
#include <QByteArrayView>
#include <QString>

namespace kelzo::crypto {

// The work factor of verifiers made now.
inline constexpr int kPasswordHashIterations = 600000;

// PBKDF2-HMAC-SHA256 of `bytes` bytes; throws KelzoException when OpenSSL fails.
QByteArray pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, int iterations, int bytes = 32);

QString hashPassword(const QString &password, int iterations = kPasswordHashIterations);
// Constant-time check of `password` against a stored verifier. A stored text
// that is not a verifier is compared as a clear password from an older record.
bool verifyPassword(const QString &password, const QString &stored);
// The same, but only a verifier can match.
bool verifyPasswordHash(const QString &password, const QString &stored);
bool isPasswordHash(const QString &stored);

} // namespace kelzo::crypto
