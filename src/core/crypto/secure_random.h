#pragma once

#include <QByteArray>

namespace kelzo::crypto {

// Bytes from the operating system's secure random source (through OpenSSL).
// Throws CryptoError when the source fails.
QByteArray secureRandomBytes(qsizetype count);

} // namespace kelzo::crypto
