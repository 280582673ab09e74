/*
 * Keeps a login as a user name plus password digest and checks Basic authorization headers against
 * that pair. storeCredentials writes the pair through makePasswordDigest; checkBasicAuthorization
 * verifies through verifyPasswordDigest and takes the stored texts as arguments, so it never
 * touches the settings. That lets checkBasicAuthorizationOffLoop run it on another thread with
 * nothing but copies.
 */
#include "core/web_config/web_config_credentials.h"

#include "core/data/app_data.h"

#include "core/crypto/digest.h"
#include "core/crypto/password_hash.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QtConcurrent/QtConcurrentRun>

namespace kelzo::webconfig {

namespace {

constexpr int kIterations = 20000;

// Compares texts of any length in time that does not depend on where they differ.
bool sameText(const QString &a, const QString &b)
{
    // Hashing first gives both sides 32 bytes, so a difference in length does not show in the time
    // either.
    return crypto::constantTimeEquals(QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256),
                                      QCryptographicHash::hash(b.toUtf8(), QCryptographicHash::Sha256));
}

QString settingOr(const AppData &settings, const QString &key, const QString &fallback)
{
    const auto value = settings.getNow(key);
    // A stored but empty text counts as not set and gives the fallback.
    return value && !value->isEmpty() ? *value : fallback;
}

} // namespace

QString makePasswordDigest(const QString &password)
{
    try {
        return crypto::hashPassword(password, kIterations);
    } catch (const KelzoException &) {
        // The empty text is the failure signal that storeCredentials tests for before it writes.
        return QString();
    }
}

bool verifyPasswordDigest(const QString &password, const QString &digest)
{
    try {
        return crypto::verifyPasswordHash(password, digest);
    } catch (const KelzoException &) {
        return false;
    }
}

bool checkBasicAuthorization(const QByteArray &header, const std::optional<QString> &storedUser,
                             const std::optional<QString> &storedDigest)
{
    if (!storedUser || storedUser->isEmpty() || !storedDigest || storedDigest->isEmpty())
        return false;
    const QByteArray trimmed = header.trimmed();
    // Six characters are "basic" and its blank; the scheme name matches in any letter case.
    if (trimmed.size() < 6 || trimmed.left(6).toLower() != "basic ")
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(trimmed.mid(6).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const QString pair = QString::fromUtf8(*decoded);
    // Only the first colon separates, so "ann:a:b" is user "ann" with password "a:b".
    const qsizetype colon = pair.indexOf(u':');
    if (colon < 0)
        return false;
    // Both results are computed before they are combined; joining the calls with && would skip the
    // slow digest check for a wrong user name and show in the time which names exist.
    const bool userOk = sameText(pair.left(colon), *storedUser);
    const bool passwordOk = verifyPasswordDigest(pair.mid(colon + 1), *storedDigest);
    return userOk && passwordOk;
}

QCoro::Task<bool> checkBasicAuthorizationOffLoop(QByteArray header, std::optional<QString> storedUser,
                                                 std::optional<QString> storedDigest)
{
    // The lambda captures by value, so the worker does not depend on the coroutine's own
    // parameters.
    QFuture<bool> checking = QtConcurrent::run([header, storedUser, storedDigest] {
        try {
            return checkBasicAuthorization(header, storedUser, storedDigest);
        } catch (const std::exception &) {
            return false;
        }
    });
    co_return co_await checking;
}

bool storeCredentials(AppData &settings, const QString &user, const QString &password)
{
    if (user.isEmpty() || password.isEmpty() || !settings.isOpen())
        return false;
    // The digest is made before either key is written, so a failed derivation leaves the previous
    // login untouched.
    const QString digest = makePasswordDigest(password);
    if (digest.isEmpty())
        return false;
    settings.setNow(kUsernameKey, user);
    settings.setNow(kPasswordKey, digest);
    return true;
}

std::optional<QString> storedUsername(const AppData &settings) { return settings.getNow(kUsernameKey); }

bool hasStoredCredentials(const AppData &settings)
{
    const auto user = settings.getNow(kUsernameKey);
    const auto digest = settings.getNow(kPasswordKey);
    return user && !user->isEmpty() && digest && !digest->isEmpty();
}

QString deviceDefaultUsername(const AppData &settings) { return settingOr(settings, kDeviceUsernameKey, kFactoryDeviceLogin); }
QString deviceDefaultPassword(const AppData &settings) { return settingOr(settings, kDevicePasswordKey, kFactoryDeviceLogin); }

} // namespace kelzo::webconfig
