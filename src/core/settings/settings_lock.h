#pragma once

// The application-wide settings lock: its on flag and the salted digest of
// its password, as last loaded from the settings store. The password itself
// is never kept.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {

class SettingsLock
{
public:
    static bool enabled();
    // Reads "settings_lock_enabled" and "settings_lock_password" again.
    static QCoro::Task<> load();
    // True when the lock is off or no password is stored, else whether the
    // text, untrimmed, matches the stored digest. Uses the last load; the
    // digest is worked out off the event loop.
    static QCoro::Task<bool> verify(QString entry);
    // Turns the lock on with a fresh salt; nothing for an empty password.
    static QCoro::Task<> enable(QString password);
    static QCoro::Task<> disable();

    // The stored form: "pbkdf2-sha256$<iterations>$<salt hex>$<digest hex>".
    static QString digestRecord(const QString &password);
    static bool matchesRecord(const QString &entry, const QString &record);

private:
    static bool s_enabled;
    static std::optional<QString> s_passwordDigest;
};

} // namespace kelzo
