#include "core/settings/settings_lock.h"

#include "core/services/service_provider.h"
#include "core/crypto/digest.h"
#include "core/crypto/password_hash.h"
#include "core/crypto/secure_random.h"
#include "core/data/app_data.h"

#include <QCoro/QCoroFuture>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

namespace kelzo {

namespace {

const QString kEnabledKey = QStringLiteral("settings_lock_enabled");
const QString kPasswordKey = QStringLiteral("settings_lock_password");
const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 120000;

} // namespace

QCoro::Task<> SettingsLock::load()
{
    m_enabled = co_await m_context.settings().getBool(kEnabledKey);
    m_passwordDigest = co_await m_context.settings().get(kPasswordKey);
}

QCoro::Task<bool> SettingsLock::verify(QString entry)
{
    if (!m_enabled)
        co_return true;
    // A flag stored without its digest (a write cut short) opens nothing;
    // only turning the lock off recovers.
    if (!m_passwordDigest || m_passwordDigest->isEmpty())
        co_return false;
    // The key derivation is slow by design; it runs beside the event loop.
    QFuture<bool> matching = QtConcurrent::run([entry, record = *m_passwordDigest] {
        try {
            return matchesRecord(entry, record);
        } catch (const std::exception &) {
            return false;
        }
    });
    co_return co_await matching;
}

QCoro::Task<> SettingsLock::enable(QString password)
{
    if (password.isEmpty())
        co_return;
    const QString record = digestRecord(password);
    co_await m_context.settings().setBool(kEnabledKey, true);
    co_await m_context.settings().set(kPasswordKey, record);
    m_enabled = true;
    m_passwordDigest = record;
}

QCoro::Task<> SettingsLock::disable()
{
    co_await m_context.settings().setBool(kEnabledKey, false);
    co_await m_context.settings().remove(kPasswordKey);
    m_enabled = false;
    m_passwordDigest.reset();
}

QString SettingsLock::digestRecord(const QString &password)
{
    const QByteArray salt = crypto::secureRandomBytes(16);
    const QByteArray digest = crypto::pbkdf2Sha256(password.toUtf8(), salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(digest.toHex()));
}

bool SettingsLock::matchesRecord(const QString &entry, const QString &record)
{
    const QStringList parts = record.split(u'$');
    if (parts.size() == 4 && parts.at(0) == kScheme) {
        bool ok = false;
        const int iterations = parts.at(1).toInt(&ok);
        if (ok && iterations > 0 && iterations <= 10'000'000) {
            const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
            const QByteArray digest = QByteArray::fromHex(parts.at(3).toLatin1());
            return crypto::constantTimeEquals(crypto::pbkdf2Sha256(entry.toUtf8(), salt, iterations), digest);
        }
    }
    // A password an earlier version kept in plain text.
    return crypto::constantTimeEquals(entry.toUtf8(), record.toUtf8());
}

} // namespace kelzo
