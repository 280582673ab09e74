#pragma once

// The cryptography of pairing with an Apple TV, apart from any socket:
// pair-setup proves the PIN by SRP and swaps long-term Ed25519 keys;
// pair-verify proves both keys again over an X25519 exchange and yields the
// session keys. One handler per client; initialize() starts each run afresh.
#include "core/crypto/curve25519.h"
#include "core/remotes/appletv/hap_credentials.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>

namespace kelzo::appletv {

// A pairing message that cannot be accepted; the text says which check failed.
class PairingError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

class SrpAuthHandler
{
public:
    static constexpr const char *kUsername = "Pair-Setup";
    static constexpr const char *kDeviceName = "Kelzo Control";

    explicit SrpAuthHandler(QByteArray pairingId);

    const QByteArray &pairingId() const { return m_pairingId; }

    // New Ed25519 and X25519 key pairs: (Ed25519 public key, X25519 public key).
    std::pair<QByteArray, QByteArray> initialize();
    void step1(const QString &pin) { m_pin = pin; }
    // (A, M1) for the Apple TV's public value B and salt. The SRP secret is new
    // random bytes on every call. Throws PairingError or CryptoError.
    std::pair<QByteArray, QByteArray> step2(const QByteArray &serverPublic, const QByteArray &salt);
    bool verifyServerProof(const QByteArray &proof) const;
    // The encrypted data of pair-setup message 5.
    QByteArray step3();
    // The credentials from the encrypted data of pair-setup message 6.
    HapCredentials step4(const QByteArray &encryptedData);
    // The encrypted data of pair-verify message 3, after checking the Apple
    // TV's identifier and signature in message 2.
    QByteArray verify1(const HapCredentials &credentials, const QByteArray &accessoryKey, const QByteArray &encryptedData);
    // (send key, receive key) of the session.
    std::pair<QByteArray, QByteArray> verify2() const;

    // 16 random bytes as a UUID-shaped text.
    static QString randomUuid();
    static bool bytesEqual(const QByteArray &a, const QByteArray &b);
    // HKDF-SHA512, 32 bytes.
    static QByteArray hkdfExpand(const QString &info, const QString &salt, const QByteArray &inputKey);

private:
    QByteArray m_pairingId;
    std::optional<crypto::Ed25519KeyPair> m_ed25519;
    std::optional<crypto::X25519KeyPair> m_x25519;
    QByteArray m_sharedSecret;
    QByteArray m_setupKey;
    QByteArray m_publicValue;
    QByteArray m_sessionKey;
    QByteArray m_clientProof;
    std::optional<QString> m_pin;
};

} // namespace kelzo::appletv
