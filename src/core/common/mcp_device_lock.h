#pragma once

// The per-device lock of one application context: calls that name the same
// device run one at a time in the order they asked, calls on other devices
// side by side. Agent tool calls and layouts written from outside take the
// same keys.
#include "core/common/json.h"
#include "core/common/signal_latch.h"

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
    // Once `callerGone` is released the keys held are let go at once and a
    // key still waited for is no longer waited for: the action then runs, or
    // goes on, without them, so an action for a caller that may go checks
    // the latch before it starts anything.
    template <typename T>
    QCoro::Task<T> run(QStringList ids, std::function<QCoro::Task<T>()> action,
                       std::shared_ptr<const SignalLatch> callerGone = {})
    {
        // Named, not a temporary in the range-for: GCC 12 ends a range-for
        // temporary's life too early in a coroutine that suspends in the loop.
        const QStringList keys = lockKeys(ids);
        Hold hold(*this, callerGone);
        for (qsizetype i = 0; i < keys.size() && !hold.letGo; ++i) {
            const bool taken = co_await acquire(keys[i], callerGone);
            if (!taken)
                break;
            hold.keep(keys[i]);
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
    // The keys one run holds, let go in reverse order when it ends or when
    // its caller goes.
    struct Hold {
        McpDeviceLock &lock;
        QStringList keys;
        bool letGo = false;
        QObject watch;
        Hold(McpDeviceLock &owner, const std::shared_ptr<const SignalLatch> &callerGone);
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold();
        void keep(const QString &key);
        void letGoAll();
    };
    using Waiters = std::deque<std::shared_ptr<McpLockGate>>;

    // False when the caller went before the key passed to it.
    QCoro::Task<bool> acquire(QString key, std::shared_ptr<const SignalLatch> callerGone);
    void release(const QString &key);

    QHash<QString, Waiters> m_locks;
};

} // namespace kelzo
