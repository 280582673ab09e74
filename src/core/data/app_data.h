#pragma once

// The settings store: text values under fixed snake-case keys in the box
// "app_prefs", which the device store opens and owns. No state of its own; a
// closed store reads as empty and ignores writes.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {

class AppData
{
public:
    static QCoro::Task<std::optional<QString>> get(const QString &key);
    // A write error of the box (a full disk) reaches the caller.
    static QCoro::Task<void> set(const QString &key, const QString &value);
    // True only for the stored text "true".
    static QCoro::Task<bool> getBool(const QString &key);
    static QCoro::Task<void> setBool(const QString &key, std::optional<bool> value);
    // A decimal or "0x" hexadecimal literal with optional sign and spaces.
    static QCoro::Task<std::optional<qint64>> getInt(const QString &key);
    static QCoro::Task<void> setInt(const QString &key, qint64 value);
    static QCoro::Task<void> remove(const QString &key);

    // The same, without waiting, for code that is not a coroutine.
    static std::optional<QString> getNow(const QString &key);
    static void setNow(const QString &key, const QString &value);
    static void removeNow(const QString &key);
    static bool isOpen();

    static std::optional<qint64> parseIntLiteral(const QString &text);
};

class AppDataKeys
{
public:
    static QString kv2LayoutHelperBannerDismissedKey(qint64 deviceId);
    static QString remoteDiscoveryCacheKey(const QString &kind);
};

} // namespace kelzo
