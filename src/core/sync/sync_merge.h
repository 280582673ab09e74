#pragma once

// How a device list received from another instance is merged into the
// device store: the clean-up every sent and received record passes through,
// the rules that keep this installation's own pairing data, the content
// fingerprint that leaves unchanged rows alone, and the apply result.
#include "core/common/json.h"
#include "core/data/device_item.h"
#include "core/sync/sync_payload.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelzo {

class DeviceData;

struct SyncApplyResult {
    SyncReceiveOperation operation = SyncReceiveOperation::upsertKeepOthers;
    int inserted = 0;
    int updated = 0;
    int skipped = 0;
    int failed = 0;
    bool cancelled = false;
    // A replace wrote the received rows over the whole list.
    bool replaced = false;
    // Devices whose received layout could not be stored: their records were
    // written with the layout stored here.
    QList<qint64> layoutsKept;
    // Nothing was applied: the device list could not be read or written.
    bool storeUnavailable = false;

    // Whether the apply changed or matched any record.
    bool anyApplied() const { return replaced || inserted + updated + skipped > 0; }
    // "devices 3, 4 kept the layouts stored here: ..."; empty when none did.
    QString layoutsKeptText() const;
    QString toUserMessage() const;
};

inline const QString kSyncFingerprintKey = QStringLiteral("__syncFingerprint");

// Drops the fingerprint key from a data text that is a JSON object holding it.
QString stripSyncFingerprintFromData(const QString &data);
// A copy of a device map whose "data" text has lost the fingerprint key.
Json sanitizeDeviceMapForSync(const Json &map);
// The incoming data text with this installation's pairing and routing
// settings carried over from the local one.
QString mergeLocalData(const QString &localData, const QString &incomingData);
// SHA-256 (hex) of the record's content without its id, keys sorted, so rows
// that differ only in id, key order or fingerprint compare equal.
QString syncContentFingerprint(const Json &deviceMap);

// The full sync keys of the maps that cannot be read as device records.
QStringList syncRowParseFailures(const QList<Json> &maps);
// The readable incoming rows, each with its data merged from its matched local row.
QList<DeviceItem> mergeLocalDataIntoIncoming(const QList<Json> &incoming, const QList<Json> &locals);
// Renumbers list orders 0, 1, 2, ... when two records share one; true when it did.
bool rectifyListOrdersIfNeeded(QList<DeviceItem> &records, bool alreadySorted);

// Stores a received layout of a device this installation has already, so
// that an open layout takes it over, or keeps its unsaved edits; false when
// it was not stored.
using ReceivedLayoutWriter = std::function<QCoro::Task<bool>(qint64 deviceId, QString layoutText)>;

// Replaces the whole device store with these rows (local pairing data of
// matched rows kept), in one transaction. Refuses when any row is unreadable.
// With `layouts`, a row that keeps the id of a device here is written with
// that device's layout, and its own layout is then handed to `layouts`.
QCoro::Task<bool> applySyncedConfig(DeviceData &store, QList<Json> devices, ReceivedLayoutWriter layouts = {});

// Applies a received device list in one of the three modes. onProgress(i, n)
// runs before each row of the non-replacing modes and getCancelled() is
// polled before each row. Those modes work on a copy of the list and write
// everything in one transaction at the end, so a cancel or a failure leaves
// the store as it was. A long list lets the event loop run every 16 ms, so
// a cancel asked for from the screen is seen. With `layouts`, the changed
// layout of a device already here is handed to it once the records are
// written (a layout it could not store counts the row as failed). Never throws.
QCoro::Task<SyncApplyResult> applySyncedDevices(DeviceData &store, QList<Json> devices, SyncReceiveOperation operation,
                                               std::function<void(int, int)> onProgress = {},
                                               std::function<bool()> getCancelled = {},
                                               ReceivedLayoutWriter layouts = {});

} // namespace kelzo
