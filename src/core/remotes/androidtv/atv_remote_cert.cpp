/*
 * Adapts the general certificate helpers to the types and errors of the Android TV remote: it
 * makes the client identity that connections present and extracts the RSA numbers from which
 * pairing derives its secret.
 */
#include "core/remotes/androidtv/atv_remote_cert.h"

#include "core/crypto/crypto_error.h"
#include "core/crypto/self_signed_identity.h"
#include "core/remotes/androidtv/atv_remote_proto.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace kelzo::androidtv {

QCoro::Task<AtvIdentity> AtvRemoteCert::generateIdentity()
{
    // An exception does not cross the thread; the error text does.
    struct Made
    {
        crypto::SelfSignedIdentity identity;
        QString error;
    };
    const Made made = co_await QtConcurrent::run([] {
        try {
            return Made{crypto::makeSelfSignedIdentity(QStringLiteral("Kelzo Control"),
                                                       QStringLiteral("kelzo-control"), kValidDays),
                        QString()};
        } catch (const crypto::CryptoError &error) {
            // The empty identity goes with a non-empty message, and the message alone decides
            // below whether generation failed.
            return Made{{}, error.message()};
        }
    });
    // Thrown again on the awaiting side as the same type, so a caller handles it as if the key had
    // been made in place.
    if (!made.error.isEmpty())
        throw crypto::CryptoError(made.error);
    co_return AtvIdentity{made.identity.certPem, made.identity.keyPem};
}

QString AtvRemoteCert::derToPem(const QByteArray &der)
{
    return crypto::certificateDerToPem(der);
}

AtvRsaNumbers AtvRemoteCert::rsaPublicNumbers(const QString &certPem)
{
    try {
        const crypto::RsaPublicNumbers numbers = crypto::rsaPublicNumbersOfCertificate(certPem.toLatin1());
        return AtvRsaNumbers{numbers.exponent, numbers.modulus};
    } catch (const crypto::CryptoError &) {
        // The helper's own message is dropped: whatever CryptoError it raises, callers see this
        // one format error.
        throw AtvFormatError(QStringLiteral("Certificate does not contain an RSA key"));
    }
}

} // namespace kelzo::androidtv
