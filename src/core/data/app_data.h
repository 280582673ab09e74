#pragma once

// The settings store: text values under fixed snake-case keys in the box
// "app_prefs", which the device store opens and owns. No state of its own; a
// closed store reads as empty and ignores writes.
#include "core/common/keyed_turns.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelzo {

class DeviceData;
class KvBox;

class AppData
{
public:
    explicit AppData(DeviceData &devices) : m_devices(devices) {}

    QCoro::Task<std::optional<QString>> get(const QString &key);
    // The values of these keys, in their order, from one read of the store.
    QCoro::Task<QList<std::optional<QString>>> getMany(QStringList keys);
    // A write error of the box (a full disk) reaches the caller.
    QCoro::Task<void> set(const QString &key, const QString &value);
    // True only for the stored text "true".
    QCoro::Task<bool> getBool(const QString &key);
    QCoro::Task<void> setBool(const QString &key, std::optional<bool> value);
    // A decimal or "0x" hexadecimal literal with optional sign and spaces.
    QCoro::Task<std::optional<qint64>> getInt(const QString &key);
    QCoro::Task<void> setInt(const QString &key, qint64 value);
    QCoro::Task<void> remove(const QString &key);

    // The same, without waiting, for code that is not a coroutine.
    std::optional<QString> getNow(const QString &key) const;
    QList<std::optional<QString>> getManyNow(const QStringList &keys) const;
    void setNow(const QString &key, const QString &value);
    void removeNow(const QString &key);
    bool isOpen() const;

    static std::optional<qint64> parseIntLiteral(const QString &text);

    // A read-modify-write of a stored value takes its turn here, so two
    // writers of one value never lose each other's change.
    KeyedTurns &valueTurns() { return m_valueTurns; }

private:
    std::shared_ptr<KvBox> openSettings() const;

    DeviceData &m_devices;
    KeyedTurns m_valueTurns;
};

class AppDataKeys
{
public:
    static QString kv2LayoutHelperBannerDismissedKey(qint64 deviceId);
    static QString remoteDiscoveryCacheKey(const QString &kind);
};

} // namespace kelzo
