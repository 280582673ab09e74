// The device store's load: the list read from the devices box, on the pool
// when it is long, and a list that reads less than it holds set up anew.

#include "core/data/device_data.h"

#include "core/common/error_text.h"
#include "core/data/device_data_state.h"
#include "core/data/store_log.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

namespace kelzo {

namespace {

// Fewer records than this are read on the loop, or opened by the one thread
// that read them: handing them to other threads would cost more.
constexpr size_t kRecordsReadOnTheLoop = 200;

struct StoredDevicesRead {
    QList<DeviceItem> devices;
    QStringList errors; // of the records that did not open, in key order
    // How many of those do not open with the list's key (their bytes were
    // changed), which is damage, not a record of another form.
    qsizetype unopened = 0;
    // The values that open but do not read as devices, as they are.
    std::vector<std::pair<qint64, Json>> others;
    std::optional<QString> failure; // the file was not read, or not to its end
    // The read met a damaged page: `devices` are those that could be read.
    bool partly = false;
    // What the damaged file tells of what it held.
    std::optional<qint64> highestId;
    std::optional<qsizetype> held;
};

// Opens a read list of values into records, each in its place, so none is
// copied on the way.
class StoredDevicesOpening
{
public:
    StoredDevicesOpening(std::vector<KvStoredEntry> stored, KvDecoder decode)
        : m_stored(std::move(stored)), m_decode(std::move(decode)), m_opened(m_stored.size())
    {
    }

    size_t size() const { return m_stored.size(); }

    // Opens the records from `first` up to `end`; any thread, one range each.
    void open(size_t first, size_t end)
    {
        for (size_t i = first; i < end; ++i) {
            Opened &opened = m_opened[i];
            try {
                opened.value = m_decode(m_stored[i].key, m_stored[i].stored);
                opened.item = DeviceItem::fromMap(*opened.value);
                opened.value.reset();
            } catch (const KvValueUnopenedError &e) {
                opened.error = errorText(e);
            } catch (const std::exception &e) {
                opened.error = errorText(e);
            }
        }
    }

    // Once every range is open.
    StoredDevicesRead result()
    {
        StoredDevicesRead read;
        read.devices.reserve(qsizetype(m_opened.size()));
        for (size_t i = 0; i < m_opened.size(); ++i) {
            Opened &record = m_opened[i];
            if (record.item) {
                read.devices.append(std::move(*record.item));
                continue;
            }
            read.errors.append(record.error);
            const auto *id = std::get_if<qint64>(&m_stored[i].key);
            if (!record.value)
                ++read.unopened;
            else if (id)
                read.others.emplace_back(*id, std::move(*record.value));
        }
        return read;
    }

private:
    struct Opened {
        std::optional<DeviceItem> item;
        // Opened, but not a device.
        std::optional<Json> value;
        QString error;
    };
    std::vector<KvStoredEntry> m_stored;
    KvDecoder m_decode;
    std::vector<Opened> m_opened;
};

// The records read before the read stopped, opened here, and why it stopped.
StoredDevicesRead readBeforeDamage(KvPartialReadError &e, const KvDecoder &decode)
{
    StoredDevicesOpening opening(std::move(e.readBefore), decode);
    opening.open(0, opening.size());
    StoredDevicesRead read = opening.result();
    read.failure = errorText(e);
    read.partly = true;
    read.highestId = e.highestIntKey;
    read.held = e.held;
    return read;
}

// How many devices the file held, as far as it tells: all it gave where it
// read to its end, and at least those where it tells how many (values of
// another form left out).
std::optional<qsizetype> heldOf(const StoredDevicesRead &read)
{
    const qsizetype given = read.devices.size() + read.unopened;
    if (!read.partly)
        return given;
    if (read.held)
        return std::max(*read.held - qsizetype(read.others.size()), given);
    return std::nullopt;
}

// Reads the box's values and opens its records here.
StoredDevicesRead readStoredDevices(const KvStoredReader &readStored, const KvDecoder &decode)
{
    try {
        StoredDevicesOpening opening(readStored(), decode);
        opening.open(0, opening.size());
        return opening.result();
    } catch (KvPartialReadError &e) {
        return readBeforeDamage(e, decode);
    } catch (const std::exception &e) {
        StoredDevicesRead read;
        read.failure = errorText(e);
        return read;
    }
}

// The same on the pool: one thread reads, a long list is opened in ranges on
// as many threads as are free, and the range that ends last makes the list.
// No thread waits on another, so a pool of one thread, or one that other work
// fills, gets there too.
QFuture<StoredDevicesRead> readStoredDevicesOnThePool(KvStoredReader readStored, KvDecoder decode)
{
    auto promise = std::make_shared<QPromise<StoredDevicesRead>>();
    QFuture<StoredDevicesRead> future = promise->future();
    promise->start();
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->start([promise, pool, readStored = std::move(readStored), decode = std::move(decode)] {
        std::shared_ptr<StoredDevicesOpening> opening;
        try {
            opening = std::make_shared<StoredDevicesOpening>(readStored(), decode);
        } catch (KvPartialReadError &e) {
            promise->addResult(readBeforeDamage(e, decode));
            promise->finish();
            return;
        } catch (const std::exception &e) {
            StoredDevicesRead read;
            read.failure = errorText(e);
            promise->addResult(std::move(read));
            promise->finish();
            return;
        }
        const size_t size = opening->size();
        const size_t ranges =
            size < kRecordsReadOnTheLoop ? 1 : std::clamp<size_t>(size_t(pool->maxThreadCount()), 1, size / 100);
        auto left = std::make_shared<std::atomic<size_t>>(ranges);
        const auto openRange = [promise, opening, left, size, ranges](size_t range) {
            opening->open(size * range / ranges, size * (range + 1) / ranges);
            if (left->fetch_sub(1) == 1) {
                promise->addResult(opening->result());
                promise->finish();
            }
        };
        for (size_t range = 1; range < ranges; ++range)
            pool->start([openRange, range] { openRange(range); });
        openRange(0);
    });
    return future;
}
} // namespace

QCoro::Task<bool> DeviceData::getAllDevice()
{
    const auto alive = lifetime();
    auto &s = state();
    // A load that has not read the box yet, or read it after the last write,
    // answers this caller too; one that read it before a write (this caller's
    // own, often) would hand it the list without that write, so it is let end
    // and the box read again.
    while (auto running = s.load) {
        const bool readsEveryWrite = !s.loadReadAt || *s.loadReadAt == s.writes;
        const bool ok = co_await running->wait();
        if (readsEveryWrite || alive.expired())
            co_return ok;
    }
    auto run = std::make_shared<SharedRun<bool>>();
    s.load = run;
    s.loadReadAt.reset();
    std::exception_ptr error;
    bool ok = false;
    try {
        ok = co_await runLoad();
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive.expired() && s.load == run) {
        s.load.reset();
        s.loadReadAt.reset();
    }
    if (error) {
        run->fail(error);
        std::rethrow_exception(error);
    }
    run->finish(ok);
    co_return ok;
}

QCoro::Task<bool> DeviceData::runLoad()
{
    const auto alive = lifetime();
    auto &s = state();
    // The list keeps its records until the new ones are read: readers in
    // between (a layout save, an open page) must not find their device gone.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (alive.expired())
        co_return false;
    if (!hasDevicesBox() && !storageFallbackMode.value() && kv().isBoxOpen(kDevicesBox)) {
        try {
            co_await _openStoreBoxes();
        } catch (const std::exception &e) {
            storeWarn(QStringLiteral("Taking up the open device store failed: ") + errorText(e));
        }
        if (alive.expired())
            co_return false;
    }
    if (!hasDevicesBox()) {
        if (s.readBeforeDamage) {
            // The list as far as the damaged file could be read, as the user was told.
            allDevices = *s.readBeforeDamage;
        } else {
            storeWarn(QStringLiteral("Device store not available; using an empty device list (in-memory mode)"));
            allDevices = QList<DeviceItem>();
        }
        deviceListVersion.increment();
        co_return false;
    }
    // Reading and opening the records is most of what a long list costs at
    // start: such a list is read and opened on the pool while the loop goes
    // on; a short one costs less read here than handed to another thread.
    quint64 readAt = s.writes;
    s.loadReadAt = readAt;
    StoredDevicesRead read;
    if (s.lastLoadSize && *s.lastLoadSize < qsizetype(kRecordsReadOnTheLoop)) {
        read = readStoredDevices([box = s.devices] { return box->storedEntries(); }, s.devices->decoder());
    } else {
        QFuture<StoredDevicesRead> reading = readStoredDevicesOnThePool(s.devices->storedReader(), s.devices->decoder());
        read = co_await reading;
        // A write landed while the pool read: which of it that read saw is
        // not known, so the list is read again here, where none can land, and
        // its records carry the count of writes they saw.
        if (!alive.expired() && s.writes != readAt && hasDevicesBox()) {
            readAt = s.writes;
            s.loadReadAt = readAt;
            read = readStoredDevices([box = s.devices] { return box->storedEntries(); }, s.devices->decoder());
        }
    }
    if (alive.expired())
        co_return false;
    for (const QString &error : std::as_const(read.errors))
        storeWarn(QStringLiteral("Error parsing device item: ") + error);
    if (read.partly || read.unopened > 0) {
        // Taken whole, the file would pass for the list, and the next write
        // would be made over records nobody read (a record that does not
        // open with the key, too: a later replace would drop it for good):
        // what was read goes to a new file, which is then read as any list.
        const QString why = read.failure.value_or(
            QStringLiteral("%1 of its records do not open with the list's key").arg(read.unopened));
        const std::optional<qsizetype> held = heldOf(read);
        if (_setAsideDamagedDeviceList(
                DamagedRead{std::move(read.devices), why, read.highestId, held, std::move(read.others)}))
            co_return co_await runLoad();
        allDevices = *s.readBeforeDamage;
        deviceListVersion.increment();
        co_return false;
    }
    if (read.failure)
        throw KvStoreError(*read.failure);
    if (read.devices.isEmpty() && read.errors.isEmpty() && !std::exchange(s.lookedForDamagedList, true)) {
        // A start that stopped while it set up the list from a damaged one
        // left the list missing (made anew as it opened) or empty: what that
        // file still gives is the list again.
        if (const std::optional<QString> kept = damagedListToTakeUp()) {
            const quint64 writesBefore = s.writes;
            StoredDevicesRead again =
                co_await readStoredDevicesOnThePool(KvStore::storedReaderOfFile(kDevicesBox, *kept, s.devicesKey),
                                                    s.devices->decoder());
            if (alive.expired())
                co_return false;
            // Not over a device added meanwhile.
            if (s.writes == writesBefore && damagedListToTakeUp() == kept) {
                const std::optional<qsizetype> held = heldOf(again);
                if (_takeUpKeptDamagedList(*kept, DamagedRead{std::move(again.devices), again.failure.value_or(QString()),
                                                              again.highestId, held, std::move(again.others)}))
                    co_return co_await runLoad();
                allDevices = *s.readBeforeDamage;
                deviceListVersion.increment();
                co_return false;
            }
            co_return co_await runLoad();
        }
    }
    s.lastLoadSize = read.devices.size() + read.errors.size();
    allDevices = std::move(read.devices);
    co_await ensureListOrderDensified();
    if (alive.expired())
        co_return false;
    markStoreReads(allDevices, readAt);
    // The notice of a damaged list counts its devices only over a list that holds them.
    if (damagedListNoticeShown.value())
        sayDamagedListNotice(!allDevices.isEmpty());
    deviceListVersion.increment();
    co_return true;
}

} // namespace kelzo
