/*
 * Keeps one controller per hub member and sends keys through it. A send waits for the member's
 * turn, takes the newest record from the store, and then reuses the pooled controller or makes one
 * after a reachability probe. A failed send evicts the controller; a successful one starts an idle
 * timer that does so later. While a dedicated pad is open for a member, sends to it are refused.
 * Evicting and sending expect the caller to hold the member's turn, and after a suspension the
 * pool itself may be gone.
 */
#include "core/remotes/hub/remote_controller_pool.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/signal_latch.h"
#include "core/data/device_data.h"
#include "core/net/wake_on_lan.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/hub/remote_member_reachability.h"
#include "core/remotes/remote_brand.h"
#include "core/data/remote_pair_store.h"

#include <QCoro/QCoroSignal>
#include <QDebug>

namespace kelzo::hub {

namespace {

// Waits for the task at most `timeout_ms`; past that, throws with `message`
// and leaves the task to the controller's disposal.
QCoro::Task<void> bounded(QCoro::Task<> task, int timeout_ms, QString message)
{
    // Latch and error slot are shared with the detached task, which can run on after this
    // coroutine has thrown its timeout.
    auto latch = std::make_shared<SignalLatch>();
    auto failure = std::make_shared<std::exception_ptr>();
    detach(
        [](QCoro::Task<> inner, std::shared_ptr<SignalLatch> done,
           std::shared_ptr<std::exception_ptr> error) -> QCoro::Task<> {
            try {
                co_await std::move(inner);
            } catch (...) {
                *error = std::current_exception();
            }
            // Reached after a failure as well, so an operation that throws ends the wait at once
            // instead of running into the timeout.
            done->release();
        }(std::move(task), latch, failure),
        QStringLiteral("[hub] remote operation"));
    // The task may have finished without suspending; its signal would then have been emitted
    // before anyone waited for it.
    if (!latch->isReleased())
        co_await qCoro(latch.get(), &SignalLatch::released, std::chrono::milliseconds(timeout_ms));
    if (!latch->isReleased())
        throw RemotePoolTimeoutError(message);
    if (*failure)
        std::rethrow_exception(*failure);
}

// Whole seconds by integer division: 2500 ms reads "2".
QString wholeSeconds(int ms)
{
    return QString::number(ms / 1000);
}

} // namespace

RemoteMemberOfflineException::RemoteMemberOfflineException(qint64 id, const QString &address)
    : KelzoException(QStringLiteral("Member %1 (%2) appears offline — reachability probe failed").arg(id).arg(address)),
      memberId(id), ip(address)
{
}

RemotePadActiveException::RemotePadActiveException(qint64 id)
    : KelzoException(QStringLiteral("Member %1 has a dedicated pad open — pool send blocked").arg(id)), memberId(id)
{
}

// Unset fields compare as empty strings, the same way sendInLane stores them, so a record without
// data still matches its own entry.
bool RemoteControllerPool::Entry::matches(const DeviceItem &record) const
{
    return ip == (record.ipaddr.isSet() ? record.ipaddr.get() : QString())
           && kvId == (record.kvId.isSet() ? record.kvId.get() : QString())
           && data == (record.data.isSet() ? record.data.get() : QString());
}

// An empty function selects the built-in one for each of the three hooks. The default factory
// captures `devices` and not the pool.
RemoteControllerPool::RemoteControllerPool(DeviceData *devices, ControllerFactory factory, Probe probe, Waker waker,
                                           QObject *parent)
    : QObject(parent), m_devices(devices), m_factory(factory ? std::move(factory)
                                                               : ControllerFactory([devices](const DeviceItem &record) {
                                                                     return createRemoteController(record, devices);
                                                                 })),
      m_probe(probe ? std::move(probe) : Probe(RemoteMemberReachability::probe)),
      m_waker(waker ? std::move(waker) : Waker(wakeIfStored))
{
}

RemoteControllerPool::~RemoteControllerPool()
{
    // Nothing awaits a disposal any more: the controllers just go.
    for (auto &[id, entry] : m_entries) {
        entry.cancelIdle();
        // deleteLater leaves the deletion to the event loop, so a controller that is still inside
        // one of its own calls is not destroyed under it.
        if (entry.controller)
            entry.controller.release()->deleteLater();
    }
}

// The caller's copy may be older than the store, for example after a pairing. Without an id, a
// store or a match, the given record is used as it is.
DeviceItem RemoteControllerPool::liveMember(const DeviceItem &record) const
{
    if (m_devices && record.id.isSet())
        if (const auto live = RemoteHubStore::findById(record.id.get(), m_devices->allDevices))
            return *live;
    return record;
}

QCoro::Task<void> RemoteControllerPool::wakeIfStored(DeviceItem record)
{
    if (!record.data.isSet() || !RemotePairStore::readWolEnabled(record))
        co_return;
    const std::optional<QString> mac = RemotePairStore::readMacAddress(record);
    if (!mac || !WakeOnLanMac::parseMac(*mac))
        co_return;
    const QString target = record.ipaddr.isSet() ? record.ipaddr.get() : QString();
    // The outcome is not reported: whether the member woke up shows in the probe that follows in
    // sendInLane.
    const WakeOnLanResult result = co_await WakeOnLan::wakeDetailed(*mac, target);
    Q_UNUSED(result);
}

// Returns true when the controller skipped the key, false when it was sent or the member belongs
// to the demo. Failures are thrown.
QCoro::Task<bool> RemoteControllerPool::send(DeviceItem member, RemoteKey key)
{
    // A member of the demo takes every key and sends nothing; its id may be
    // a stored record's too, so the store is not asked either.
    if (member.isDemo())
        co_return false;
    const qint64 id = member.id.isSet() ? member.id.get() : -1;
    QPointer<RemoteControllerPool> self(this);
    // The turn is held until this coroutine ends, so keys for one member go out one after another
    // and no eviction can come between.
    KeyedTurns::Turn turn = co_await m_lanes.acquire(quint64(id));
    if (!self)
        throw RemotePoolTimeoutError(QStringLiteral("Remote hub closed"));
    co_return co_await sendInLane(std::move(member), key);
}

QCoro::Task<bool> RemoteControllerPool::sendInLane(DeviceItem given, RemoteKey key)
{
    QPointer<RemoteControllerPool> self(this);
    const DeviceItem member = liveMember(given);
    const qint64 id = member.id.get();
    // Checked within the turn, so it sees the count left by any markPadActive that came first.
    if (m_padActive.value(id) > 0)
        throw RemotePadActiveException(id);

    const auto existing = m_entries.find(id);
    // If the address, kind or data in the store has changed since the controller was made, it is
    // closed here and a new one is made below.
    if (existing != m_entries.end() && !existing->second.matches(member))
        co_await evictUnlocked(id);
    if (!self)
        throw RemotePoolTimeoutError(QStringLiteral("Remote hub closed"));

    // Only a member without a pooled controller is woken and probed; a reused one goes straight to
    // the key.
    if (m_entries.count(id) == 0) {
        const QString kvId = member.kvId.isSet() ? member.kvId.get() : QString();
        const QString address = member.ipaddr.isSet() ? member.ipaddr.get() : QString();
        // A sleeping set does not answer its control ports until woken.
        if (key == RemoteKey::powerOn)
            co_await m_waker(member);
        if (!self)
            throw RemotePoolTimeoutError(QStringLiteral("Remote hub closed"));
        const bool reachable = co_await m_probe(member, probeTimeout_ms);
        if (!self)
            throw RemotePoolTimeoutError(QStringLiteral("Remote hub closed"));
        if (!reachable)
            throw RemoteMemberOfflineException(id, address);
        // Comes after the probe, so a member that is both offline and unpaired is reported as
        // offline.
        if (RemoteHubStore::pairsOnOwnPage(member) && !RemoteHubStore::hasPairingCredentials(member))
            throw KelzoException(QStringLiteral("%1 is not paired — open its own page once to pair it")
                                     .arg(member.tag.isSet() && !member.tag.get().isEmpty()
                                              ? member.tag.get()
                                              : RemoteHubStore::brandLabel(member)));
        Entry entry;
        entry.controller = m_factory(member);
        // These three values are what matches() compares on the next send.
        entry.ip = address;
        entry.kvId = kvId;
        entry.data = member.data.isSet() ? member.data.get() : QString();
        m_entries.emplace(id, std::move(entry));
        m_order.removeAll(id);
        m_order << id;
    }

    // Stops the countdown for the length of this send, which may take longer than the idle time
    // that was left.
    m_entries.at(id).cancelIdle();
    // A guarded pointer, because the controller can be deleted while one of the awaits below is
    // suspended.
    QPointer<RemoteController> controller = m_entries.at(id).controller.get();
    bool skipped = false;
    std::exception_ptr failure;
    try {
        co_await bounded(controller->ensureReady(), connectTimeout_ms,
                         QStringLiteral("Remote connect timed out after %1s").arg(wholeSeconds(connectTimeout_ms)));
        if (!controller)
            throw RemotePoolTimeoutError(QStringLiteral("Remote controller closed"));
        // ensureReady() may return without throwing and still leave the controller unready, so the
        // state is checked before a key is sent.
        if (controller->connectionState() != RemoteConnectionState::ready) {
            const QString status = controller->statusText();
            throw RemoteNotReadyError(status.isEmpty() ? QStringLiteral("Remote is not ready") : status,
                                      controller->refusal());
        }
        co_await bounded(controller->send(key), sendTimeout_ms,
                         QStringLiteral("Remote send timed out after %1s").arg(wholeSeconds(sendTimeout_ms)));
        if (!controller)
            throw RemotePoolTimeoutError(QStringLiteral("Remote controller closed"));
        skipped = controller->lastSendSkipped();
    } catch (...) {
        // Kept for later, because the eviction below has to be awaited and that is not allowed
        // inside a handler.
        failure = std::current_exception();
    }
    if (!self)
        throw RemotePoolTimeoutError(QStringLiteral("Remote hub closed"));
    if (failure) {
        // The next key then starts with a fresh probe and a new controller instead of reusing a
        // connection in an unknown state.
        co_await evictUnlocked(id);
        std::rethrow_exception(failure);
    }
    const auto entry = m_entries.find(id);
    if (entry != m_entries.end()) {
        // Connecting or sending may have changed the stored data. Without taking it over, the next
        // matches() would see a difference and close a working controller.
        const DeviceItem after = liveMember(member);
        entry->second.data = after.data.isSet() ? after.data.get() : QString();
        scheduleIdle(id);
    }
    co_return skipped;
}

// The caller must hold the member's turn. An id without an entry is no error and does nothing.
QCoro::Task<void> RemoteControllerPool::evictUnlocked(qint64 memberId)
{
    const auto it = m_entries.find(memberId);
    if (it == m_entries.end())
        co_return;
    // Taken out and the entry erased before the disposal is awaited, so the pool never lists a
    // controller that is being closed.
    std::unique_ptr<RemoteController> controller = std::move(it->second.controller);
    it->second.cancelIdle();
    m_entries.erase(it);
    m_order.removeAll(memberId);
    if (!controller)
        co_return;
    QPointer<RemoteController> guard(controller.get());
    RemoteController *raw = controller.release();
    try {
        // A failed disposal is only logged: the entry is already gone, and the object is still
        // deleted below if it exists.
        co_await raw->dispose();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[hub] closing the controller of member %1: %2").arg(memberId).arg(
            errorText(e));
    }
    if (guard)
        guard->deleteLater();
}

// Each successful send replaces the timer, so the idle time counts from the last key and not from
// the first.
void RemoteControllerPool::scheduleIdle(qint64 memberId)
{
    const auto it = m_entries.find(memberId);
    if (it == m_entries.end())
        return;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(idleTimeout_ms);
    connect(timer.get(), &QTimer::timeout, this, [this, memberId] {
        // Goes through release(), which waits for the member's turn, so a send already under way
        // is not cut off.
        detach(release(memberId), QStringLiteral("[hub] idle release"));
    });
    timer->start();
    it->second.idleTimer = std::move(timer);
}

QCoro::Task<void> RemoteControllerPool::release(qint64 memberId)
{
    QPointer<RemoteControllerPool> self(this);
    KeyedTurns::Turn turn = co_await m_lanes.acquire(quint64(memberId));
    if (self)
        co_await evictUnlocked(memberId);
}

QCoro::Task<void> RemoteControllerPool::markPadActive(qint64 memberId)
{
    QPointer<RemoteControllerPool> self(this);
    KeyedTurns::Turn turn = co_await m_lanes.acquire(quint64(memberId));
    if (!self)
        co_return;
    // The pooled controller is closed before the pad counts as open. The turn is held meanwhile,
    // so no key can open a new one in between.
    co_await evictUnlocked(memberId);
    if (self)
        m_padActive[memberId] += 1;
}

QCoro::Task<void> RemoteControllerPool::clearPadActive(qint64 memberId)
{
    QPointer<RemoteControllerPool> self(this);
    KeyedTurns::Turn turn = co_await m_lanes.acquire(quint64(memberId));
    if (!self)
        co_return;
    // Counts open pads: with two open, the first close goes from 2 to 1 and sends stay blocked,
    // the second removes the entry. A surplus call finds 0 and cannot go negative.
    if (m_padActive.value(memberId) <= 1)
        m_padActive.remove(memberId);
    else
        m_padActive[memberId] -= 1;
    co_await evictUnlocked(memberId);
}

QCoro::Task<void> RemoteControllerPool::disposeAll()
{
    // A copy, since each release removes its id from m_order. Members with a pad but no controller
    // are added, so their turns are waited for too.
    QList<qint64> ids = m_order;
    for (auto it = m_padActive.cbegin(); it != m_padActive.cend(); ++it)
        if (!ids.contains(it.key()))
            ids << it.key();
    m_padActive.clear();
    QPointer<RemoteControllerPool> self(this);
    for (const qint64 id : std::as_const(ids)) {
        if (!self)
            co_return;
        co_await release(id);
    }
}

// Closes the pooled controllers but, unlike disposeAll, leaves the pad counts as they are, so open
// pads go on blocking sends.
QCoro::Task<void> RemoteControllerPool::releaseAll()
{
    const QList<qint64> ids = m_order;
    QPointer<RemoteControllerPool> self(this);
    for (const qint64 id : ids) {
        if (!self)
            co_return;
        co_await release(id);
    }
}

QCoro::Task<bool> RemoteControllerPool::probe(DeviceItem member)
{
    // A device of the demo always answers.
    if (member.isDemo())
        co_return true;
    // Called through a copy, so that setProbe or the end of the pool cannot destroy the function
    // while it runs. It takes no turn and may overlap a send.
    const Probe probe = m_probe;
    co_return co_await probe(std::move(member), probeTimeout_ms);
}

// Applies to controllers made from now on; pooled ones stay until they are evicted. An empty
// function restores the default.
void RemoteControllerPool::setControllerFactory(ControllerFactory factory)
{
    m_factory = factory ? std::move(factory) : ControllerFactory([devices = m_devices](const DeviceItem &record) {
        return createRemoteController(record, devices);
    });
}

void RemoteControllerPool::setProbe(Probe probe)
{
    m_probe = probe ? std::move(probe) : Probe(RemoteMemberReachability::probe);
}

} // namespace kelzo::hub
