#pragma once

// A client identity for TLS peers that ask for a certificate: an RSA key pair
// and a self-signed X.509 v3 certificate, both as PEM, and the RSA numbers
// read back out of a certificate.
#include <QByteArray>
#include <QString>

namespace kelzo::crypto {

struct SelfSignedIdentity
{
    QString certPem;
    // Unencrypted PKCS#8.
    QString keyPem;
};

struct RsaPublicNumbers
{
    // Big-endian unsigned, shortest form: no sign byte, zero as one 0x00 byte.
    QByteArray exponent;
    QByteArray modulus;
};

// RSA-2048 with exponent 65537; subject and issuer CN = commonName, one
// subject-alternative DNS name, valid from now for validDays, serial from 16
// random bytes, signed with SHA-256. Takes a noticeable time: run it off the
// event loop. Throws CryptoError.
SelfSignedIdentity makeSelfSignedIdentity(const QString &commonName, const QString &dnsName, int validDays);

// Throws CryptoError when the PEM is not a certificate or its key is not RSA
// ("Certificate does not contain an RSA key").
RsaPublicNumbers rsaPublicNumbersOfCertificate(const QByteArray &certPem);

// PEM of a DER certificate: 64-character lines, no line feed after the end marker.
QString certificateDerToPem(const QByteArray &der);

} // namespace kelzo::crypto
