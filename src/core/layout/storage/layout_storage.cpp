/*
 * Queues layouts for devices and writes them into the device records along two paths that share
 * one writer. The debounced path keeps models in m_pendingSaves until the countdown starts a
 * flush; the coalesced path keeps the newest model or text per device and drains it at once.
 * Serials, stored epochs and a clearing generation decide whether a queued layout may still be
 * written after a suspension. Callers wait on a shared Run, and coroutines test a weak copy of
 * m_alive before touching members again. Loading tries a strict reader, then a lenient one, and
 * otherwise yields an empty model.
 */
#include "core/layout/storage/layout_storage.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/signal_latch.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/layout/storage/layout_serializer.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QRegularExpression>
#include <QTimer>
#include <typeinfo>

namespace kelzo::layout {

namespace {

void storageLog(const QString &line)
{
    qDebug().noquote() << line;
}

// The kind of an error, for the lines that say a layout was not persisted.
QString errorKind(const std::exception &e)
{
    if (dynamic_cast<const KelzoException *>(&e))
        return QStringLiteral("KelzoException");
    // The name comes from the dynamic type of the error, and its spelling depends on the compiler,
    // so it is fit for a log line but not for comparisons.
    return QString::fromLatin1(typeid(e).name());
}

class QtSaveTimer : public LayoutSaveTimer
{
public:
    QtSaveTimer() { m_timer.setSingleShot(true); }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        m_timer.stop();
        // Without dropping the earlier connection, each restart would add another callback and a
        // single timeout would run them all.
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fire));
        m_timer.start(delay);
    }
    void cancel() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// Holds only a reference, so the device data must outlive the writer. The record is taken by value
// and lives in the coroutine's frame until the update has finished.
class DeviceStoreWriter : public LayoutRecordWriter
{
public:
    explicit DeviceStoreWriter(DeviceData &devices) : m_devices(devices) {}
    QCoro::Task<bool> write(DeviceItem record) override
    {
        co_return co_await m_devices.updateDevice(record, false);
    }

private:
    DeviceData &m_devices;
};

} // namespace

struct LayoutStorage::PendingSave
{
    qint64 deviceId = 0;
    std::shared_ptr<LayoutModel> model;
    // Only reported in the log line about a stale save; the decision itself rests on the epoch.
    qint64 baselineLength = 0;
    // Epoch of the stored text when the save was queued. Zero means unknown and switches the epoch
    // comparison in flushOne off.
    qint64 baselineEpochMs = 0;
    // An outside writer's text was queued after this save: it must not
    // overwrite that text, whether or not the text is stored yet.
    bool superseded = false;
    // Tells this save from a later one for the same device. Numbering starts at 1, so 0 never
    // names a queued save.
    quint64 serial = 0;
};

// One running flush or drain, awaited by any number of callers.
struct LayoutStorage::Run
{
    SignalLatch done;
    bool result = false;
    std::exception_ptr error;
};

namespace {

template <typename R>
QCoro::Task<> waitForRun(std::shared_ptr<R> run)
{
    // A latch released earlier sends no further signal, so waiting on it without this test would
    // never end.
    if (!run->done.isReleased())
        co_await qCoro(&run->done, &SignalLatch::released);
}

} // namespace

LayoutStorage::LayoutStorage(DeviceData &devices, QObject *parent)
    : QObject(parent), m_devices(devices), m_timer(std::make_unique<QtSaveTimer>()),
      m_writer(std::make_unique<DeviceStoreWriter>(devices))
{
}

// Defined here because PendingSave and Run are incomplete types in the header. Destruction also
// expires m_alive, which tells suspended coroutines to leave the members alone.
LayoutStorage::~LayoutStorage() = default;

void LayoutStorage::setTimer(std::unique_ptr<LayoutSaveTimer> timer)
{
    m_timer = std::move(timer);
}

void LayoutStorage::setWriter(std::unique_ptr<LayoutRecordWriter> writer)
{
    m_writer = std::move(writer);
}

qint64 LayoutStorage::storedLayoutEpochMs(const QString &text)
{
    if (text.isEmpty())
        return 0;
    static const QRegularExpression pattern(QStringLiteral("\"lastModifiedEpochMs\"\\s*:\\s*(\\d+)"));
    // The key with its quotes, a colon, 13 digits and a closing brace take 36 characters, so a
    // compact text that ends with the epoch fits. Looking only at the end also avoids scanning a
    // large layout and keeps an equal key further up from matching.
    const QString tail = text.size() > 64 ? text.right(64) : text;
    const QRegularExpressionMatch match = pattern.match(tail);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 epoch = match.captured(1).toLongLong(&ok);
    // Digits that overflow 64 bits count as no epoch, the same as a missing key.
    return ok ? epoch : 0;
}

QCoro::Task<QString> LayoutStorage::serializeLayoutToJsonString(const LayoutModel &model)
{
    bool nonFinite = false;
    std::string text = model.toText(&nonFinite);
    // The text holds null for such a number; the strict encoder refuses the
    // layout with its own message.
    if (nonFinite)
        co_return jsonEncode(model.toJson());
    co_return QString::fromStdString(text);
}

// The pointer leads into the device list, so look the record up again after a co_await instead of
// keeping it.
const DeviceItem *LayoutStorage::findRecord(qint64 id) const
{
    for (const DeviceItem &record : m_devices.allDevices)
        if (record.id.get() == id)
            return &record;
    return nullptr;
}

// The pointer is good only until m_pendingSaves is next changed; flushOne copies the entry before
// it suspends.
LayoutStorage::PendingSave *LayoutStorage::pendingFor(qint64 id)
{
    for (PendingSave &save : m_pendingSaves)
        if (save.deviceId == id)
            return &save;
    return nullptr;
}

void LayoutStorage::removePending(qint64 id, quint64 serial)
{
    // Both must match: if save 7 is being written and save 8 replaces it meanwhile, finishing 7
    // leaves 8 queued.
    m_pendingSaves.removeIf([&](const PendingSave &save) { return save.deviceId == id && save.serial == serial; });
}

void LayoutStorage::rebaseQueuedSaveOnOwnWrite(qint64 id, quint64 writtenSerial, qint64 writtenEpochMs,
                                               qsizetype writtenLength)
{
    // A save queued while this storage's own write was in flight measured
    // its baseline against the text before that write; the text now stored
    // is ours, not another writer's, so it must not count as a stale save.
    PendingSave *queued = pendingFor(id);
    if (!queued || queued->serial == writtenSerial)
        return;
    // For example, a save queued during our write has baseline 100 while that write stores epoch
    // 200. Moving the baseline to 200 lets flushOne see equal epochs and write it. The superseded
    // mark is left as it is, so an outside text still wins.
    queued->baselineEpochMs = writtenEpochMs;
    queued->baselineLength = writtenLength;
}

// The countdown is shared by all devices, so it may stop only when no device has a debounced save
// left.
void LayoutStorage::cancelTimerWhenIdle()
{
    if (m_pendingSaves.isEmpty())
        m_timer->cancel();
}

// --- debounced saves ---

void LayoutStorage::saveLayout(const DeviceItem &item, std::shared_ptr<LayoutModel> model)
{
    model->bumpModificationEpoch();
    const qint64 id = item.id.get();
    // The list's record is the one the store keeps current; a caller's copy
    // may predate the latest write.
    QString stored;
    try {
        const DeviceItem *record = findRecord(id);
        stored = (record ? *record : item).layoutData.get();
        if (stored.isEmpty())
            return;
    } catch (const std::exception &e) {
        // The save is queued all the same. With no text read its baseline epoch is 0, so the epoch
        // comparison cannot reject it later.
        storageLog(QStringLiteral("LayoutStorage.saveLayout: Error checking device state: ") + errorText(e));
    }
    PendingSave save{id, std::move(model), stored.size(), storedLayoutEpochMs(stored), false, ++m_nextSerial};
    if (PendingSave *existing = pendingFor(id))
        *existing = std::move(save);
    else
        m_pendingSaves.append(std::move(save));
    // Each call restarts the full delay for every queued device. The callback may capture this
    // because the storage owns the timer.
    m_timer->start(kDebounce, [this] { detach(flushPendingSaves(), QStringLiteral("LayoutStorage: saving layouts")); });
}

QCoro::Task<> LayoutStorage::flushPendingSaves()
{
    std::shared_ptr<Run> run = m_flushInFlight;
    if (!run) {
        run = std::make_shared<Run>();
        // Set before the coroutine starts: a QCoro task runs at once up to its first suspension,
        // and a flush with nothing to wait for would otherwise finish first and leave its ended
        // run registered.
        m_flushInFlight = run;
        detach(runFlush(run), QStringLiteral("LayoutStorage: saving layouts"));
    }
    co_await waitForRun(run);
}

QCoro::Task<> LayoutStorage::runFlush(std::shared_ptr<Run> run)
{
    const std::weak_ptr<const bool> alive = m_alive;
    try {
        co_await flushPendingSavesInner();
    } catch (const std::exception &e) {
        if (!alive.expired())
            storageLog(QStringLiteral("LayoutStorage: flush failed: ") + errorText(e));
    }
    // Cleared before the release, so that a resumed waiter does not find the finished run and wait
    // on it again. The release itself happens even when the storage is gone, since callers may
    // still be suspended on it.
    if (!alive.expired() && m_flushInFlight == run)
        m_flushInFlight.reset();
    run->done.release();
}

QCoro::Task<> LayoutStorage::flushPendingSavesInner()
{
    const std::weak_ptr<const bool> alive = m_alive;
    // The ids are copied because the list changes while saves are written. A device first queued
    // after this point is not part of the pass.
    QList<qint64> ids;
    for (const PendingSave &save : std::as_const(m_pendingSaves))
        ids.append(save.deviceId);
    for (const qint64 id : std::as_const(ids)) {
        try {
            co_await flushOne(id);
        } catch (const std::exception &e) {
            // A failure is confined to its device: the entry stays queued and the loop goes on
            // with the next one.
            if (alive.expired())
                co_return;
            storageLog(QStringLiteral("LayoutStorage: flush failed for device %1, save kept pending: %2")
                           .arg(id)
                           .arg(errorText(e)));
        }
        if (alive.expired())
            co_return;
    }
}

QCoro::Task<> LayoutStorage::flushOne(qint64 id)
{
    const std::weak_ptr<const bool> alive = m_alive;
    const PendingSave *found = pendingFor(id);
    if (!found)
        co_return;
    // A copy, as the entry may be replaced or removed during the waits below. It also shares
    // ownership of the model, which the encoder uses by reference.
    const PendingSave pending = *found;
    const quint64 generation = m_clearGeneration.value(id);
    if (!findRecord(id))
        throw KelzoException(QStringLiteral("Device not found: %1").arg(id));
    const QString text = co_await serializeLayoutToJsonString(*pending.model);
    if (alive.expired())
        co_return;
    // Cleared while it was encoded (a reset, an edit that took over): the
    // layout it carries must not come back.
    if (m_clearGeneration.value(id) != generation)
        co_return;

    // Tested after the encoding, so an outside write that landed meanwhile
    // is not overwritten either.
    const DeviceItem *record = findRecord(id);
    if (!record)
        throw KelzoException(QStringLiteral("Device not found: %1").arg(id));
    const QString current = record->layoutData.get();
    const PendingSave *now = pendingFor(id);
    // The mark may have been set during the encoding, after the copy was taken. The live entry
    // counts only with the same serial, because a newer save has its own mark.
    const bool superseded = pending.superseded || (now && now->serial == pending.serial && now->superseded);
    // The stored text was emptied while the save waited. Writing now would give the device a first
    // layout, which debounced saves must not do.
    if (current.isEmpty()) {
        removePending(id, pending.serial);
        co_return;
    }
    const qint64 stored = storedLayoutEpochMs(current);
    // With baseline 100, a stored epoch of 100 lets the write go on and 250 drops the save. A zero
    // on either side proves nothing, so the write then goes on unless the save is superseded.
    if (superseded || (stored != 0 && pending.baselineEpochMs != 0 && stored != pending.baselineEpochMs)) {
        storageLog(QStringLiteral("LayoutStorage: skipping stale pending save for device %1 (stored blob changed "
                                  "while the save was queued: epoch %2 -> %3, length %4 -> %5)")
                       .arg(id)
                       .arg(pending.baselineEpochMs)
                       .arg(stored)
                       .arg(pending.baselineLength)
                       .arg(current.size()));
        removePending(id, pending.serial);
        co_return;
    }
    // Copied from the list's record rather than the caller's item, so other fields are written
    // with their current values.
    DeviceItem copy = *record;
    copy.layoutData = text;
    const bool ok = co_await m_writer->write(std::move(copy));
    if (alive.expired())
        co_return;
    if (ok) {
        removePending(id, pending.serial);
        rebaseQueuedSaveOnOwnWrite(id, pending.serial, storedLayoutEpochMs(text), text.size());
    } else {
        storageLog(QStringLiteral("LayoutStorage: updateDevice failed for device %1, keeping layout queued for retry")
                       .arg(id));
    }
}

// --- coalesced saves ---

QCoro::Task<bool> LayoutStorage::saveLayoutImmediate(const DeviceItem &item, std::shared_ptr<LayoutModel> model)
{
    model->bumpModificationEpoch();
    const qint64 id = item.id.get();
    // A device has a waiting model or a waiting text, not both: each kind of request removes the
    // other, so the newest one wins.
    m_coalescedModels.insert(id, std::move(model));
    m_coalescedJsonBlobs.remove(id);
    return awaitCoalescedWrite(item);
}

QCoro::Task<bool> LayoutStorage::saveLayoutJsonCoalesced(const DeviceItem &item, QString json)
{
    const qint64 id = item.id.get();
    // Marked here, before the text is stored, because a flush that is encoding this save right now
    // checks the mark just before it writes.
    if (PendingSave *pending = pendingFor(id))
        pending->superseded = true;
    m_coalescedJsonBlobs.insert(id, std::move(json));
    m_coalescedModels.remove(id);
    m_notifyExternalOnComplete.insert(id);
    return awaitCoalescedWrite(item);
}

// Makes sure one drain runs per device and returns the outcome of the run that dealt with the
// caller's layout. While A is being written, B and then C may queue; C replaces B, the same drain
// writes C, and both callers get that run's result.
QCoro::Task<bool> LayoutStorage::awaitCoalescedWrite(DeviceItem item)
{
    const std::weak_ptr<const bool> alive = m_alive;
    const qint64 id = item.id.get();
    while (const std::shared_ptr<Run> running = m_coalescedWrites.value(id)) {
        co_await waitForRun(running);
        if (alive.expired())
            co_return false;
        // Empty slots mean the ended run took what was queued. Otherwise it stopped on a failure,
        // or something was queued as it finished, and the loop joins a newer run or starts one.
        if (!m_coalescedModels.contains(id) && !m_coalescedJsonBlobs.contains(id)) {
            if (running->error)
                std::rethrow_exception(running->error);
            co_return running->result;
        }
    }
    auto run = std::make_shared<Run>();
    // Registered before the drain starts, since the drain may end without suspending and removes
    // this entry itself.
    m_coalescedWrites.insert(id, run);
    detach(runDrain(run, std::move(item)), QStringLiteral("LayoutStorage: writing a layout"));
    co_await waitForRun(run);
    if (run->error)
        std::rethrow_exception(run->error);
    co_return run->result;
}

QCoro::Task<> LayoutStorage::runDrain(std::shared_ptr<Run> run, DeviceItem item)
{
    const std::weak_ptr<const bool> alive = m_alive;
    const qint64 id = item.id.get();
    try {
        run->result = co_await drainCoalescedWrites(std::move(item));
    } catch (...) {
        // Kept so that every waiter can rethrow it; an exception leaving this detached coroutine
        // would reach none of them.
        run->error = std::current_exception();
    }
    // Must precede the release, or the loop in awaitCoalescedWrite would find the ended run again.
    if (!alive.expired() && m_coalescedWrites.value(id) == run)
        m_coalescedWrites.remove(id);
    run->done.release();
}

QCoro::Task<bool> LayoutStorage::drainCoalescedWrites(DeviceItem item)
{
    const std::weak_ptr<const bool> alive = m_alive;
    const qint64 id = item.id.get();
    bool wroteText = false;
    for (;;) {
        if (!m_coalescedModels.contains(id) && !m_coalescedJsonBlobs.contains(id)) {
            // The removal comes first so that the mark is cleared even when no text was stored, as
            // when a newer model replaced the text. Several texts stored in one drain give one
            // signal.
            if (m_notifyExternalOnComplete.remove(id) && wroteText) {
                externalLayoutWriteVersion.increment();
                Q_EMIT externalLayoutWritten(id);
            }
            co_return true;
        }
        bool ok = false;
        bool dropped = false;
        // Read together with taking the slot, with no suspension between, so a clearing during the
        // encoding shows up as a different number.
        const quint64 generation = m_clearGeneration.value(id);
        if (m_coalescedModels.contains(id)) {
            // Taking the model empties the slot before the wait, so whatever is found there
            // afterwards is newer and gets its own round.
            std::shared_ptr<LayoutModel> model = m_coalescedModels.take(id);
            m_coalescedJsonBlobs.remove(id);
            ok = co_await persistLayoutModel(item, std::move(model), generation, &dropped);
        } else {
            ok = co_await persistLayoutJsonString(item, m_coalescedJsonBlobs.take(id), generation, &dropped);
            wroteText = wroteText || ok;
        }
        if (alive.expired())
            co_return false;
        if (dropped) {
            // What was queued after the clearing still goes.
            if (!m_coalescedModels.contains(id) && !m_coalescedJsonBlobs.contains(id)) {
                m_notifyExternalOnComplete.remove(id);
                co_return false;
            }
            continue;
        }
        if (!ok) {
            m_notifyExternalOnComplete.remove(id);
            co_return false;
        }
    }
}

// Notes which debounced save existed before the write, so that success removes only that one. No
// rebase follows as in persistLayoutModel: a save queued during the write keeps its old baseline,
// and flushOne drops it when the outside text brought another epoch.
QCoro::Task<bool> LayoutStorage::persistLayoutJsonString(DeviceItem item, QString text, quint64 generation,
                                                         bool *dropped)
{
    const PendingSave *pendingAtStart = pendingFor(item.id.get());
    const std::optional<quint64> pendingSerial = pendingAtStart ? std::optional(pendingAtStart->serial) : std::nullopt;
    return persistLayoutText(std::move(item), std::move(text), generation, dropped, pendingSerial);
}

QCoro::Task<bool> LayoutStorage::persistLayoutText(DeviceItem item, QString text, quint64 generation, bool *dropped,
                                                   std::optional<quint64> pendingSerial)
{
    const std::weak_ptr<const bool> alive = m_alive;
    const qint64 id = item.id.get();
    // Last point at which a clearing can stop the write. If generation 0 was read and the device
    // was cleared once since, the value is 1 and the text is dropped.
    if (m_clearGeneration.value(id) != generation) {
        *dropped = true;
        co_return false;
    }
    // The list's record changes only when the store took the text.
    const DeviceItem *record = findRecord(id);
    // A device missing from the list is written from the caller's item, whereas flushOne treats
    // that case as an error.
    DeviceItem copy = record ? *record : item;
    copy.layoutData = std::move(text);
    bool ok = false;
    try {
        ok = co_await m_writer->write(std::move(copy));
    } catch (const std::exception &e) {
        if (!alive.expired())
            storageLog(QStringLiteral("LayoutStorage: durable layout write FAILED for device %1 (layout NOT persisted, "
                                      "%2): %3")
                           .arg(id)
                           .arg(errorKind(e), errorText(e)));
        // A throwing writer is reported as a plain false, so the drain stops and its waiters see
        // an unsuccessful save instead of an exception.
        co_return false;
    }
    if (alive.expired() || !ok)
        co_return false;
    if (pendingSerial)
        removePending(id, *pendingSerial);
    cancelTimerWhenIdle();
    co_return true;
}

QCoro::Task<bool> LayoutStorage::persistLayoutModel(DeviceItem item, std::shared_ptr<LayoutModel> model,
                                                    quint64 generation, bool *dropped)
{
    const std::weak_ptr<const bool> alive = m_alive;
    const qint64 id = item.id.get();
    // A save queued while the model is encoded may carry a change the text
    // does not have yet: only the one queued before is taken over.
    const PendingSave *pendingAtStart = pendingFor(id);
    const std::optional<quint64> pendingSerial = pendingAtStart ? std::optional(pendingAtStart->serial) : std::nullopt;
    try {
        QString text = co_await serializeLayoutToJsonString(*model);
        if (alive.expired())
            co_return false;
        // Epoch and length are measured before the text is moved into the write below.
        const qint64 epoch = storedLayoutEpochMs(text);
        const qsizetype length = text.size();
        const bool ok = co_await persistLayoutText(std::move(item), std::move(text), generation, dropped, pendingSerial);
        if (ok && !alive.expired())
            rebaseQueuedSaveOnOwnWrite(id, 0, epoch, length);
        co_return ok;
    } catch (const std::exception &e) {
        if (!alive.expired())
            storageLog(QStringLiteral("LayoutStorage: immediate save FAILED for device %1 (layout NOT persisted, %2): %3")
                           .arg(id)
                           .arg(errorKind(e), errorText(e)));
        co_return false;
    }
}

// --- flushing and clearing ---

QCoro::Task<> LayoutStorage::flushAll()
{
    const std::weak_ptr<const bool> alive = m_alive;
    m_timer->cancel();
    co_await flushPendingSaves();
    if (alive.expired())
        co_return;
    QList<qint64> ids;
    const auto collect = [&ids](const QList<qint64> &keys) {
        for (const qint64 id : keys)
            if (!ids.contains(id))
                ids.append(id);
    };
    collect(m_coalescedModels.keys());
    collect(m_coalescedJsonBlobs.keys());
    // Devices with a running write are included because the drain has already taken the layout out
    // of its slot.
    collect(m_coalescedWrites.keys());
    for (const qint64 id : std::as_const(ids)) {
        try {
            if (const std::shared_ptr<Run> running = m_coalescedWrites.value(id)) {
                co_await waitForRun(running);
            } else if (const DeviceItem *record = findRecord(id)) {
                co_await awaitCoalescedWrite(*record);
            } else {
                // The device has left the list, so its queued layouts are discarded.
                m_coalescedModels.remove(id);
                m_coalescedJsonBlobs.remove(id);
                m_notifyExternalOnComplete.remove(id);
            }
        } catch (const std::exception &e) {
            if (!alive.expired())
                storageLog(QStringLiteral("LayoutStorage: flush of the immediate save of device %1 failed: %2")
                               .arg(id)
                               .arg(errorText(e)));
        }
        if (alive.expired())
            co_return;
    }
}

QCoro::Task<> LayoutStorage::waitForRunningWrites(qint64 deviceId)
{
    const std::weak_ptr<const bool> alive = m_alive;
    // Looks again after each wait, as another write may have started meanwhile. A flush counts
    // whichever devices it serves, because it is one run for all of them.
    for (;;) {
        std::shared_ptr<Run> running = m_coalescedWrites.value(deviceId);
        if (!running)
            running = m_flushInFlight;
        if (!running)
            co_return;
        co_await waitForRun(running);
        if (alive.expired())
            co_return;
    }
}

// Counts what is queued, not what is running: a coalesced layout leaves its slot when its write
// begins, while a debounced one stays listed until it is stored or dropped.
bool LayoutStorage::hasPendingSaves() const
{
    return !m_pendingSaves.isEmpty() || !m_coalescedModels.isEmpty() || !m_coalescedJsonBlobs.isEmpty();
}

void LayoutStorage::clearPendingForDevice(qint64 deviceId)
{
    // Emptying the queues cannot reach a write that already took its layout; the changed number
    // makes that write give up before the store. A device never cleared counts as 0.
    ++m_clearGeneration[deviceId];
    m_pendingSaves.removeIf([deviceId](const PendingSave &save) { return save.deviceId == deviceId; });
    m_coalescedModels.remove(deviceId);
    m_coalescedJsonBlobs.remove(deviceId);
    m_notifyExternalOnComplete.remove(deviceId);
    cancelTimerWhenIdle();
}

// --- loading ---

LayoutLoadOutcome LayoutStorage::loadLayoutWithOutcome(const DeviceItem &item)
{
    LayoutLoadOutcome outcome;
    outcome.model = std::make_shared<LayoutModel>(LayoutModel::empty(m_ids));
    // Declared outside the try block so that the handler at the end can still tell whether text
    // had been read.
    std::optional<QString> stored;
    try {
        const DeviceItem *record = findRecord(item.id.get());
        stored = (record ? *record : item).layoutData.get();
        if (stored->isEmpty())
            return outcome;
        outcome.hadStoredLayout = true;
        outcome.storedJsonText = stored;

        Json map;
        QString decodeError;
        try {
            map = parseJson(stored->toUtf8());
            if (!map.is_object())
                decodeError = QStringLiteral("the stored layout is not a JSON object");
        } catch (const std::exception &e) {
            decodeError = errorText(e);
        }
        if (!decodeError.isEmpty()) {
            storageLog(QStringLiteral("LayoutStorage: JSON decode failed: ") + decodeError);
            outcome.storedJsonInvalid = true;
            outcome.unreadable = true;
            outcome.issues.append(LayoutIssue::parse(*m_ids, LayoutIssueCategory::parseError,
                                                     QStringLiteral("Stored layout is not valid JSON: ") + decodeError,
                                                     {.detail = decodeError}, LayoutIssueSeverity::error));
            return outcome;
        }

        // The objects read keep the parsed document as their origin.
        const auto document = std::make_shared<const Json>(std::move(map));
        QString strictError;
        try {
            outcome.model = std::make_shared<LayoutModel>(LayoutSerializer::deserializeDocument(document, m_ids));
            return outcome;
        } catch (const std::exception &e) {
            strictError = errorText(e);
        }
        storageLog(QStringLiteral("LayoutStorage: strict deserialize failed, using lenient: ") + strictError);
        outcome.usedLenientReader = true;
        outcome.strictErrorText = strictError;
        outcome.issues.append(strictValidationIssue(*m_ids, strictError));
        try {
            // If this throws, the assignment does not happen and the model stays the empty one
            // made at the start.
            outcome.model = std::make_shared<LayoutModel>(layoutModelFromDocumentLenient(document, outcome.issues, m_ids));
        } catch (const std::exception &e) {
            const QString refusal = errorText(e);
            storageLog(QStringLiteral("LayoutStorage: lenient deserialize refused replacement: ") + refusal);
            outcome.unreadable = true;
            outcome.issues.append(LayoutIssue::parse(
                *m_ids, LayoutIssueCategory::parseError,
                QStringLiteral("Could not recover any pages from the stored layout. Original data was preserved for "
                               "recovery."),
                {.detail = refusal}, LayoutIssueSeverity::error));
        }
        return outcome;
    } catch (const std::exception &e) {
        const QString error = errorText(e);
        storageLog(QStringLiteral("Error loading layout: %1 (%2)").arg(error, errorKind(e)));
        // Starts from a new outcome, so nothing half filled in before the error is returned.
        LayoutLoadOutcome failed;
        failed.model = std::make_shared<LayoutModel>(LayoutModel::empty(m_ids));
        failed.issues.append(LayoutIssue::parse(*m_ids, LayoutIssueCategory::parseError,
                                                QStringLiteral("Unexpected error loading layout: ") + error,
                                                {.detail = error}, LayoutIssueSeverity::error));
        // Text that is there is never reported missing: a page offered a
        // fresh layout would write it over the stored one.
        if (stored && !stored->isEmpty()) {
            failed.hadStoredLayout = true;
            failed.storedJsonText = stored;
            failed.unreadable = true;
        }
        return failed;
    }
}

std::shared_ptr<LayoutModel> LayoutStorage::loadLayout(const DeviceItem &item)
{
    LayoutLoadOutcome outcome = loadLayoutWithOutcome(item);
    // Unreadable text still gives a non-null, empty model. A caller that may write the layout back
    // needs loadLayoutWithOutcome to see the unreadable flag.
    return outcome.hadStoredLayout ? outcome.model : nullptr;
}

} // namespace kelzo::layout
