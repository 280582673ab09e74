#include "core/common/mcp_device_lock.h"

#include <QCoro/QCoroSignal>

namespace kelzo {

McpDeviceLock::Hold::~Hold()
{
    if (life.expired())
        return;
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        lock.release(*it);
}

QStringList McpDeviceLock::lockKeys(const QStringList &ids)
{
    QStringList trimmed;
    for (const QString &id : ids) {
        const QString t = id.trimmed();
        if (!t.isEmpty() && !trimmed.contains(t))
            trimmed.append(t);
    }
    std::sort(trimmed.begin(), trimmed.end());
    if (trimmed.isEmpty())
        return {QStringLiteral("device:_")};
    QStringList keys;
    for (const QString &id : std::as_const(trimmed))
        keys.append(QStringLiteral("device:") + id);
    return keys;
}

QStringList McpDeviceLock::serializedDeviceIds(const Json &arguments)
{
    QStringList ids;
    if (!arguments.is_object())
        return ids;
    for (const char *key : {"device_id", "dest_device_id", "source_device_id"}) {
        const auto it = arguments.find(key);
        if (it == arguments.end() || !it->is_string())
            continue;
        const QString id = QString::fromStdString(it->get<std::string>());
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QCoro::Task<bool> McpDeviceLock::acquire(QString key, std::shared_ptr<const SignalLatch> callerGone)
{
    if (callerGone && callerGone->isReleased())
        co_return false;
    if (!m_locks.contains(key)) {
        m_locks.insert(key, Waiters{});
        co_return true;
    }
    auto gate = std::make_shared<McpLockGate>();
    m_locks[key].push_back(gate);
    // A caller that goes stops waiting; queued, so it never resumes inside
    // whatever told of its going.
    if (callerGone)
        QObject::connect(callerGone.get(), &SignalLatch::released, gate.get(), [gate = gate.get()] {
            QMetaObject::invokeMethod(gate, [gate] { Q_EMIT gate->opened(); }, Qt::QueuedConnection);
        });
    // A waiter that goes away before its turn leaves the queue; one that goes
    // away after the key passed to it hands the key on.
    struct Leave {
        McpDeviceLock &lock;
        std::weak_ptr<const int> life;
        QString key;
        std::shared_ptr<McpLockGate> gate;
        bool done = false;
        ~Leave()
        {
            if (done || life.expired())
                return;
            if (gate->granted) {
                lock.release(key);
                return;
            }
            auto it = lock.m_locks.find(key);
            if (it != lock.m_locks.end())
                std::erase(*it, gate);
        }
    } leave{*this, m_life, key, gate};
    co_await qCoro(gate.get(), &McpLockGate::opened);
    if (leave.life.expired())
        co_return false;
    // Woken because the caller went, and the key not passed to it: out of
    // the queue, nothing held.
    if (!gate->granted)
        co_return false;
    leave.done = true;
    // The key passed to it just as it went: passed on, and its action does not run.
    if (callerGone && callerGone->isReleased()) {
        release(key);
        co_return false;
    }
    co_return true;
}

void McpDeviceLock::release(const QString &key)
{
    auto it = m_locks.find(key);
    if (it == m_locks.end())
        return;
    if (it->empty()) {
        m_locks.erase(it);
        return;
    }
    std::shared_ptr<McpLockGate> next = it->front();
    it->pop_front();
    next->granted = true;
    // Queued, so a long line of waiters does not resume inside one another.
    QMetaObject::invokeMethod(next.get(), [next] { Q_EMIT next->opened(); }, Qt::QueuedConnection);
}

} // namespace kelzo
