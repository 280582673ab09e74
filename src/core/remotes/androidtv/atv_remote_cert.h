#pragma once

// The client identity of the Android TV remote protocol (an RSA key pair and
// a self-signed certificate, as PEM), and the numbers of the pairing secret.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace kelzo::androidtv {

struct AtvIdentity
{
    QString certPem;
    QString keyPem;
};

struct AtvRsaNumbers
{
    // Big-endian unsigned, shortest form.
    QByteArray exponent;
    QByteArray modulus;
};

class AtvRemoteCert
{
public:
    static constexpr int kValidDays = 3650;

    // RSA-2048, CN "Kelzo Control", SAN DNS:kelzo-control, 3650 days. The key
    // is made on a worker thread, so the event loop keeps running.
    static QCoro::Task<AtvIdentity> generateIdentity();
    static QString derToPem(const QByteArray &der);
    // Throws AtvFormatError "Certificate does not contain an RSA key".
    static AtvRsaNumbers rsaPublicNumbers(const QString &certPem);
};

} // namespace kelzo::androidtv
