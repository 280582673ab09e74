/*
 * Turns a server's challenge into stored digest values and computes the authorization text of each
 * request from them. applyChallenge has to come first, since without a realm and a nonce
 * authorizationFor gives no header. authorizationFor then advances the nonce count, draws a client
 * nonce, reduces the target to its digest form and leaves the hashing to buildAuthorization. The
 * count and the challenge are plain members without a lock, so calls on one instance must not
 * overlap.
 */
#include "core/remotes/decoders/digest_auth.h"

#include "core/crypto/digest.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace kelzo::decoders {

DigestAuth::DigestAuth(QString username, QString password)
    : m_username(std::move(username)), m_password(std::move(password))
{
}

QMap<QString, QString> DigestAuth::parseChallenge(const QString &header)
{
    // Group 2 is text between quotes, group 3 a bare token that ends at a space or comma. Digest
    // realm="cam, 1", algorithm=MD5 gives realm as "cam, 1" and algorithm as "MD5"; the word
    // Digest has no "=" and is passed over.
    static const QRegularExpression pair(QStringLiteral("(\\w+)=(?:\"([^\"]*)\"|([^\\s,]+))"));
    QMap<QString, QString> values;
    auto it = pair.globalMatch(header);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        values.insert(m.captured(1), m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3));
    }
    return values;
}

int DigestAuth::challengeCount(const QString &header)
{
    // Each challenge starts with its scheme: a token followed by a space or
    // the end, where a parameter's name is followed by "=".
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z0-9!#$%&'*+.^_`|~-]+(\\s|$)"));
    int count = 0;
    bool quoted = false;
    qsizetype start = 0;
    // The loop runs one step past the end so that the last piece is tested too. Digest realm="a,
    // b", nonce="x", Basic realm="c" is cut into three pieces, as the quoted comma does not split;
    // the nonce piece has "=" after its name, so the count is 2.
    for (qsizetype i = 0; i <= header.size(); ++i) {
        if (i < header.size() && header.at(i) == u'"' && (i == 0 || header.at(i - 1) != u'\\'))
            quoted = !quoted;
        if (i == header.size() || (header.at(i) == u',' && !quoted)) {
            if (scheme.match(header.mid(start, i - start).trimmed()).hasMatch())
                ++count;
            start = i + 1;
        }
    }
    return count;
}

QString DigestAuth::md5Hex(const QString &text)
{
    return QString::fromLatin1(crypto::md5(text.toUtf8()).toHex());
}

QString DigestAuth::buildAuthorization(const Header &h)
{
    // The password enters the header only through this hash; it is not among the parts joined
    // below.
    const QString ha1 = md5Hex(h.username + u':' + h.realm + u':' + h.password);
    const QString ha2 = md5Hex(h.method + u':' + h.digestUri);
    // Eight hex digits with leading zeros, so a count of 10 becomes 0000000a. The same text goes
    // into the hash and the nc field, because the server recomputes the hash from the field as
    // sent.
    const QString nc = QStringLiteral("%1").arg(h.nonceCount, 8, 16, QChar(u'0'));
    // Without a quality of protection the older, shorter hash applies, and neither nc nor cnonce
    // is sent.
    const bool auth = h.qop.contains(QLatin1String("auth"));
    const QString response = auth ? md5Hex(ha1 + u':' + h.nonce + u':' + nc + u':' + h.cnonce + QStringLiteral(":auth:") + ha2)
                                  : md5Hex(ha1 + u':' + h.nonce + u':' + ha2);
    auto quoted = [](const char *name, const QString &value) {
        return QLatin1String(name) + QStringLiteral("=\"") + value + u'"';
    };
    QStringList parts{quoted("username", h.username), quoted("realm", h.realm), quoted("nonce", h.nonce),
                      quoted("uri", h.digestUri), quoted("response", response)};
    if (!h.opaque.isEmpty())
        parts.append(quoted("opaque", h.opaque));
    parts.append(QStringLiteral("algorithm=") + h.algorithm);
    if (auth) {
        parts.append(QStringLiteral("qop=auth"));
        parts.append(QStringLiteral("nc=") + nc);
        parts.append(quoted("cnonce", h.cnonce));
    }
    return QStringLiteral("Digest ") + parts.join(QStringLiteral(", "));
}

QString DigestAuth::digestUri(const QByteArray &encodedTarget)
{
    QByteArray target = encodedTarget;
    // The fragment is cut before the query is looked for, so a "?" inside it is not mistaken for
    // the start of one. "/a?b=1#c" gives "/a?b=1", and "?b=1" gives "/?b=1".
    const qsizetype fragment = target.indexOf('#');
    if (fragment >= 0)
        target.truncate(fragment);
    const qsizetype q = target.indexOf('?');
    QByteArray path = q >= 0 ? target.left(q) : target;
    const QByteArray query = q >= 0 ? target.mid(q + 1) : QByteArray();
    if (path.isEmpty())
        path = "/";
    return QString::fromLatin1(query.isEmpty() ? path : path + '?' + query);
}

void DigestAuth::applyChallenge(const QString &header)
{
    const QMap<QString, QString> values = parseChallenge(header);
    auto value = [&values](const char *key) -> std::optional<QString> {
        const auto it = values.constFind(QLatin1String(key));
        return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
    };
    // The decoder's quoted values are copied into our Authorization header: a
    // control character there (a line break, a NUL) would end or split the
    // header, so such a challenge is not answered at all.
    const bool unsafe = std::any_of(values.cbegin(), values.cend(), [](const QString &v) {
        return std::any_of(v.cbegin(), v.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    });
    if (unsafe) {
        // With realm and nonce gone, hasChallenge() is false and no header is built until a later
        // challenge is accepted; an earlier good challenge is forgotten as well.
        m_realm.reset();
        m_nonce.reset();
        m_opaque.reset();
        m_qop.reset();
        m_algorithm = QStringLiteral("MD5");
        return;
    }
    m_realm = value("realm");
    m_nonce = value("nonce");
    m_opaque = value("opaque");
    m_algorithm = value("algorithm").value_or(QStringLiteral("MD5"));
    m_qop = value("qop");
    // A server may offer a list such as "auth,auth-int"; it is reduced to the one form that
    // buildAuthorization computes.
    if (m_qop && m_qop->contains(QLatin1String("auth")))
        m_qop = QStringLiteral("auth");
}

std::optional<QByteArray> DigestAuth::authorizationFor(const QByteArray &method, const QByteArray &encodedTarget)
{
    if (!hasChallenge())
        return std::nullopt;
    // Counted before use, so the first header carries nc=00000001; a call without a challenge has
    // returned above and uses up no number.
    ++m_nc;
    Header h;
    h.algorithm = m_algorithm;
    h.cnonce = newCnonce();
    h.digestUri = digestUri(encodedTarget);
    h.method = QString::fromLatin1(method);
    h.nonceCount = m_nc;
    h.nonce = *m_nonce;
    h.opaque = m_opaque.value_or(QString());
    h.password = m_password;
    h.qop = m_qop.value_or(QString());
    h.realm = *m_realm;
    h.username = m_username;
    return buildAuthorization(h).toUtf8();
}

QString DigestAuth::newCnonce()
{
    // Drawn from the operating system's random source; the padding keeps small values eight digits
    // wide, so 255 gives 000000ff.
    const quint32 value = QRandomGenerator::system()->generate();
    return QStringLiteral("%1").arg(value, 8, 16, QChar(u'0'));
}

} // namespace kelzo::decoders
