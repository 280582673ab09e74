#include "core/remotes/tls_trust.h"

#include "core/common/error_text.h"

#include <QDebug>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QWebSocket>
#include <algorithm>
#include <memory>

namespace kelzo {

namespace {

struct TofuState
{
    TlsPin pin;
    // The fingerprint accepted in sslErrors, checked again once encrypted.
    QString accepted;
};

QSslConfiguration withoutAuthorities(QSslConfiguration configuration)
{
    configuration.setCaCertificates({});
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

// The decision on the errors of one handshake; true when they are to be ignored.
bool decideTofu(TofuState &state, const QSslCertificate &leaf)
{
    if (leaf.isNull()) {
        if (state.pin.onRefused)
            state.pin.onRefused(QStringLiteral("no certificate"));
        return false;
    }
    const QString seen = certificateFingerprint(leaf);
    switch (evaluateCertificate(seen, state.pin.pinned)) {
    case TlsTrustDecision::rejected:
        qInfo().noquote() << QStringLiteral("TLS: refused a certificate that differs from the pinned one");
        if (state.pin.onRefused)
            state.pin.onRefused(refusedCertificateText());
        return false;
    case TlsTrustDecision::trustAndPin:
        if (state.pin.onCertFingerprintSeen)
            state.pin.onCertFingerprintSeen(seen);
        state.pin.pinned = seen;
        break;
    case TlsTrustDecision::trusted:
        break;
    }
    state.accepted = seen;
    return true;
}

// The server's own certificate among those the errors name, for when the
// socket cannot tell its peer yet: one that issued none of the others and is
// not the root of a chain. Null when the errors name only authorities: then
// nothing can be compared, and the handshake fails.
QSslCertificate leafOfErrors(const QList<QSslError> &errors)
{
    QList<QSslCertificate> named;
    for (const QSslError &error : errors)
        if (!error.certificate().isNull() && !named.contains(error.certificate()))
            named << error.certificate();
    for (const QSslError &error : errors) {
        const QSslCertificate candidate = error.certificate();
        if (candidate.isNull() || error.error() == QSslError::SelfSignedCertificateInChain)
            continue;
        const bool issuesAnother = std::any_of(named.cbegin(), named.cend(), [&candidate](const QSslCertificate &other) {
            return other != candidate && other.issuerDisplayName() == candidate.subjectDisplayName();
        });
        if (!issuesAnother)
            return candidate;
    }
    return QSslCertificate();
}

// The decision, with whatever a caller's callback throws counted as a refusal:
// nothing may leave the slot that asks for it.
bool decideTofuGuarded(TofuState &state, const QSslCertificate &leaf)
{
    try {
        return decideTofu(state, leaf);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("TLS: certificate decision failed: ") + errorText(e);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("TLS: certificate decision failed");
    }
    return false;
}

// After the handshake: the certificate in use must be the one decided on.
bool stillTheAcceptedCertificate(const TofuState &state, const QSslCertificate &leaf)
{
    return !leaf.isNull() && !state.accepted.isEmpty() && certificateFingerprint(leaf) == state.accepted;
}

} // namespace

QString certificateFingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha1).toHex());
}

TlsTrustDecision evaluateCertificate(const QString &seen, const std::optional<QString> &pinned)
{
    if (!pinned || pinned->isEmpty())
        return TlsTrustDecision::trustAndPin;
    return seen == *pinned ? TlsTrustDecision::trusted : TlsTrustDecision::rejected;
}

QString refusedCertificateText()
{
    return QStringLiteral("the TV presented a different certificate than the one trusted before. If the TV was reset, "
                          "click Re-pair.");
}

void installTofuTrust(QSslSocket *socket, TlsPin pin)
{
    auto state = std::make_shared<TofuState>();
    state->pin = std::move(pin);
    socket->setSslConfiguration(withoutAuthorities(socket->sslConfiguration()));
    QObject::connect(socket, &QSslSocket::sslErrors, socket, [socket, state](const QList<QSslError> &errors) {
        if (decideTofuGuarded(*state, socket->peerCertificate()))
            socket->ignoreSslErrors(errors);
    });
    QObject::connect(socket, &QSslSocket::encrypted, socket, [socket, state] {
        if (!stillTheAcceptedCertificate(*state, socket->peerCertificate())) {
            qWarning().noquote() << QStringLiteral("TLS: handshake finished on a certificate that was not decided on");
            if (state->pin.onRefused)
                state->pin.onRefused(refusedCertificateText());
            socket->abort();
        }
    });
}

void installTofuTrust(QWebSocket *socket, TlsPin pin)
{
    auto state = std::make_shared<TofuState>();
    state->pin = std::move(pin);
    socket->setSslConfiguration(withoutAuthorities(socket->sslConfiguration()));
    QObject::connect(socket, &QWebSocket::sslErrors, socket, [socket, state](const QList<QSslError> &errors) {
        QSslCertificate leaf = socket->sslConfiguration().peerCertificate();
        if (leaf.isNull())
            leaf = leafOfErrors(errors);
        if (decideTofuGuarded(*state, leaf))
            socket->ignoreSslErrors(errors);
    });
    QObject::connect(socket, &QWebSocket::connected, socket, [socket, state] {
        if (socket->requestUrl().scheme() == QLatin1String("wss")
            && !stillTheAcceptedCertificate(*state, socket->sslConfiguration().peerCertificate())) {
            qWarning().noquote() << QStringLiteral("TLS: WebSocket opened on a certificate that was not decided on");
            if (state->pin.onRefused)
                state->pin.onRefused(refusedCertificateText());
            socket->abort();
        }
    });
}

} // namespace kelzo
