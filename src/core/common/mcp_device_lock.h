#pragma once

// The per-device lock of one application context: calls that name the same
// device run one at a time in the order they asked, calls on other devices
// side by side. Agent tool calls and layouts written from outside take the
// same keys.
#include "core/common/json.h"
#include "core/common/signal_latch.h"
#include "platform/kelzo_exception.h"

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

    // Thrown by run() for a caller that went before its turn: its action
    // never ran.
    class CallerGone : public KelzoException
    {
    public:
        CallerGone() : KelzoException(QStringLiteral("the caller went before its turn for the device")) {}
    };

    // Runs the action holding "device:<id>" for every trimmed, non-empty id,
    // taken in ascending order one inside the other ("device:_" when none
    // is left). The action's result or failure goes to the caller only.
    // The keys are let go when the action has ended, never before: a caller
    // that goes while its action runs stops that action through its own
    // cancel points, and the next caller waits until it has. Once
    // `callerGone` is released a caller still waiting leaves the line at
    // once, lets go of the keys it took, and gets CallerGone instead of
    // running its action.
    template <typename T>
    QCoro::Task<T> run(QStringList ids, std::function<QCoro::Task<T>()> action,
                       std::shared_ptr<const SignalLatch> callerGone = {})
    {
        // Named, not a temporary in the range-for: GCC 12 ends a range-for
        // temporary's life too early in a coroutine that suspends in the loop.
        const QStringList keys = lockKeys(ids);
        Hold hold(*this);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const bool taken = co_await acquire(keys[i], callerGone);
            if (!taken)
                throw CallerGone();
            hold.keep(keys[i]);
        }
        T result = co_await action();
        co_return result;
    }

    static QStringList lockKeys(const QStringList &ids);
    // The device ids a tool call's arguments name: "device_id",
    // "dest_device_id", "source_device_id", texts only, without duplicates.
    static QStringList serializedDeviceIds(const Json &arguments);
    // Keys held or waited for at the moment, and the callers waiting for one.
    int activeKeyCount() const { return int(m_locks.size()); }
    int waitingCount() const
    {
        int waiting = 0;
        for (const Waiters &line : m_locks)
            waiting += int(line.size());
        return waiting;
    }

private:
    // The keys one run holds, let go in reverse order when it ends (unless
    // the lock went first: its waiters are woken on later turns of the loop).
    struct Hold {
        McpDeviceLock &lock;
        std::weak_ptr<const int> life;
        QStringList keys;
        explicit Hold(McpDeviceLock &owner) : lock(owner), life(owner.m_life) {}
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold();
        void keep(const QString &key) { keys.append(key); }
    };
    using Waiters = std::deque<std::shared_ptr<McpLockGate>>;

    // False when the caller went before the key passed to it.
    QCoro::Task<bool> acquire(QString key, std::shared_ptr<const SignalLatch> callerGone);
    void release(const QString &key);

    QHash<QString, Waiters> m_locks;
    // Gone with the lock: what resumes after it ends touches nothing of it.
    std::shared_ptr<const int> m_life = std::make_shared<const int>(0);
};

} // namespace kelzo
