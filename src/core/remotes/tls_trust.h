#pragma once

// Trust on first use for the TVs' self-signed certificates: the first
// certificate a TV shows is accepted and its fingerprint pinned in the
// record; from then on only that certificate is, whether a certificate
// authority would vouch for another one or not.
#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <functional>
#include <optional>

class QSslSocket;
class QWebSocket;

namespace kelzo {

enum class TlsTrustDecision { trustAndPin, trusted, rejected };

// Lower-case hexadecimal SHA-1 of the DER encoding: 40 characters.
QString certificateFingerprint(const QSslCertificate &certificate);
// Nothing (or an empty text) pinned: trustAndPin; the same text: trusted; else rejected.
TlsTrustDecision evaluateCertificate(const QString &seen, const std::optional<QString> &pinned);

struct TlsPin
{
    // The fingerprint the record holds; empty when the TV was never met.
    std::optional<QString> pinned;
    // Told the fingerprint of a certificate accepted on first contact.
    std::function<void(const QString &fingerprint)> onCertFingerprintSeen;
    // Told why a certificate was refused; the handshake then fails.
    std::function<void(const QString &reason)> onRefused;
};

// The text of a refused certificate, for the user.
QString refusedCertificateText();

// Makes the socket decide every handshake by the pin: the certificate
// authorities are left out so that every leaf certificate comes to the
// decision, and only the errors of an accepted certificate are ignored.
void installTofuTrust(QSslSocket *socket, TlsPin pin);
void installTofuTrust(QWebSocket *socket, TlsPin pin);

} // namespace kelzo
