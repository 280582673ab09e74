#pragma once

// The device store: the user's device records in the encrypted box "devices",
// the settings box "app_prefs" beside it (read through AppData), the in-memory
// list the screens read, and what the store publishes about its own state.
// One per application context; everything runs on the application's event loop.
#include "core/data/device_item.h"
#include "core/data/notifying_value.h"
#include "core/data/product_item.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelzo {

class ServiceProvider;
class KvBox;
class KvStore;
namespace device_store {
struct State;
struct StoredIdentities;
}

// A write refused because the record it was read from is no longer stored
// (deleted since, or its id now holds another device), or because it would
// replace a stored device it never read. The message is for the user; the
// detail names the record, for the log.
class StaleDeviceWriteError : public KelzoException
{
public:
    StaleDeviceWriteError(const QString &message, QString detail) : KelzoException(message), m_detail(std::move(detail)) {}
    const QString &detail() const noexcept { return m_detail; }

private:
    QString m_detail;
};

// Why a write was refused, in the words the page or the agent shows.
inline const QString kDeletedSinceRead =
    QStringLiteral("This device was deleted after this page was opened; it was not saved again.");
inline const QString kReplacedSinceRead = QStringLiteral(
    "Another device took this device's place after this page was opened; it was not saved over it.");
// %1: the id.
inline const QString kIdTaken =
    QStringLiteral("Another device is already stored under id %1; it was not replaced. Add the device again to give it an id of its own.");

class DeviceData
{
public:
    // The boxes live in the context's key-value store; the hooks are the
    // context's store hooks.
    explicit DeviceData(ServiceProvider &context);
    ~DeviceData();
    DeviceData(const DeviceData &) = delete;
    DeviceData &operator=(const DeviceData &) = delete;

    static inline const QString kDevicesBox = QStringLiteral("devices");
    static inline const QString kSettingsBox = QStringLiteral("app_prefs");
    // Name of the devices box key in the OS secret store.
    static inline const QString kDevicesKeyName = QStringLiteral("devices_box_key");

    // The device list as last loaded; replaced (not edited) by every load.
    QList<DeviceItem> allDevices;
    QList<DeviceItem> allDemoDevices;
    // Grows after every load and every list-changing write.
    NotifyingInt deviceListVersion{0};
    // True while the store runs without persistence because opening failed.
    NotifyingBool storageFallbackMode{false};
    // While in that mode: why the saved list could not be opened and what the
    // user can do, when it is known; set before the mode is.
    QString storageFallbackReason;
    // A devices file read only part way was set aside and what could be read
    // is the list now: how many devices, and where the file is kept. Told at
    // every start until the user dismisses it; set before the flag is.
    QString damagedListNotice;
    // The damaged file as it is kept, for the notice's button that shows it;
    // empty once that file is no longer there.
    QString damagedListFile;
    NotifyingBool damagedListNoticeShown{false};
    void dismissDamagedListNotice();
    // The same for the settings box: a damaged one was set up again from
    // what could be read of it, and the notice says which settings went
    // back to their defaults; or it could not be, and the settings are the
    // defaults until the next start.
    QString damagedSettingsNotice;
    QString damagedSettingsFile;
    NotifyingBool damagedSettingsNoticeShown{false};
    void dismissDamagedSettingsNotice();
    // New ids start after this many when no id of a damaged list can be read,
    // or it no longer tells how many devices it held (it was cut short).
    static constexpr qint64 kUnknownIdsMargin = 100000;
    // Records kept although the catalog check could not vouch for them: their
    // model is not in this catalog, or the check's repair failed. id -> reason.
    QHash<qint64, QString> catalogMismatches;

    // The steps of setting up a new list from a damaged one, in order; a
    // start after any of them lists the same devices and tells the same.
    enum class DamagedListStep { noticeStored, newListWritten, damagedFileKept, newListInPlace };
    // Called after each step, for tests that stop the program there.
    std::function<void(DamagedListStep)> afterDamagedListStep;

    // Waits before each of the four opening attempts.
    std::array<int, 4> openRetryDelaysMs{0, 250, 1000, 3000};

    // --- opening, health, quarantine ---
    // Opens both boxes with retries; at worst quarantines unreadable files and
    // runs in the in-memory fallback. Never fails.
    QCoro::Task<void> initDatabase();
    QCoro::Task<void> _openStoreBoxes();
    bool _verifyDatabaseHealth();
    bool _quarantineStoreFiles();
    std::shared_ptr<KvBox> devicesBox() const;
    std::shared_ptr<KvBox> settingsBox() const;
    bool hasDevicesBox() const;

    // --- records ---
    // True when the list was read from the box; callers during a load share it.
    QCoro::Task<bool> getAllDevice();
    // Stores a new record (id -1 takes a new id, written back into item); a
    // record naming the id of a stored device it was not read from is refused.
    QCoro::Task<bool> insertDevice(DeviceItem &item);
    // One batch write and one load; answers the records with their ids and
    // orders. Nothing is stored (and none answered) when one is refused.
    QCoro::Task<QList<DeviceItem>> insertDevices(QList<DeviceItem> items);
    // The batch of insertDevices without the new records (id -1) whose
    // address a stored record has, or an earlier record of the batch
    // (compared as hostAddressKey gives them, so one host spelt two ways is
    // one address; with AddressKinds::same only a record of the new one's
    // kind counts): that check is made on the records as stored at the
    // write, with no wait in between, so batches from two writers at once
    // never store one address twice. With StoredTag::leaveOut the same
    // check leaves out, before the address's, a record whose tag a stored
    // record or an earlier record of the batch has exactly. No load: the
    // records stored join allDevices as written, and a caller that writes
    // several batches loads the list once at its end. Throws KvStoreError
    // without a devices box and what the write throws; nothing is stored
    // then.
    struct BatchInsert {
        QList<DeviceItem> stored;   // with their ids and orders, in batch order
        QList<DeviceItem> skipped;  // their address taken, as given, in batch order
        QList<DeviceItem> tagTaken; // their tag taken, as given, in batch order
    };
    enum class StoredTag { allow, leaveOut };
    enum class AddressKinds { any, same };
    BatchInsert insertDevicesSkippingStoredAddresses(QList<DeviceItem> items, StoredTag tags = StoredTag::allow,
                                                     AddressKinds kinds = AddressKinds::any);
    // Writes the caller's record under its id (-1: a new one) and answers
    // into it. A record read from the store (or written through it) stores
    // only the fields changed since over the record as stored now, and is
    // refused (false) when that record was deleted or replaced by another
    // device since. On success record is the record as stored, so the writer
    // keeps it: a copy written and dropped leaves the writer's copy with the
    // older read, and a value it puts back later looks unchanged.
    QCoro::Task<bool> updateDevice(DeviceItem &record, bool refreshDeviceList = true);
    // The record's other fields, its layout text kept as the store holds it
    // (written into record too): a record read before its layout was saved
    // cannot put the older layout back. The layout's own writer is the
    // layout storage.
    QCoro::Task<bool> updateDeviceKeepingLayout(DeviceItem &record, bool refreshDeviceList = true);
    // One change (a lock, a setting, a pairing token, a group): applied to
    // the record as stored at the write, read and written with no wait in
    // between, then taken into `record` (its other changes kept, its read
    // moved on). Refused (false) when the record `record` was read from was
    // deleted or replaced since.
    using DeviceEdit = std::function<void(DeviceItem &stored)>;
    QCoro::Task<bool> editDevice(DeviceItem &record, DeviceEdit edit, bool refreshDeviceList = true);
    // Why the last write was refused (StaleDeviceWriteError), in the words
    // the user or the agent is shown; empty after a write that was stored or
    // failed for another reason (the store's file, an unset field).
    const QString &lastWriteProblem() const { return m_lastWriteProblem; }
    // The layout text the store holds for the record; none for no record.
    std::optional<QString> storedLayoutText(qint64 id) const;
    // The fields the map changes from the listed record, over the record as
    // stored now; refused (false) for a record no longer stored.
    QCoro::Task<bool> updateDeviceFromMap(qint64 id, Json map);
    // Awaits the context's hook before the record goes.
    QCoro::Task<bool> deleteDevice(qint64 id);
    QCoro::Task<void> checkDbEntries(QList<DeviceItem> devices, QList<ProductItem> products);
    // Kind ids that older versions wrote and the kind each now is; checkDbEntries
    // rewrites them. The families' descriptors name them.
    void setFormerKinds(QHash<QString, QString> formerToCurrent) { m_formerKinds = std::move(formerToCurrent); }
    QCoro::Task<QList<DeviceItem>> getAllDemoDevice(QList<ProductItem> products);

    // --- the writes' account ---
    // The record stored now under the id `read` was read from, when it is
    // still that device (not deleted or replaced since); it carries this read.
    std::optional<DeviceItem> storedRecordOf(const DeviceItem &read) const;
    // Every record the devices box holds now, in list order, each carrying
    // this read: what a writer that changes several records at once checks
    // and edits, with no wait before its writes (allDevices may still lack
    // a write whose reload is to come). Records that cannot be read are left
    // out; empty without a devices box.
    QList<DeviceItem> storedRecords() const;
    // What a record that names the id of a stored device it was not read
    // from does there.
    enum class StoredKey { replace, refuse };
    // The records in one batch: id -1 takes a new id, after every id the box
    // ever held and every explicit id of the batch; a record carrying what
    // it was read from is stored as the stored record with the fields it
    // changed since. The records come back as stored. Throws
    // StaleDeviceWriteError (nothing written) or the store's error. No reload.
    void storeRecords(QList<DeviceItem> &records, StoredKey storedKey = StoredKey::replace);
    // Every record replaced by these in one transaction; `sameDevices` names
    // the ids that keep the device they held. No reload.
    void replaceAllRecords(QList<DeviceItem> &records, const QSet<qint64> &sameDevices);

    // --- list order ---
    void sortAllDevicesByListOrder();
    QCoro::Task<void> ensureListOrderDensified();
    // Stores the orders of the records the store still holds; answers the
    // ids of those it no longer holds. Throws KelzoException without an open
    // devices box (unless list is empty).
    QSet<qint64> updateListOrder(const QList<DeviceItem> &list);
    void _preserveListOrderOnCollision(qint64 id, DeviceItem &item);
    // Chained: each call runs after the previous one ended. Never fails.
    QCoro::Task<void> applyManualHomeOrder(QList<DeviceItem> rows);
    bool _getListOrderDensifiedFlag();
    void _setListOrderDensifiedFlag();

    // --- identity matching ---
    static std::optional<std::pair<Json, QString>> matchLocalIdentityMapDetailed(const Json &incoming,
                                                                                 const QList<Json> &locals);
    std::optional<std::pair<DeviceItem, QString>> findLocalMatchingIdentityDetailed(const Json &incoming) const;

private:
    struct RecordWrite {
        DeviceItem record;
        // No record was stored under the key: the device is new there.
        bool newDevice = false;
        // The store holds this record already.
        bool unchanged = false;
    };
    // What storing item under key writes; throws StaleDeviceWriteError, or
    // the store's error when the stored row cannot be read.
    RecordWrite recordToWrite(qint64 key, const DeviceItem &item, StoredKey storedKey) const;
    // Throws StaleDeviceWriteError when item, read as `read` (or not read),
    // may not be written under key, which holds a record or not.
    void refuseStale(qint64 key, const DeviceItemRead *read, bool stored, const DeviceItem &item) const;
    // The record stored under record's id, for an edit: refused as a write
    // of record would be; carries this read.
    DeviceItem storedForEdit(const DeviceItem &record) const;
    QCoro::Task<bool> writeRecord(DeviceItem &item, const DeviceEdit *edit, bool refreshDeviceList);
    // Every write to the devices box is counted here; the keys that now hold
    // another device (a new one) are marked with it.
    void countWrite(const QList<qint64> &newDevices = {});
    // The write failed: why, for the caller to show, and the log line.
    void noteWriteProblem(const QString &what, const std::exception &e);
    // The records as read from the box when it had had `readAt` writes.
    void markStoreReads(QList<DeviceItem> &records, quint64 readAt) const;
    void markWritten(DeviceItem &record) const;
    // The addresses (their hostAddressKey, with the kinds at each) and tags
    // of the records the devices box holds now: read from the box once,
    // then kept along with the writes of the batches above until any other
    // write.
    const device_store::StoredIdentities &storedAddresses();
    // The read of each record takes its list order, which was just stored.
    static void markListOrderStored(QList<DeviceItem> &records);
    QCoro::Task<bool> runLoad();
    // What could be read of a damaged devices file.
    struct DamagedRead {
        QList<DeviceItem> readable;
        QString error;
        std::optional<qint64> highestId; // the highest id the file tells
        std::optional<qsizetype> held;   // how many devices it held, where known
        // Values that open with the key but do not read as devices: kept as they are.
        std::vector<std::pair<qint64, Json>> others;
    };
    // A devices file read only part way: moved aside for the user and the
    // part read written to a new devices file, on which the store goes on
    // (true). When that cannot be done the part read is the list in memory,
    // without persistence until the next start (false).
    bool _setAsideDamagedDeviceList(DamagedRead read);
    // A devices file SQLite will not open as the list (no database, a
    // damaged first page): set up anew from what its pages give, as above.
    bool _setAsideUnopenedDeviceList(const QString &error);
    // The kept damaged file a list that is empty and never held a device was
    // to be set up from, when a start stopped part way through that (as the
    // stored notice names it, or the newest file set aside that is this
    // list's: sealed with its key, or holding a record that opens with it);
    // none otherwise.
    std::optional<QString> damagedListToTakeUp() const;
    // The devices read from that kept file become the list, as above.
    bool _takeUpKeptDamagedList(const QString &kept, DamagedRead read);
    struct DamagedList {
        QString kept;       // where the damaged file is kept
        bool isTheList;     // it is still the list's file, to be moved there
        std::optional<qint64> highestId; // the highest id it tells
        std::optional<qsizetype> held;   // how many devices it held, where known
        std::vector<std::pair<qint64, Json>> others; // as in DamagedRead
    };
    // The steps themselves: the notice stored, the new list written under a
    // name of its own, the damaged file moved aside, the new list renamed
    // into place and opened.
    bool setUpListFromDamaged(const DamagedList &damaged, QList<DeviceItem> readable);
    void damagedListStepDone(DamagedListStep step);
    bool keepDamagedPartInMemory(QList<DeviceItem> readable, const QString &whereFile);
    void restoreDamagedListNotice();
    // The notice's words from what is stored of it and what is true now:
    // the kept file while it is there, the count read over a list that
    // holds devices.
    void sayDamagedListNotice(bool listHoldsDevices);
    // A settings box that does not open or read whole for damage: set up
    // again from what can be read of it (or, when that cannot be done, none
    // for this run); told until dismissed.
    void _setUpDamagedSettings(const QString &error);
    void restoreDamagedSettingsNotice();
    // A settings box a start that stopped part way set up again is put in place.
    void takeUpSettingsSetUpAgain();
    KvStore &kv();
    device_store::State &state() const { return *m_state; }
    // Expires with the store. Its coroutines check it after each wait, so a
    // store that goes while one is suspended (a test's context closing under
    // a page) ends them without touching it.
    std::weak_ptr<const bool> lifetime() const { return m_alive; }

    ServiceProvider &m_context;
    QString m_lastWriteProblem;
    QHash<QString, QString> m_formerKinds;
    std::unique_ptr<device_store::State> m_state;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace kelzo
