/*
 * Holds the state of the two pairing conversations from one message to the next; the caller moves
 * the bytes. Pair-setup runs initialize(), step1(), step2(), verifyServerProof(), step3() and
 * step4(): step2 leaves the SRP session key, step3 derives the setup key from it, and step4
 * decrypts with that. Pair-verify runs initialize(), verify1() and verify2(), linked by the X25519
 * shared secret.
 */
#include "core/remotes/appletv/srp_auth_handler.h"

#include "core/crypto/digest.h"
#include "core/crypto/hkdf.h"
#include "core/crypto/secure_random.h"
#include "core/crypto/srp6a.h"
#include "core/remotes/appletv/chacha20_layer.h"
#include "core/remotes/appletv/hap_tlv.h"
#include "core/remotes/appletv/opack.h"

namespace kelzo::appletv {

SrpAuthHandler::SrpAuthHandler(QByteArray pairingId) : m_pairingId(std::move(pairingId)) {}

// Clears what an earlier run derived, so step3, step4 and verify2 throw until the calls they
// depend on have run again. The PIN and the pairing id stay, so step1 may come before or after
// this call.
std::pair<QByteArray, QByteArray> SrpAuthHandler::initialize()
{
    m_ed25519 = crypto::ed25519Generate();
    m_x25519 = crypto::x25519Generate();
    m_sharedSecret.clear();
    m_setupKey.clear();
    m_publicValue.clear();
    m_sessionKey.clear();
    m_clientProof.clear();
    return {m_ed25519->publicKey, m_x25519->publicKey};
}

std::pair<QByteArray, QByteArray> SrpAuthHandler::step2(const QByteArray &serverPublic, const QByteArray &salt)
{
    if (!m_pin || !m_ed25519)
        throw PairingError(QStringLiteral("Call initialize() and step1(pin) first"));
    // Each call draws a new private value, so A, M1 and the session key belong together and
    // replace those of the call before.
    const crypto::Srp6aClientValues values = crypto::srp6aClient(QByteArray(kUsername), m_pin->toUtf8(), salt, serverPublic,
                                                                 crypto::srpNewPrivateValue());
    m_publicValue = values.publicValue;
    m_sessionKey = values.sessionKey;
    m_clientProof = values.clientProof;
    return {m_publicValue, m_clientProof};
}

bool SrpAuthHandler::verifyServerProof(const QByteArray &proof) const
{
    if (m_publicValue.isEmpty() || m_clientProof.isEmpty() || m_sessionKey.isEmpty())
        return false;
    // Recomputes the proof from A, M1 and the session key; a match shows that the server reached
    // the same session key.
    return bytesEqual(crypto::srp6aServerProof(m_publicValue, m_clientProof, m_sessionKey), proof);
}

QByteArray SrpAuthHandler::step3()
{
    if (m_sessionKey.isEmpty() || !m_ed25519)
        throw PairingError(QStringLiteral("SRP session not ready"));
    // Derived from the session key, x ties the signature below to this SRP run: another session
    // key gives a different signed text for the same id and public key.
    const QByteArray x = hkdfExpand(QStringLiteral("Pair-Setup-Controller-Sign-Info"),
                                    QStringLiteral("Pair-Setup-Controller-Sign-Salt"), m_sessionKey);
    // Kept in the object because step4 decrypts the reply with it.
    m_setupKey = hkdfExpand(QStringLiteral("Pair-Setup-Encrypt-Info"), QStringLiteral("Pair-Setup-Encrypt-Salt"), m_sessionKey);
    const QByteArray signature = crypto::ed25519Sign(m_ed25519->seed, x + m_pairingId + m_ed25519->publicKey);
    const QByteArray nameRecord = Opack::pack(OpackMap{{QStringLiteral("name"), QString::fromUtf8(kDeviceName)}});
    const QByteArray tlv = HapTlv::write({{hap_tlv_type::identifier, m_pairingId},
                                          {hap_tlv_type::publicKey, m_ed25519->publicKey},
                                          {hap_tlv_type::signature, signature},
                                          {hap_tlv_type::name, nameRecord}});
    return Chacha20Layer::shared(m_setupKey).encryptNamed(tlv, QStringLiteral("PS-Msg05"));
}

HapCredentials SrpAuthHandler::step4(const QByteArray &encryptedData)
{
    if (m_setupKey.isEmpty() || !m_ed25519)
        throw PairingError(QStringLiteral("SRP session not ready"));
    const HapTlvMap tlv =
        HapTlv::read(Chacha20Layer::shared(m_setupKey).decryptNamed(encryptedData, QStringLiteral("PS-Msg06")));
    if (!tlv.contains(hap_tlv_type::identifier) || !tlv.contains(hap_tlv_type::publicKey))
        throw PairingError(QStringLiteral("PS-Msg06 missing identifier/public key"));
    // Joins the accessory's public key and id from the message with our own seed and id, which is
    // what verify1 needs to check and to sign without the PIN.
    return HapCredentials{tlv.value(hap_tlv_type::publicKey), m_ed25519->seed, tlv.value(hap_tlv_type::identifier),
                          m_pairingId};
}

QByteArray SrpAuthHandler::verify1(const HapCredentials &credentials, const QByteArray &accessoryKey,
                                   const QByteArray &encryptedData)
{
    if (!m_x25519)
        throw PairingError(QStringLiteral("Call initialize() first"));
    m_sharedSecret = crypto::x25519SharedSecret(m_x25519->privateKey, accessoryKey);
    Chacha20Layer layer = Chacha20Layer::shared(
        hkdfExpand(QStringLiteral("Pair-Verify-Encrypt-Info"), QStringLiteral("Pair-Verify-Encrypt-Salt"), m_sharedSecret));
    const HapTlvMap tlv = HapTlv::read(layer.decryptNamed(encryptedData, QStringLiteral("PV-Msg02")));
    if (!tlv.contains(hap_tlv_type::identifier) || !tlv.contains(hap_tlv_type::signature))
        throw PairingError(QStringLiteral("PV-Msg02 missing fields"));
    const QByteArray identifier = tlv.value(hap_tlv_type::identifier);
    if (!bytesEqual(identifier, credentials.accessoryId))
        throw PairingError(QStringLiteral("Incorrect device identifier in pair-verify"));
    // The accessory signs its exchange key, its id, then our exchange key; our answer below
    // mirrors that with our key, our id, then its key. Both keys of this exchange are inside, so a
    // signature made over other keys does not fit.
    if (!crypto::ed25519Verify(credentials.accessoryPublicKey, accessoryKey + identifier + m_x25519->publicKey,
                               tlv.value(hap_tlv_type::signature)))
        throw PairingError(QStringLiteral("Pair-verify signature invalid"));
    const QByteArray own = crypto::ed25519Sign(credentials.controllerSeed,
                                               m_x25519->publicKey + credentials.controllerId + accessoryKey);
    return layer.encryptNamed(
        HapTlv::write({{hap_tlv_type::identifier, credentials.controllerId}, {hap_tlv_type::signature, own}}),
        QStringLiteral("PV-Msg03"));
}

std::pair<QByteArray, QByteArray> SrpAuthHandler::verify2() const
{
    if (m_sharedSecret.isEmpty())
        throw PairingError(QStringLiteral("verify1 not completed"));
    return {hkdfExpand(QStringLiteral("ClientEncrypt-main"), QString(), m_sharedSecret),
            hkdfExpand(QStringLiteral("ServerEncrypt-main"), QString(), m_sharedSecret)};
}

QString SrpAuthHandler::randomUuid()
{
    const QByteArray hex = crypto::secureRandomBytes(16).toHex();
    // 16 bytes give 32 hex digits, cut as 8 + 4 + 4 + 4 + 12.
    return QString::fromLatin1(hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-'
                               + hex.mid(20, 12));
}

bool SrpAuthHandler::bytesEqual(const QByteArray &a, const QByteArray &b)
{
    return crypto::constantTimeEquals(a, b);
}

QByteArray SrpAuthHandler::hkdfExpand(const QString &info, const QString &salt, const QByteArray &inputKey)
{
    // This wrapper takes info before salt while crypto::hkdf takes salt before info, so the two
    // change places here.
    return crypto::hkdf(crypto::DigestAlgorithm::sha512, inputKey, salt.toUtf8(), info.toUtf8(), 32);
}

} // namespace kelzo::appletv
