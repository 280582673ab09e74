#pragma once

// The settings lock of one application context: its on flag and the salted
// digest of its password, as last loaded from the settings store. The
// password itself is never kept.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {

class ServiceProvider;

class SettingsLock
{
public:
    explicit SettingsLock(ServiceProvider &context) : m_context(context) {}

    bool enabled() const { return m_enabled; }
    // Reads "settings_lock_enabled" and "settings_lock_password" again.
    QCoro::Task<> load();
    // True when the lock is off; false when it is on without a stored
    // digest; else whether the text, untrimmed, matches the stored digest. Uses the last load; the
    // digest is worked out off the event loop.
    QCoro::Task<bool> verify(QString entry);
    // Turns the lock on with a fresh salt; nothing for an empty password.
    QCoro::Task<> enable(QString password);
    QCoro::Task<> disable();

    // The stored form: "pbkdf2-sha256$<iterations>$<salt hex>$<digest hex>".
    static QString digestRecord(const QString &password);
    static bool matchesRecord(const QString &entry, const QString &record);

private:
    ServiceProvider &m_context;
    bool m_enabled = false;
    std::optional<QString> m_passwordDigest;
};

} // namespace kelzo
