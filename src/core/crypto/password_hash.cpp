#include "core/crypto/password_hash.h"

#include "core/crypto/digest.h"
#include "core/crypto/secure_random.h"
#include "platform/kelzo_exception.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/evp.h>

namespace kelzo::crypto {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
const QLatin1String kScheme("pbkdf2-sha256");

} // namespace

QByteArray pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, int iterations, int bytes)
{
    QByteArray out(bytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), reinterpret_cast<const unsigned char *>(salt.data()),
                          int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw KelzoException(QStringLiteral("Password hashing failed"));
    return out;
}

QString hashPassword(const QString &password, int iterations)
{
    const QByteArray salt = secureRandomBytes(kSaltBytes);
    const QByteArray digest = pbkdf2Sha256(password.toUtf8(), salt, iterations, kDigestBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(digest.toBase64()));
}

bool isPasswordHash(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    return parts.size() == 4 && parts[0] == kScheme && parts[1].toInt(&ok) > 0 && ok && !parts[2].isEmpty()
           && !parts[3].isEmpty();
}

bool verifyPassword(const QString &password, const QString &stored)
{
    if (!isPasswordHash(stored))
        return !stored.isEmpty() && constantTimeEquals(password.toUtf8(), stored.toUtf8());
    return verifyPasswordHash(password, stored);
}

bool verifyPasswordHash(const QString &password, const QString &stored)
{
    if (!isPasswordHash(stored))
        return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    const int iterations = parts[1].toInt();
    if (iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return constantTimeEquals(pbkdf2Sha256(password.toUtf8(), salt, iterations, kDigestBytes), expected);
}

} // namespace kelzo::crypto
