/*
 * Serializes work per device with one first-come, first-served queue for each key. A key's
 * presence in the shared map means that it is held; its queue lists those waiting. acquire()
 * either enters the key at once or suspends on a gate, and release() passes the key to the front
 * waiter or removes it.
 */
#include "core/mcp/mcp_device_lock.h"

#include <QCoro/QCoroSignal>
#include <QHash>
#include <deque>

namespace kelzo {

namespace {

struct KeyQueue {
    std::deque<std::shared_ptr<McpLockGate>> waiters;
};

QHash<QString, KeyQueue> &locks()
{
    static QHash<QString, KeyQueue> map;
    return map;
}

} // namespace

McpDeviceLock::Hold::~Hold()
{
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        release(*it);
}

// Sorting gives callers that take the keys in list order one common order, so two calls naming the
// same devices do not each hold what the other needs. {" b ", "a", "b"} becomes device:a,
// device:b. Without a usable id, the shared key "device:_" is returned.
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

int McpDeviceLock::activeKeyCount()
{
    return int(locks().size());
}

// The key is taken by value because the coroutine needs its own copy while suspended.
QCoro::Task<> McpDeviceLock::acquire(QString key)
{
    auto &map = locks();
    if (!map.contains(key)) {
        map.insert(key, KeyQueue{});
        co_return;
    }
    auto gate = std::make_shared<McpLockGate>();
    map[key].waiters.push_back(gate);
    // A waiter that goes away before its turn leaves the queue; one that goes
    // away after the key passed to it hands the key on.
    struct Leave {
        QString key;
        std::shared_ptr<McpLockGate> gate;
        bool done = false;
        ~Leave()
        {
            if (done)
                return;
            if (gate->granted) {
                release(key);
                return;
            }
            auto it = locks().find(key);
            if (it != locks().end())
                std::erase(it->waiters, gate);
        }
    } leave{key, gate};
    co_await qCoro(gate.get(), &McpLockGate::opened);
    leave.done = true;
}

void McpDeviceLock::release(const QString &key)
{
    auto it = locks().find(key);
    if (it == locks().end())
        return;
    if (it->waiters.empty()) {
        locks().erase(it);
        return;
    }
    std::shared_ptr<McpLockGate> next = it->waiters.front();
    it->waiters.pop_front();
    // The key stays in the map during the handover, so a newcomer queues instead of slipping in.
    // The flag is set before the queued signal so that a waiter destroyed in between still passes
    // the key on.
    next->granted = true;
    // Queued, so a long line of waiters does not resume inside one another.
    QMetaObject::invokeMethod(next.get(), [next] { Q_EMIT next->opened(); }, Qt::QueuedConnection);
}

} // namespace kelzo
