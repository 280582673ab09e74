/*
 * Keeps the web configuration login as a user name and a salted PBKDF2 digest in the settings, and
 * checks HTTP Basic headers against such a pair. storeCredentials writes what makePasswordDigest
 * produced; checkBasicAuthorization is handed the stored values by its caller and repeats the
 * derivation through verifyPasswordDigest. The password itself is not stored, so it can be checked
 * but not read back.
 */
#include "core/services/web_config/web_config_credentials.h"

#include "core/data/app_data.h"

#include <QCryptographicHash>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace kelzo::webconfig {

namespace {

constexpr int kIterations = 20000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::optional<QByteArray> pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return std::nullopt;
    return out;
}

// CRYPTO_memcmp takes the same time wherever the bytes differ, but needs equal lengths, hence the
// size check first.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// Compares texts of any length in time that does not depend on where they differ.
bool sameText(const QString &a, const QString &b)
{
    return sameBytes(QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256),
                     QCryptographicHash::hash(b.toUtf8(), QCryptographicHash::Sha256));
}

// An empty stored value counts as not set.
QString settingOr(const QString &key, const QString &fallback)
{
    const auto value = AppData::getNow(key);
    return value && !value->isEmpty() ? *value : fallback;
}

} // namespace

// The result has four fields split by '$', a character Base64 does not use: scheme, iterations,
// salt, hash. Because the count travels with the digest, changing kIterations leaves older digests
// verifiable. An empty result means that random bytes or the derivation failed.
QString makePasswordDigest(const QString &password)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        return QString();
    const auto hash = pbkdf2(password.toUtf8(), salt, kIterations);
    if (!hash)
        return QString();
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash->toBase64()));
}

bool verifyPasswordDigest(const QString &password, const QString &digest)
{
    const QStringList parts = digest.split(u'$');
    if (parts.size() != 4 || parts.at(0) != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // The count comes from the stored text and sets how long the derivation runs, so it is bounded
    // before use.
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    const auto hash = pbkdf2(password.toUtf8(), salt, iterations);
    // An expected hash that is cut short or empty fails on its size, as the derived one has 32
    // bytes.
    return hash && sameBytes(*hash, expected);
}

// With no user name or digest stored, nobody is let in.
bool checkBasicAuthorization(const QByteArray &header, const std::optional<QString> &storedUser,
                             const std::optional<QString> &storedDigest)
{
    if (!storedUser || storedUser->isEmpty() || !storedDigest || storedDigest->isEmpty())
        return false;
    const QByteArray trimmed = header.trimmed();
    if (trimmed.size() < 6 || trimmed.left(6).toLower() != "basic ")
        return false;
    // Malformed Base64 rejects the header instead of being decoded with the bad characters
    // skipped.
    const auto decoded = QByteArray::fromBase64Encoding(trimmed.mid(6).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const QString pair = QString::fromUtf8(*decoded);
    // The first colon splits the pair, so a password may contain more: "admin:a:b" gives user
    // "admin" and password "a:b".
    const qsizetype colon = pair.indexOf(u':');
    if (colon < 0)
        return false;
    // Both checks run before they are combined, so a wrong user name does not answer sooner by
    // skipping the slow derivation.
    const bool userOk = sameText(pair.left(colon), *storedUser);
    const bool passwordOk = verifyPasswordDigest(pair.mid(colon + 1), *storedDigest);
    return userOk && passwordOk;
}

bool storeCredentials(const QString &user, const QString &password)
{
    if (user.isEmpty() || password.isEmpty() || !AppData::isOpen())
        return false;
    // The digest is made before anything is written, so a failure here leaves the previous login
    // in place.
    const QString digest = makePasswordDigest(password);
    if (digest.isEmpty())
        return false;
    AppData::setNow(kUsernameKey, user);
    AppData::setNow(kPasswordKey, digest);
    return true;
}

std::optional<QString> storedUsername() { return AppData::getNow(kUsernameKey); }

bool hasStoredCredentials()
{
    const auto user = AppData::getNow(kUsernameKey);
    const auto digest = AppData::getNow(kPasswordKey);
    return user && !user->isEmpty() && digest && !digest->isEmpty();
}

// Each value falls back on its own, and both to the same factory login.
QString deviceDefaultUsername() { return settingOr(kDeviceUsernameKey, kFactoryDeviceLogin); }
QString deviceDefaultPassword() { return settingOr(kDevicePasswordKey, kFactoryDeviceLogin); }

} // namespace kelzo::webconfig
