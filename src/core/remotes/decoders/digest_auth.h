#pragma once

// HTTP Digest login (MD5, quality of protection "auth") of a decoder client:
// learns the challenge of a 401 and builds the "Authorization" header of each
// later request, counting the nonce uses.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace kelzo::decoders {

class DigestAuth
{
public:
    struct Header {
        QString algorithm = QStringLiteral("MD5");
        QString cnonce;
        QString digestUri;
        QString method;
        quint32 nonceCount = 0;
        QString nonce;
        QString opaque;
        QString password;
        QString qop;
        QString realm;
        QString username;
    };

    DigestAuth(QString username, QString password);

    // Every key="value" or key=token pair of a challenge; a later key wins.
    static QMap<QString, QString> parseChallenge(const QString &header);
    // How many challenges a "WWW-Authenticate" value holds: a server that sends
    // the header twice reaches us as one value, joined with ", ".
    static int challengeCount(const QString &header);
    static QString md5Hex(const QString &text);
    // The header text for these values; the hash is MD5 whatever algorithm
    // is named, the name is only echoed.
    static QString buildAuthorization(const Header &h);
    // The request target the digest covers: the path ("/" when empty) and
    // "?query" when there is one, in the encoded form sent.
    static QString digestUri(const QByteArray &encodedTarget);

    // Takes over a new challenge as a whole; the nonce count runs on.
    void applyChallenge(const QString &header);
    bool hasChallenge() const { return m_realm.has_value() && m_nonce.has_value(); }
    // The next request's header (nonce count plus one), or none before a
    // usable challenge is known.
    std::optional<QByteArray> authorizationFor(const QByteArray &method, const QByteArray &encodedTarget);
    quint32 nonceCount() const { return m_nc; }

private:
    static QString newCnonce();

    QString m_username;
    QString m_password;
    std::optional<QString> m_realm, m_nonce, m_opaque, m_qop;
    QString m_algorithm = QStringLiteral("MD5");
    quint32 m_nc = 0;
};

} // namespace kelzo::decoders
