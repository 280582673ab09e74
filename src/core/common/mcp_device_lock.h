#pragma once

// The per-device lock of one application context: calls that name the same
// device run one at a time in the order they asked, calls on other devices
// side by side. Agent tool calls and layouts written from outside take the
// same keys.
#include "core/common/json.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

namespace kelzo {

// Opened when the key passes to its waiter.
class McpLockGate : public QObject
{
    Q_OBJECT
public:
    bool granted = false;
Q_SIGNALS:
    void opened();
};

class McpDeviceLock
{
public:
    McpDeviceLock() = default;
    McpDeviceLock(const McpDeviceLock &) = delete;
    McpDeviceLock &operator=(const McpDeviceLock &) = delete;

    // Runs the action holding "device:<id>" for every trimmed, non-empty id,
    // taken in ascending order one inside the other ("device:_" when none
    // is left). The action's result or failure goes to the caller only.
    template <typename T>
    QCoro::Task<T> run(QStringList ids, std::function<QCoro::Task<T>()> action)
    {
        // Named, not a temporary in the range-for: GCC 12 ends a range-for
        // temporary's life too early in a coroutine that suspends in the loop.
        const QStringList keys = lockKeys(ids);
        Hold hold(*this);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            co_await acquire(keys[i]);
            hold.keys.append(keys[i]);
        }
        T result = co_await action();
        co_return result;
    }

    static QStringList lockKeys(const QStringList &ids);
    // The device ids a tool call's arguments name: "device_id",
    // "dest_device_id", "source_device_id", texts only, without duplicates.
    static QStringList serializedDeviceIds(const Json &arguments);
    // Keys held or waited for at the moment.
    int activeKeyCount() const { return int(m_locks.size()); }

private:
    struct Hold {
        McpDeviceLock &lock;
        QStringList keys;
        explicit Hold(McpDeviceLock &owner) : lock(owner) {}
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold();
    };
    using Waiters = std::deque<std::shared_ptr<McpLockGate>>;

    QCoro::Task<> acquire(QString key);
    void release(const QString &key);

    QHash<QString, Waiters> m_locks;
};

} // namespace kelzo
